#pragma once

#include "VododoziZer/Protocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>

namespace VododoziZer {

// Every failure of an exchange with the feedback server. A reply outside 200…299 carries its status and the
// server's "error" text (else the status's standard phrase); other failures have status 0.
struct FeedbackError {
    enum class Kind { server, transport, decoding, encoding, authorization, cancelled };
    Kind kind = Kind::server;
    int status = 0;
    QString message;

    // The message alone for status 0, else "<message> (<status>)".
    QString description() const;
    bool operator==(const FeedbackError& other) const { return status == other.status && message == other.message; }

    static FeedbackError cancellation();
    static FeedbackError authenticationRequired();
};

// The standard reason phrase of an HTTP status ("Internal Server Error"); "Unknown Status" for others.
QString httpReasonPhrase(int status);

// The only code of the kit that talks to the feedback server: JSON over HTTP(S) on the application's one network
// access manager, 60 s without progress ends a request. Copies share the authorize operation. Callbacks run on
// the main thread; the client keeps no state between calls.
class FeedbackClient {
public:
    // The server's acknowledgement of a submission.
    struct Submitted {
        QString id;
        std::optional<QString> status;
        std::optional<qint64> round;
        static Submitted fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Submitted&) const = default;
    };

    // A request about to be sent; the authorize operation may add headers.
    struct Request {
        QUrl url;
        QByteArray method;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
        void setHeader(const QByteArray& name, const QByteArray& value); // replaces an earlier value
    };

    // Adds the host's credentials; runs on a worker thread and must be safe to call concurrently. A failure
    // fails the exchange and nothing is sent.
    using Authorize = std::function<Result<void, FeedbackError>(Request&)>;
    template <class T> using Done = std::function<void(Result<T, FeedbackError>)>;
    // Ends a call: before sending nothing is sent, in flight the transfer is aborted; the call then reports
    // a cancellation error (once). Harmless after the call has ended.
    using Cancel = std::function<void()>;

    FeedbackClient(QUrl baseURL, Authorize authorize);

    const QUrl& baseURL() const { return m_baseURL; }

    Cancel config(Done<ClientConfig> done) const;
    // Posts to the base address, or to "prs/<n>/feedback" for a follow-up.
    Cancel submit(const FeedbackPayload& payload, Done<Submitted> done) const;
    Cancel openPRs(Done<QList<OpenPR>> done) const;
    Cancel markSeen(qint64 pr, Done<void> done) const;
    Cancel accept(qint64 pr, Done<void> done) const;
    Cancel reject(qint64 pr, Done<void> done) const;

    // The base URL with `path` appended as components: exactly one "/" between them, the base's query kept.
    static QUrl endpoint(const QUrl& base, const QString& path);

    // How long a request may go without progress.
    static constexpr int timeoutMs = 60'000;

private:
    using Raw = Done<QByteArray>;
    Cancel send(const QByteArray& method, const std::optional<QString>& path, const std::optional<QByteArray>& body,
                Raw done) const;
    Cancel acknowledge(const QString& path, Done<void> done) const;

    QUrl m_baseURL;
    std::shared_ptr<const Authorize> m_authorize;
};

} // namespace VododoziZer
