#pragma once

#include "HaldenCore/Network/BoundedReply.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// HTTP and HTTPS through cpp-httplib, which hands every body (a refusal's too) over as it arrives, so no answer
// is kept past its limit. Each exchange runs on a thread of its own; TLS goes through OpenSSL with the system's
// certificates and the peer's certificate and name checked; the proxy comes from http_proxy, https_proxy and
// no_proxy (never for loopback hosts); redirects are followed within the same origin unless the request allows
// more or none. Exchanges still running when the application object goes away are stopped and waited for.
namespace HTTPExchange {

// One request to a server, for the application's clients of outside hosts.
struct Request {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 15000; // idle time-out: no bytes for this long ends the exchange
    qint64 maxBodyBytes = AnswerLimits::maxBodyBytes; // a longer body ends the exchange (tooLarge)
    // Redirects go to the same origin only, unless this allows other hosts too (never from https to http; the
    // Authorization and Cookie headers stay behind): for requests that carry no secret.
    bool redirectsToOtherHosts = false;
    // For a client of one known server that hands it a secret: false makes a redirect the answer, and sends
    // directly whatever proxy the environment names.
    bool followRedirects = true;
    bool viaProxy = true;
    // Above 0, the whole exchange ends by then (timedOut), however slowly the peer keeps sending.
    int deadlineMs = 0;
};

// Any HTTP answer, whatever its status.
struct Answer {
    int status = 0;
    QByteArray body;
    QString reason = {}; // the status line's reason phrase ("Unauthorized"), when the peer sent one
};

// No HTTP answer arrived.
struct Failure {
    enum class Kind {
        timedOut,  // the idle time-out passed
        tooLarge,  // the body passed the request's limit
        notHTTP,   // the peer answered with something that is not HTTP
        transport, // no connection, TLS failure, refused redirect, connection lost...
    };
    Kind kind = Kind::transport;
    QString description; // never holds the query or credentials
    QString libraryText = {}; // transport: the HTTP library's own words ("Could not establish connection"), when it had any

    static Failure timedOut() { return {Kind::timedOut, QStringLiteral("The request timed out.")}; }
};

using Outcome = Result<Answer, Failure>;

// Calls `done` once on the calling thread (which runs an event loop), unless `context` is gone by then.
void send(Request request, QObject* context, std::function<void(Outcome)> done);
// The same exchange on the calling thread, for work that already runs off the main thread.
Outcome sendAndWait(const Request& request);

// A streamed exchange's handlers, called on the calling thread.
struct StreamHandlers {
    std::function<bool(int status, const QByteArray& contentType)> onHead; // once, before any piece; false stops
    std::function<bool(const QByteArray& piece)> onData;                    // false stops
    std::function<void(const std::optional<Failure>& failure)> onEnd;       // the end: none for a whole answer
};
// Hands the answer over as it arrives: pieces wait for the calling thread up to 1 MiB (the peer is read no further
// meanwhile); past the request's limit the end is tooLarge. The function returned stops the exchange: no handler
// runs after it, nor after one returned false, nor once `context` is gone.
std::function<void()> stream(Request request, QObject* context, StreamHandlers handlers);

// http or https (any case) with a non-empty host.
bool isWebURL(const QUrl& url);

} // namespace HTTPExchange
