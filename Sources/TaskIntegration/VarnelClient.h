#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Network/BoundedReply.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One task as the Varnel task server returns it.
struct VarnelTask {
    qint64 id = 0;
    QString title;
    std::optional<QString> notes;
    std::optional<QString> due;     // as sent; read by the synchronisation
    std::optional<QString> link;
    QString status;                 // "open", "done" or any other word of the server
    std::optional<QString> savedAt; // opaque save stamp

    bool operator==(const VarnelTask&) const = default;
    static VarnelTask fromJson(const Json::Value& value);
    QJsonValue toJson() const;
};

// One answer to the list request.
struct VarnelTaskPage {
    QList<VarnelTask> tasks;
    qint64 nextSince = 0;
    bool more = false;

    static VarnelTaskPage fromJson(const Json::Value& value);
    QJsonValue toJson() const;
};

// The client's own refusals.
struct VarnelSyncError {
    enum class Kind { http, invalidURL, unauthorized, forbidden };
    Kind kind = Kind::http;
    int code = 0; // http

    static VarnelSyncError http(int code) { return {Kind::http, code}; }
    QString description() const;
    bool operator==(const VarnelSyncError& other) const {
        return kind == other.kind && (kind != Kind::http || code == other.code);
    }
};

// Why a call failed: one of the client's refusals, or the transport's or the decoder's own description.
struct VarnelCallError {
    std::optional<VarnelSyncError> syncError;
    QString message;

    static VarnelCallError from(const VarnelSyncError& error) { return {error, error.description()}; }
    static VarnelCallError other(const QString& message) { return {std::nullopt, message}; }
};

// One HTTP exchange, as the client asks for it and as the transport answers.
struct VarnelHTTPRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 0;
};

struct VarnelHTTPResponse {
    bool isHTTP = true; // false: the answer was not an HTTP response
    int status = 0;
    QByteArray body;
};

// Performs one exchange and calls back on the caller's thread with the answer or the failure's description.
using VarnelTransport =
    std::function<void(const VarnelHTTPRequest&, std::function<void(Result<VarnelHTTPResponse, QString>)>)>;

// The client of the Varnel task server's REST interface: one page of changed tasks, one status change.
// Immutable; the synchronisation builds a new one whenever the URL or the token changes.
class VarnelClient {
public:
    static constexpr int timeoutMs = 20'000;
    // One page of changed tasks (200 at most) or one task; a longer answer fails the call.
    static constexpr qint64 maxAnswerBytes = AnswerLimits::maxBodyBytes;

    VarnelClient(QUrl baseURL, QString token, VarnelTransport transport);

    // HTTP through HTTPExchange, answering on the thread that sends; a body past `maxBytes` fails the exchange
    // (refusals too). Same-origin redirects only: the token goes nowhere else.
    static VarnelTransport liveTransport(qint64 maxBytes = maxAnswerBytes);

    // GET <base>/v1/tasks?since=<since>&limit=<limit>
    void tasks(qint64 since, qint64 limit, std::function<void(Result<VarnelTaskPage, VarnelCallError>)> done) const;
    // PATCH <base>/v1/tasks/<id> {"status": <status>}; none when the server no longer has the task (404).
    void setStatus(const QString& status, qint64 taskId,
                   std::function<void(Result<std::optional<VarnelTask>, VarnelCallError>)> done) const;

    const QUrl& baseURL() const { return m_baseURL; }
    const QString& token() const { return m_token; }

    // The request URLs (for tests and logs).
    std::optional<QUrl> listURL(qint64 since, qint64 limit) const;
    QUrl statusURL(qint64 taskId) const;

private:
    void send(VarnelHTTPRequest request, bool allowNotFound,
              std::function<void(Result<std::optional<QByteArray>, VarnelCallError>)> done) const;

    QUrl m_baseURL;
    QString m_token;
    VarnelTransport m_transport;
};
