#include "QuorlinTasksMCP/TaskHTTPClient.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Network/BoundedReply.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

// The "error" text of a refusal, when the body is an object of strings only.
std::optional<QString> refusalText(const QByteArray& body) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString()) return std::nullopt;
    if (!object.contains(QStringLiteral("error"))) return std::nullopt;
    return object.value(QStringLiteral("error")).toString();
}

// What one exchange ended with: a status and body, or why there is none.
struct Exchange {
    int status = 0;
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    bool notHTTP = false;
    QString transportError;
};

// One exchange through cpp-httplib, which hands every body (a refusal's too) to the receiver as it arrives, so a
// reply past the limit is cut off whatever its status. It runs on a thread of its own, stopped at the time-out.
// No proxy sees the token, and redirects are not followed: the task API never sends one.
Exchange send(const QUrl& url, std::string method, httplib::Headers headers, std::string payload, int timeoutMs,
              qint64 maxBytes) {
    const QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                               .toString(QUrl::FullyEncoded);
    auto client = std::make_shared<httplib::Client>(origin.toStdString());
    const auto limit = std::chrono::milliseconds(timeoutMs);
    // The wait below decides the time-out; cpp-httplib's own come a second later, only as a backstop: its read
    // time-out reads as a failed read, and a slow reply must be reported as timed out, not as "Invalid Tasks response".
    const auto backstop = limit + std::chrono::seconds(1);
    client->set_connection_timeout(backstop);
    client->set_read_timeout(backstop);
    client->set_write_timeout(backstop);

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        Exchange exchange;
    };
    auto shared = std::make_shared<Shared>();
    auto request = std::make_shared<httplib::Request>();
    request->method = std::move(method);
    request->path = url.path(QUrl::FullyEncoded).toStdString();
    if (url.hasQuery()) request->path += "?" + url.query(QUrl::FullyEncoded).toStdString();
    request->headers = std::move(headers);
    request->body = std::move(payload);
    request->content_receiver = [shared, maxBytes](const char* data, size_t size, uint64_t, uint64_t) {
        Exchange& exchange = shared->exchange; // only this thread writes it until `done`
        if (exchange.body.size() + qint64(size) > maxBytes) {
            exchange.tooLarge = true;
            return false;
        }
        try {
            exchange.body.append(data, qsizetype(size));
        } catch (const std::bad_alloc&) {
            exchange.tooLarge = true;
            return false;
        }
        return true;
    };

    std::thread([client, request, shared] {
        httplib::Response response;
        httplib::Error error = httplib::Error::Success;
        const bool sent = client->send(*request, response, error);
        {
            const std::lock_guard lock(shared->mutex);
            Exchange& exchange = shared->exchange;
            exchange.status = response.status;
            if (!sent && !exchange.tooLarge) {
                // No status line could be read from an open connection: whatever answered is not HTTP.
                if (error == httplib::Error::Read && response.status < 0) exchange.notHTTP = true;
                else exchange.transportError = QString::fromStdString(httplib::to_string(error));
            }
            shared->done = true;
        }
        shared->changed.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    if (!shared->changed.wait_for(lock, limit, [&] { return shared->done; })) {
        // The peer kept the exchange open past the time-out (a slow drip of bytes, say): end it and wait for the end.
        client->stop();
        shared->changed.wait(lock, [&] { return shared->done; });
        Exchange timedOut;
        timedOut.timedOut = true;
        return timedOut;
    }
    return std::move(shared->exchange);
}

} // namespace

namespace TaskAPILocation {

std::optional<QUrl> urlFromEnvironment(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

quint16 configuredPort() {
    // A missing file or section gives the default port; so does a file that cannot be read or decoded.
    const auto config = ConfigManager::readConfiguration(AppPaths::applicationFolder());
    return config ? config->tasks.apiPort : TaskHTTPClient::defaultPort;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace TaskAPILocation

TaskHTTPClient::TaskHTTPClient(const Environment& environment) {
    if (auto url = environment.contains(urlVariable) ? TaskAPILocation::urlFromEnvironment(environment.value(urlVariable))
                                                     : std::nullopt) {
        m_baseURL = *url;
    } else {
        m_baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TaskAPILocation::configuredPort()));
    }
    if (environment.contains(tokenVariable)) m_environmentToken = environment.value(tokenVariable);
    m_mayUseStoredToken = TaskAPILocation::isLoopbackHost(m_baseURL.host());
}

TaskHTTPClient::Environment TaskHTTPClient::processEnvironment() {
    Environment out;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) out.insert(key, env.value(key));
    return out;
}

std::optional<QString> TaskHTTPClient::token() const {
    if (m_environmentToken) return m_environmentToken->isEmpty() ? std::nullopt : m_environmentToken;
    if (!m_mayUseStoredToken) return std::nullopt;
    auto stored = KeychainManager::shared().getKey(tokenAccount);
    if (!stored || stored->isEmpty()) return std::nullopt;
    return stored;
}

Result<QJsonValue, ToolError> TaskHTTPClient::request(const QString& method, const QString& path,
                                                      const std::optional<QJsonObject>& body) const {
    const auto bearer = token();
    if (!bearer) return failure(ToolError(MCPError::connection(QStringLiteral("No Tasks bearer token is available"))));

    const QUrl relative(path);
    const QUrl url = relative.isValid() ? m_baseURL.resolved(relative) : QUrl();
    if (!url.isValid() || url.isRelative()) return failure(ToolError(MCPError::connection(QStringLiteral("Invalid Tasks URL"))));

    httplib::Headers headers{{"Authorization", "Bearer " + bearer->toStdString()}};
    std::string payload;
    if (body) {
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact).toStdString();
        headers.emplace("Content-Type", "application/json");
    }
    const Exchange exchange = send(url, method.toStdString(), std::move(headers), std::move(payload), m_timeoutMs, m_maxReplyBytes);

    if (exchange.timedOut) return failure(ToolError(TransportError{QStringLiteral("The request timed out.")}));
    if (exchange.tooLarge)
        return failure(ToolError(TransportError{
            QStringLiteral("The Tasks reply is larger than %1.").arg(AnswerLimits::sizeText(m_maxReplyBytes))}));
    if (!exchange.transportError.isEmpty()) return failure(ToolError(TransportError{exchange.transportError}));
    if (exchange.notHTTP) return failure(ToolError(MCPError::connection(QStringLiteral("Invalid Tasks response"))));
    const QByteArray& replyBody = exchange.body;
    const int status = exchange.status;
    if (status < 200 || status > 299) {
        if (auto text = refusalText(replyBody)) return failure(ToolError(MCPError::connection(*text)));
        return failure(ToolError(MCPError::connection(QStringLiteral("Tasks request failed with status %1").arg(status))));
    }
    if (replyBody.isEmpty()) return QJsonValue(QJsonObject{{QStringLiteral("deleted"), true}});

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(replyBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not valid JSON: %1").arg(parseError.errorString())}));
    if (doc.isArray()) return QJsonValue(doc.array());
    if (doc.isObject()) return QJsonValue(doc.object());
    return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not a JSON object or array")}));
}
