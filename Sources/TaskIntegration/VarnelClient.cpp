/*
 * Turns two calls of the task server's REST interface into HTTP requests and typed answers. tasks
 * and setStatus build a request and hand it to send, which adds the token and the timeout, passes
 * it to the transport and sorts the outcome into a body, an empty optional or an error. Their
 * callbacks then decode the body from JSON. The transport is a function given at construction;
 * liveTransport makes the one that runs on HTTPExchange.
 */
#include "TaskIntegration/VarnelClient.h"

#include "HaldenCore/Network/HTTPExchange.h"

#include <QObject>
#include <QUrlQuery>

#include <memory>

VarnelTask VarnelTask::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    VarnelTask t;
    t.id = o.required<qint64>(QStringLiteral("id"));
    t.title = o.required<QString>(QStringLiteral("title"));
    t.notes = o.optional<QString>(QStringLiteral("notes"));
    t.due = o.optional<QString>(QStringLiteral("due"));
    t.link = o.optional<QString>(QStringLiteral("link"));
    t.status = o.required<QString>(QStringLiteral("status"));
    t.savedAt = o.optional<QString>(QStringLiteral("savedAt"));
    return t;
}

QJsonValue VarnelTask::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("title"), title)
        .set(QStringLiteral("notes"), notes)
        .set(QStringLiteral("due"), due)
        .set(QStringLiteral("link"), link)
        .set(QStringLiteral("status"), status)
        .set(QStringLiteral("savedAt"), savedAt);
}

VarnelTaskPage VarnelTaskPage::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    VarnelTaskPage page;
    page.tasks = o.required<QList<VarnelTask>>(QStringLiteral("tasks"));
    page.nextSince = o.required<qint64>(QStringLiteral("nextSince"));
    page.more = o.required<bool>(QStringLiteral("more"));
    return page;
}

QJsonValue VarnelTaskPage::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("tasks"), tasks)
        .set(QStringLiteral("nextSince"), nextSince)
        .set(QStringLiteral("more"), more);
}

QString VarnelSyncError::description() const {
    switch (kind) {
    case Kind::http: return QStringLiteral("Varnel answered HTTP %1.").arg(code);
    case Kind::invalidURL: return QStringLiteral("The server URL must start with http:// or https://.");
    case Kind::unauthorized: return QStringLiteral("Varnel rejected the token.");
    case Kind::forbidden: return QStringLiteral("The Varnel token lacks the tasks scope.");
    }
    // Each Kind returns inside the switch, so this serves just a value outside the enum.
    return {};
}

namespace {

// Appends a path below the base path with exactly one "/" between them; the base's query stays.
QUrl appendingPath(QUrl base, const QString& component) {
    // A base path of "/api" or "/api/" gives "/api/v1/tasks", and an empty one gives "/v1/tasks".
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    base.setPath(path + component);
    return base;
}

} // namespace

VarnelClient::VarnelClient(QUrl baseURL, QString token, VarnelTransport transport)
    : m_baseURL(std::move(baseURL)), m_token(std::move(token)), m_transport(std::move(transport)) {}

VarnelTransport VarnelClient::liveTransport(qint64 maxBytes) {
    // Answers go to this transport's own object: none arrive once the last copy of the transport is gone.
    auto context = std::make_shared<QObject>();
    // The lambda holds the context by shared pointer, so copies of the transport share one object
    // and the last copy to go takes it along.
    return [context, maxBytes](const VarnelHTTPRequest& request, std::function<void(Result<VarnelHTTPResponse, QString>)> done) {
        HTTPExchange::Request exchange{request.method, request.url, request.headers, request.body, request.timeoutMs, maxBytes};
        HTTPExchange::send(std::move(exchange), context.get(), [done = std::move(done)](HTTPExchange::Outcome result) {
            if (result) return done(VarnelHTTPResponse{true, result->status, std::move(result->body)});
            // An answer that is not HTTP travels as a response with isHTTP false, not as a
            // failure; send turns it into the http error with code 0.
            if (result.error().kind == HTTPExchange::Failure::Kind::notHTTP) return done(VarnelHTTPResponse{false, 0, {}});
            done(failure(result.error().description));
        });
    };
}

std::optional<QUrl> VarnelClient::listURL(qint64 since, qint64 limit) const {
    QUrl url = appendingPath(m_baseURL, QStringLiteral("v1/tasks"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("since"), QString::number(since));
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    // setQuery replaces the whole query, so a query in the base URL is lost here, while statusURL
    // keeps it.
    url.setQuery(query);
    // A base without a scheme can still be a valid relative URL, hence the second test. tasks
    // reports the missing value as invalidURL and sends nothing.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

QUrl VarnelClient::statusURL(qint64 taskId) const {
    return appendingPath(m_baseURL, QStringLiteral("v1/tasks/") + QString::number(taskId));
}

void VarnelClient::tasks(qint64 since, qint64 limit, std::function<void(Result<VarnelTaskPage, VarnelCallError>)> done) const {
    const auto url = listURL(since, limit);
    if (!url) {
        done(failure(VarnelCallError::from({VarnelSyncError::Kind::invalidURL})));
        return;
    }
    // The 0 is a placeholder that send overwrites with timeoutMs. With allowNotFound false, a 404
    // on the list is an error, so a successful body has a value here.
    send({"GET", *url, {}, {}, 0}, false, [done = std::move(done)](Result<std::optional<QByteArray>, VarnelCallError> body) {
        if (!body) return done(failure(body.error()));
        auto page = Json::decode<VarnelTaskPage>(body->value_or(QByteArray()));
        // A body that does not decode fails the call like a transport error does: with a message
        // but no syncError.
        if (!page) return done(failure(VarnelCallError::other(page.error().description())));
        done(*page);
    });
}

void VarnelClient::setStatus(const QString& status, qint64 taskId,
                             std::function<void(Result<std::optional<VarnelTask>, VarnelCallError>)> done) const {
    VarnelHTTPRequest request{"PATCH", statusURL(taskId), {{"Content-Type", "application/json"}},
                              Json::compact(QJsonObject{{QStringLiteral("status"), status}}), 0};
    send(std::move(request), true, [done = std::move(done)](Result<std::optional<QByteArray>, VarnelCallError> body) {
        if (!body) return done(failure(body.error()));
        // Two layers: the Result says whether the call worked, the optional inside it whether the
        // task still exists. A 404 is therefore a success with no task.
        if (!*body) return done(std::optional<VarnelTask>()); // the server no longer has the task
        auto task = Json::decode<VarnelTask>(**body);
        if (!task) return done(failure(VarnelCallError::other(task.error().description())));
        done(std::optional<VarnelTask>(*task));
    });
}

void VarnelClient::send(VarnelHTTPRequest request, bool allowNotFound,
                        std::function<void(Result<std::optional<QByteArray>, VarnelCallError>)> done) const {
    // Both calls pass through here, so the token and the timeout are set in one place.
    request.headers.append({"Authorization", "Bearer " + m_token.toUtf8()});
    request.timeoutMs = timeoutMs;
    m_transport(request, [allowNotFound, done = std::move(done)](Result<VarnelHTTPResponse, QString> response) {
        // No HTTP status exists in this case, so the transport's own description becomes the
        // message.
        if (!response) return done(failure(VarnelCallError::other(response.error())));
        if (!response->isHTTP) return done(failure(VarnelCallError::from(VarnelSyncError::http(0))));
        const int status = response->status;
        // An empty body still gives a filled optional, which keeps a 204 distinct from the empty
        // optional of a tolerated 404.
        if (status >= 200 && status <= 299) return done(std::optional<QByteArray>(response->body));
        if (status == 401) return done(failure(VarnelCallError::from({VarnelSyncError::Kind::unauthorized})));
        if (status == 403) return done(failure(VarnelCallError::from({VarnelSyncError::Kind::forbidden})));
        if (status == 404 && allowNotFound) return done(std::optional<QByteArray>());
        // What remains keeps its code: a 500 becomes "Varnel answered HTTP 500.", and so does a
        // 404 the caller did not allow for.
        done(failure(VarnelCallError::from(VarnelSyncError::http(status))));
    });
}
