/*
 * Runs AI requests over HTTPExchange and reports their progress through callbacks. stream()
 * creates an Exchange that registers itself in inFlight(), passes head and data on, and deletes
 * itself once finished; send() is built on stream() and gathers the pieces into one Response. Once
 * m_done is set, no further callback is made for that request.
 */
#include "HaldenCore/AI/AINetwork.h"

#include "HaldenCore/Network/HTTPExchange.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace AINetwork {

namespace {

class Exchange;
// Holds plain pointers without owning them. An exchange leaves the set when it ends, before its
// deferred deletion, and the destructor's second removal does nothing.
QSet<Exchange*>& inFlight() {
    static QSet<Exchange*> set;
    return set;
}

// One request from sending to its end, through HTTPExchange (which hands every body over as it arrives, a
// refusal's too); deletes itself after the end callback.
class Exchange : public QObject {
public:
    Exchange(const Request& request, StreamCallbacks callbacks)
        : m_callbacks(std::move(callbacks)), m_maxBytes(request.maxBytes) {
        HTTPExchange::Request exchange;
        exchange.method = request.method;
        exchange.url = request.url;
        for (const auto& [name, value] : request.headers) exchange.headers.append({name, value});
        exchange.body = request.body;
        exchange.timeoutMs = request.idleTimeoutMs;
        exchange.maxBodyBytes = request.maxBytes;
        // Same-origin redirects only: the key must not reach another origin.
        HTTPExchange::StreamHandlers handlers;
        handlers.onHead = [this](int status, const QByteArray& contentType) { return head(status, contentType); };
        handlers.onData = [this](const QByteArray& bytes) { return data(bytes); };
        handlers.onEnd = [this](const std::optional<HTTPExchange::Failure>& failure) { ended(failure); };
        m_stop = HTTPExchange::stream(std::move(exchange), this, std::move(handlers));
        m_overall.setSingleShot(true);
        // Bounds the request as a whole, since an answer that keeps trickling in need never hit
        // the idle limit. The last flag tells this end from an idle time-out, which carries the
        // same text.
        connect(&m_overall, &QTimer::timeout, this, [this] {
            end(TransportError{QStringLiteral("The request timed out."), false, true});
        });
        m_overall.start(request.overallTimeoutMs);
        inFlight().insert(this);
    }
    ~Exchange() override { inFlight().remove(this); }

    // The caller still gets onEnd, with cancelled set. After the request has ended this does
    // nothing.
    void cancel() { end(TransportError{QStringLiteral("Operation canceled"), true, false}); }

private:
    bool head(int status, const QByteArray& contentType) {
        if (m_done) return false;
        m_headSeen = true;
        Head head;
        head.status = status;
        // Drops parameters and case: "Application/JSON; charset=utf-8" becomes "application/json".
        head.mimeType = QString::fromLatin1(contentType).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        // The callback may cancel this request or destroy the object, so members are read again
        // only after alive has been checked.
        QPointer<Exchange> alive(this);
        if (m_callbacks.onHead && !m_callbacks.onHead(head)) {
            if (alive && !m_done) stop();
            return false;
        }
        return alive && !m_done;
    }

    bool data(const QByteArray& bytes) {
        if (m_done) return false;
        m_received += bytes.size();
        // The caller sees the bytes first: its own, tighter limits (an error body's) decide before the answer's.
        QPointer<Exchange> alive(this);
        if (!bytes.isEmpty() && m_callbacks.onData && !m_callbacks.onData(bytes)) {
            if (alive && !m_done) stop();
            return false;
        }
        if (!alive || m_done) return false;
        // Exactly the limit is allowed: with a limit of 1000, chunks of 600 and 400 pass and one
        // more byte ends the request. The chunk that crosses the limit has already reached onData.
        if (m_received > m_maxBytes) {
            end(answerTooLarge(m_maxBytes));
            return false;
        }
        return true;
    }

    void ended(const std::optional<HTTPExchange::Failure>& failure) {
        if (m_done) return;
        if (!failure) return end(std::nullopt);
        using Kind = HTTPExchange::Failure::Kind;
        // HTTPExchange was given the same limit, so whichever side notices first, the caller sees
        // the same error.
        if (failure->kind == Kind::tooLarge) return end(answerTooLarge(m_maxBytes));
        end(TransportError{failure->kind == Kind::timedOut ? QStringLiteral("The request timed out.") : failure->description,
                           false, false});
    }

    // Ends the request after a callback returned false. onEnd is not called, so a caller that
    // refuses a head or chunk must settle its own result.
    void stop() {
        m_done = true;
        detach();
        deleteLater();
    }

    void end(const std::optional<TransportError>& error) {
        if (m_done) return;
        // Set before detach(), so that a handler called while the transfer is being stopped
        // returns at once and onEnd cannot run twice.
        m_done = true;
        detach();
        auto onEnd = std::move(m_callbacks.onEnd);
        const bool headSeen = m_headSeen;
        // Deletion is scheduled and the needed state is already in locals, so nothing here touches
        // a member once onEnd runs.
        deleteLater();
        if (onEnd) onEnd(error, headSeen);
    }

    void detach() {
        m_overall.stop();
        inFlight().remove(this);
        // Empties m_stop before calling it, so a nested call finds nothing left to stop.
        if (auto stop = std::exchange(m_stop, {})) stop();
    }

    StreamCallbacks m_callbacks;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    std::function<void()> m_stop;
    QTimer m_overall;
    bool m_headSeen = false;
    bool m_done = false;
};

} // namespace

TransportError lineTooLarge() { return {AnswerLimits::lineTooLarge(maxLineBytes)}; }

TransportError answerTooLarge(qint64 limit) { return {AnswerLimits::answerTooLarge(limit)}; }

Canceller stream(const Request& request, StreamCallbacks callbacks) {
    // The canceller holds a weak pointer: calling it late is harmless, and dropping it does not
    // cancel the request.
    QPointer<Exchange> exchange = new Exchange(request, std::move(callbacks));
    return [exchange] {
        if (exchange) exchange->cancel();
    };
}

Canceller send(const Request& request, std::function<void(std::expected<Response, TransportError>)> done) {
    // Shared by the three callbacks, which outlive this function. The status is not examined here;
    // only a transport error makes the result unexpected.
    auto response = std::make_shared<Response>();
    StreamCallbacks callbacks;
    callbacks.onHead = [response](const Head& head) {
        response->head = head;
        return true;
    };
    callbacks.onData = [response](const QByteArray& bytes) {
        response->body += bytes;
        return true;
    };
    callbacks.onEnd = [response, done = std::move(done)](const std::optional<TransportError>& error, bool) {
        if (error) done(std::unexpected(*error));
        else done(std::move(*response));
    };
    return stream(request, std::move(callbacks));
}

void abortAll() {
    // Works on a copy because each cancel() removes an entry from the set. A request started by an
    // onEnd during the loop is not in the copy and keeps running.
    const auto all = inFlight().values();
    for (Exchange* e : all) e->cancel();
}

int inFlightCount() { return static_cast<int>(inFlight().size()); }

} // namespace AINetwork
