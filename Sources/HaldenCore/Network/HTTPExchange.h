#pragma once

#include "HaldenCore/Network/BoundedReply.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// One request to a server, for the application's clients of outside hosts.
struct HTTPRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 15000; // idle time-out: no bytes for this long ends the exchange
    qint64 maxBodyBytes = AnswerLimits::maxBodyBytes; // a longer body ends the exchange (tooLarge)
};

// Any HTTP answer, whatever its status.
struct HTTPAnswer {
    int status = 0;
    QByteArray body;
};

// No HTTP answer arrived.
struct HTTPFailure {
    enum class Kind {
        timedOut,  // the idle time-out passed
        tooLarge,  // the body passed the request's limit
        notHTTP,   // the peer answered with something that is not HTTP
        transport, // no connection, TLS failure, refused redirect, connection lost...
    };
    Kind kind = Kind::transport;
    QString description; // never holds the query or credentials

    static HTTPFailure timedOut() { return {Kind::timedOut, QStringLiteral("The request timed out.")}; }
};

using HTTPResult = Result<HTTPAnswer, HTTPFailure>;

// HTTP and HTTPS through cpp-httplib, which hands every body (a refusal's too) over as it arrives, so no answer
// is kept past its limit. Each exchange runs on a thread of its own; TLS goes through OpenSSL with the system's
// certificates and the peer's certificate and name checked; the proxy comes from http_proxy, https_proxy and
// no_proxy (never for loopback hosts); redirects are followed within the same origin only. Exchanges still
// running when the application object goes away are stopped and waited for.
namespace HTTPExchange {

// Calls `done` once on the calling thread (which runs an event loop), unless `context` is gone by then.
void send(HTTPRequest request, QObject* context, std::function<void(HTTPResult)> done);
// The same exchange on the calling thread, for work that already runs off the main thread.
HTTPResult sendAndWait(const HTTPRequest& request);

} // namespace HTTPExchange
