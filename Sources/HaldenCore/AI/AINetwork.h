#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/Network/BoundedReply.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

// The AI clients' one HTTP access, through HTTPExchange: every exchange asynchronous and abortable. Callbacks run on the main thread. Redirects are followed only within the same origin (scheme, host
// and port), so a key in the headers never travels to another server.
namespace AINetwork {

// What an answer may hold in memory (the application's rule): one event-stream line, a body read whole (an error
// or a plain reply), and a streamed answer in all.
inline constexpr qint64 maxLineBytes = AnswerLimits::maxLineBytes;
inline constexpr qint64 maxBodyBytes = AnswerLimits::maxBodyBytes;
inline constexpr qint64 maxAnswerBytes = AnswerLimits::maxAnswerBytes;
// The errors that end an exchange past those limits.
TransportError lineTooLarge();
TransportError answerTooLarge(qint64 limit);

struct Request {
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int idleTimeoutMs = 60'000;     // no bytes for this long ends the exchange
    int overallTimeoutMs = 600'000; // the exchange ends after this long in all
    qint64 maxBytes = maxBodyBytes;  // more body bytes than this end the exchange with answerTooLarge
};

struct Head {
    int status = 0;   // 0 when the answer is not HTTP
    QString mimeType; // the Content-Type without parameters, lower case
};

struct Response {
    Head head;
    QByteArray body;
};

struct StreamCallbacks {
    std::function<bool(const Head&)> onHead;        // once, before any data; false stops like onData
    std::function<bool(const QByteArray&)> onData;  // false stops the exchange without a further callback
    // The end: nothing for a complete answer, else the transport failure; `headSeen` tells whether onHead ran.
    std::function<void(const std::optional<TransportError>&, bool headSeen)> onEnd;
};

using Canceller = std::function<void()>;

// Streams the answer as it arrives. Cancelling ends with a cancelled TransportError.
Canceller stream(const Request& request, StreamCallbacks callbacks);
// Collects the whole answer.
Canceller send(const Request& request, std::function<void(std::expected<Response, TransportError>)> done);

// Aborts every exchange in flight (deactivation and quit).
void abortAll();
int inFlightCount();

} // namespace AINetwork
