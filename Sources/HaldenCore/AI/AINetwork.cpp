#include "HaldenCore/AI/AINetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace AINetwork {

namespace {

class Exchange;
QSet<Exchange*>& inFlight() {
    static QSet<Exchange*> set;
    return set;
}

// One request from sending to its end; deletes itself after the end callback.
class Exchange : public QObject {
public:
    Exchange(const Request& request, StreamCallbacks callbacks)
        : m_callbacks(std::move(callbacks)), m_maxBytes(request.maxBytes) {
        QNetworkRequest req(request.url);
        for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
        req.setTransferTimeout(request.idleTimeoutMs);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        // Qt copies every header into a followed redirect: the key must not reach another origin.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        m_reply = manager().sendCustomRequest(req, request.method, request.body);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
        m_overall.setSingleShot(true);
        connect(&m_overall, &QTimer::timeout, this, [this] {
            end(TransportError{QStringLiteral("The request timed out."), false, true});
        });
        m_overall.start(request.overallTimeoutMs);
        inFlight().insert(this);
    }
    ~Exchange() override { inFlight().remove(this); }

    void cancel() { end(TransportError{QStringLiteral("Operation canceled"), true, false}); }

private:
    void emitHeadOnce() {
        if (m_headSeen) return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        m_headSeen = true;
        Head head;
        head.status = status.toInt();
        const QString type = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
        head.mimeType = type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        QPointer<Exchange> alive(this);
        if (m_callbacks.onHead && !m_callbacks.onHead(head) && alive && !m_done) stop();
    }

    void readAvailable() {
        if (m_done) return;
        emitHeadOnce();
        if (!m_headSeen || m_done || !m_reply->isOpen()) return;
        const QByteArray bytes = m_reply->readAll();
        m_received += bytes.size();
        // The caller sees the bytes first: its own, tighter limits (an error body's) decide before the answer's,
        // however much arrived in one read.
        QPointer<Exchange> alive(this);
        if (!bytes.isEmpty() && m_callbacks.onData && !m_callbacks.onData(bytes)) {
            if (alive && !m_done) stop();
            return;
        }
        if (alive && !m_done && m_received > m_maxBytes) end(answerTooLarge(m_maxBytes));
    }

    void finished() {
        if (m_done) return;
        readAvailable();
        if (m_done) return;
        const auto error = m_reply->error();
        // Errors the HTTP status produced are answers, not transport failures.
        const bool statusError = m_headSeen && error >= QNetworkReply::ContentAccessDenied &&
                                 error != QNetworkReply::ProtocolFailure;
        if (error == QNetworkReply::NoError || statusError) {
            end(std::nullopt);
            return;
        }
        const bool timedOut = error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
        end(TransportError{timedOut ? QStringLiteral("The request timed out.") : m_reply->errorString(), false, false});
    }

    void stop() {
        m_done = true;
        detach();
        deleteLater();
    }

    void end(const std::optional<TransportError>& error) {
        if (m_done) return;
        m_done = true;
        detach();
        auto onEnd = std::move(m_callbacks.onEnd);
        const bool headSeen = m_headSeen;
        deleteLater();
        if (onEnd) onEnd(error, headSeen);
    }

    void detach() {
        m_overall.stop();
        inFlight().remove(this);
        if (!m_reply) return;
        m_reply->disconnect(this);
        // Deleting a running reply aborts it; doing it later keeps Qt's own signal handling out of the way.
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    StreamCallbacks m_callbacks;
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    QNetworkReply* m_reply = nullptr;
    QTimer m_overall;
    bool m_headSeen = false;
    bool m_done = false;
};

} // namespace

TransportError lineTooLarge() { return {AnswerLimits::lineTooLarge(maxLineBytes)}; }

TransportError answerTooLarge(qint64 limit) { return {AnswerLimits::answerTooLarge(limit)}; }

QNetworkAccessManager& manager() {
    static QNetworkAccessManager* shared = [] {
        auto* m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *shared;
}

Canceller stream(const Request& request, StreamCallbacks callbacks) {
    QPointer<Exchange> exchange = new Exchange(request, std::move(callbacks));
    return [exchange] {
        if (exchange) exchange->cancel();
    };
}

Canceller send(const Request& request, std::function<void(std::expected<Response, TransportError>)> done) {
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
    const auto all = inFlight().values();
    for (Exchange* e : all) e->cancel();
}

int inFlightCount() { return static_cast<int>(inFlight().size()); }

} // namespace AINetwork
