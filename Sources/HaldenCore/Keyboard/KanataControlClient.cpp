/*
 * Talks to kanata's control port with one JSON request line per connection, then reads reply lines
 * until one of them decides the result. Each request follows the same path: connect opens the
 * socket with its time-outs, SocketCloser takes it over, sendLine writes the command, and
 * KanataLineReader hands back one object at a time for the message helpers to judge. The requests
 * share no state, so calls on different threads do not touch each other.
 */
#include "HaldenCore/Keyboard/KanataControlClient.h"

#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr qint64 replyLimit = 1'048'576;
constexpr qint64 changeLayerReplyLimit = 65'536;

// Closes a connected socket on every path.
struct SocketCloser {
    // Owns the descriptor from construction on, so it is created right after connect succeeds and
    // before the first early return.
    int descriptor;
    ~SocketCloser() { ::close(descriptor); }
};

// The limits apply to each single socket call, not to a whole exchange, and a time of zero means
// waiting without limit. With `send` false the send limit set earlier stays as it was.
void setTimeouts(int descriptor, qint64 seconds, qint64 microseconds, bool send) {
    timeval tv{};
    tv.tv_sec = time_t(seconds);
    tv.tv_usec = suseconds_t(microseconds);
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (send) ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The line feed added here ends the message, so `text` must not contain one itself.
Result<void, KanataReloadError> sendLine(const QByteArray& text, int descriptor, quint16 port) {
    const QByteArray bytes = text + '\n';
    qsizetype sent = 0;
    // A stream socket may take only part of the bytes, so the loop continues from `sent` until all
    // are handed over.
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL: a closed peer gives an error instead of SIGPIPE.
        const ssize_t n = ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            // A signal can interrupt the call before anything was sent; that is no failure, so the
            // same bytes are tried again.
            if (n < 0 && errno == EINTR) continue;
            return failure(KanataReloadError::unavailable(port));
        }
        sent += n;
    }
    return {};
}

} // namespace

QString KanataReloadError::description() const {
    switch (kind) {
    case Kind::rejected: return QStringLiteral("Kanata rejected the reload: ") + message;
    case Kind::unavailable: return QStringLiteral("Kanata isn't listening on localhost:%1.").arg(port);
    case Kind::timedOut: return QStringLiteral("Kanata didn't finish reloading in time.");
    case Kind::invalidResponse: return QStringLiteral("Kanata didn't confirm the reload.");
    }
    return {};
}

// Serves complete lines from m_pending before it receives more, because one receive may bring
// several messages or half of one. After `{"a":1}\n{"b"` the first object is returned and `{"b"`
// waits for the rest of its line.
Result<std::optional<QJsonObject>, KanataReloadError> KanataLineReader::next() {
    char buffer[4096];
    for (;;) {
        const qsizetype lineEnd = m_pending.indexOf('\n');
        if (lineEnd >= 0) {
            const QByteArray line = m_pending.left(lineEnd);
            m_pending.remove(0, lineEnd + 1);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject()) return std::optional<QJsonObject>(document.object());
            continue;
        }
        if (m_ended) return std::optional<QJsonObject>();
        const ssize_t n = ::recv(m_descriptor, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An expired receive limit arrives here as an ordinary error, and every other receive
            // error is reported the same way.
            return failure(KanataReloadError::of(KanataReloadError::Kind::timedOut));
        }
        if (n == 0) {
            // A last line without its line feed still counts.
            m_pending.append('\n');
            // The added line feed lets the loop take out the last line first. If nothing was
            // pending, it yields an empty line, which is dropped, and the next round returns none.
            m_ended = true;
            continue;
        }
        // Counts raw bytes, dropped lines included, so that the callers' read limits also cover
        // input that never becomes an object.
        m_received += n;
        m_pending.append(buffer, n);
    }
}

namespace KanataControlClient {

// On success the caller owns the descriptor and must close it; on failure nothing stays open.
Result<int, KanataReloadError> connect(quint16 port, qint64 timeoutSeconds) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return failure(KanataReloadError::unavailable(port));
    // Set before connecting because on Linux the send limit also bounds how long ::connect may
    // block.
    setTimeouts(descriptor, timeoutSeconds, 0, true);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return failure(KanataReloadError::unavailable(port));
    }
    return descriptor;
}

// The two forms are `{"status":"Error","msg":"x"}` and `{"Error":{"msg":"x"}}`, both giving "x".
// The first counts as an error even without a text; the second needs a string in "msg".
std::optional<QString> errorMessage(const QJsonObject& message) {
    if (message.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("Error"))) {
        const QJsonValue msg = message.value(QStringLiteral("msg"));
        return msg.isString() ? msg.toString() : QStringLiteral("unknown error");
    }
    const QJsonValue error = message.value(QStringLiteral("Error"));
    if (error.isObject()) {
        const QJsonValue msg = error.toObject().value(QStringLiteral("msg"));
        if (msg.isString()) return msg.toString();
    }
    return std::nullopt;
}

Result<bool, KanataReloadError> reloadOutcome(const QJsonObject& message) {
    if (message.contains(QStringLiteral("ConfigFileReload"))) return true;
    const QJsonValue result = message.value(QStringLiteral("ReloadResult"));
    if (result.isObject()) {
        const QJsonObject object = result.toObject();
        // Looked at before "ok", so a result that carries "timeout_ms" is reported as timed out
        // whatever "ok" says.
        if (object.contains(QStringLiteral("timeout_ms"))) return failure(KanataReloadError::of(KanataReloadError::Kind::timedOut));
        if (object.value(QStringLiteral("ok")) == QJsonValue(true)) return true;
        return failure(KanataReloadError::rejected(QStringLiteral("the new config didn't load")));
    }
    if (const std::optional<QString> error = errorMessage(message)) return failure(KanataReloadError::rejected(*error));
    // An unrelated message, such as a plain acknowledgement, leaves the decision to a later one.
    return false;
}

// For the layer "nav" this gives `{"ChangeLayer":{"new":"nav"}}`. Building it as JSON escapes
// quotes in the name, and the compact form keeps the command on one line, as the protocol needs.
QByteArray changeLayerCommand(const QString& layer) {
    const QJsonObject inner{{QStringLiteral("new"), layer}};
    return QJsonDocument(QJsonObject{{QStringLiteral("ChangeLayer"), inner}}).toJson(QJsonDocument::Compact);
}

std::optional<QString> layerChange(const QJsonObject& message) {
    const QJsonValue change = message.value(QStringLiteral("LayerChange"));
    if (!change.isObject()) return std::nullopt;
    const QJsonValue name = change.toObject().value(QStringLiteral("new"));
    if (!name.isString()) return std::nullopt;
    return name.toString();
}

Result<void, KanataReloadError> reload(quint16 port) {
    const auto descriptor = connect(port, 10);
    if (!descriptor) return failure(descriptor.error());
    SocketCloser closer{*descriptor};
    if (auto sent = sendLine(QByteArrayLiteral("{\"Reload\":{}}"), *descriptor, port); !sent) return sent;
    KanataLineReader reader(*descriptor);
    while (reader.receivedBytes() < replyLimit) {
        const auto message = reader.next();
        if (!message) return failure(message.error());
        // The stream ended without a deciding message, which is reported as an invalid response
        // rather than as success.
        if (!*message) break;
        const auto outcome = reloadOutcome(**message);
        if (!outcome) return failure(outcome.error());
        if (*outcome) return {};
    }
    return failure(KanataReloadError::of(KanataReloadError::Kind::invalidResponse));
}

Result<QString, KanataReloadError> currentLayerName(quint16 port) {
    const auto descriptor = connect(port, 2);
    if (!descriptor) return failure(descriptor.error());
    SocketCloser closer{*descriptor};
    if (auto sent = sendLine(QByteArrayLiteral("{\"RequestCurrentLayerName\":{}}"), *descriptor, port); !sent)
        return failure(sent.error());
    KanataLineReader reader(*descriptor);
    for (;;) {
        const auto message = reader.next();
        if (!message) return failure(message.error());
        if (!*message) return failure(KanataReloadError::of(KanataReloadError::Kind::invalidResponse));
        // Other messages may arrive before the answer; those that are neither the layer name nor
        // an error are skipped.
        const QJsonValue current = (*message)->value(QStringLiteral("CurrentLayerName"));
        if (current.isObject() && current.toObject().value(QStringLiteral("name")).isString())
            return current.toObject().value(QStringLiteral("name")).toString();
        if (const std::optional<QString> error = errorMessage(**message)) return failure(KanataReloadError::rejected(*error));
        // Checked after the message was examined, so an answer that itself crosses the limit still
        // counts.
        if (reader.receivedBytes() >= replyLimit)
            return failure(KanataReloadError::of(KanataReloadError::Kind::invalidResponse));
    }
}

Result<void, KanataReloadError> changeLayer(const QString& layer, quint16 port) {
    const auto descriptor = connect(port, 1);
    if (!descriptor) return failure(descriptor.error());
    SocketCloser closer{*descriptor};
    if (auto sent = sendLine(changeLayerCommand(layer), *descriptor, port); !sent) return sent;
    ::shutdown(*descriptor, SHUT_WR);
    // Silence means success here, so this wait is the price of a request that gets no reply; it
    // replaces the 1 s receive limit set by connect.
    setTimeouts(*descriptor, 0, 300'000, false);
    KanataLineReader reader(*descriptor);
    while (reader.receivedBytes() < changeLayerReplyLimit) {
        const auto message = reader.next();
        if (!message || !*message) break; // silence or a closed connection: no objection
        if (const std::optional<QString> error = errorMessage(**message)) return failure(KanataReloadError::rejected(*error));
    }
    return {};
}

} // namespace KanataControlClient
