/*
 * Finds the task API and its bearer token, then carries out single JSON exchanges with it. The
 * constructor fixes the base URL first and derives from its host whether the stored token may be
 * used, and each request then asks token() before anything is sent. Failures come back as values:
 * MCPError for a missing token, a bad URL or a refusal by the API, TransportError for a broken
 * exchange, and JsonError for an unreadable body.
 */
#include "QuorlinTasksMCP/TaskHTTPClient.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Network/BoundedReply.h"
#include "HaldenCore/Network/HTTPExchange.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace {

// The "error" text of a refusal, when the body is an object of strings only.
std::optional<QString> refusalText(const QByteArray& body) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    // One value of another type discards the whole body: {"error": "Not found", "code": 7} gives
    // no text, and request() reports the status number instead.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString()) return std::nullopt;
    // Without this check a missing "error" would turn into an empty message, since toString() on
    // an undefined value gives an empty string.
    if (!object.contains(QStringLiteral("error"))) return std::nullopt;
    return object.value(QStringLiteral("error")).toString();
}

} // namespace

namespace TaskAPILocation {

std::optional<QUrl> urlFromEnvironment(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    const QUrl url(value, QUrl::StrictMode);
    // A value without a scheme is refused too: "localhost:17384" parses with "localhost" as its
    // scheme and has no host.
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
    // Only literal addresses are recognised here, as QHostAddress does no name lookup. A host name
    // other than localhost counts as remote even if it resolves to 127.0.0.1.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace TaskAPILocation

TaskHTTPClient::TaskHTTPClient(const Environment& environment) {
    // The configuration is read only when the variable is absent or unusable, so a valid URL from
    // the environment takes precedence over the configured port.
    if (auto url = environment.contains(urlVariable) ? TaskAPILocation::urlFromEnvironment(environment.value(urlVariable))
                                                     : std::nullopt) {
        m_baseURL = *url;
    } else {
        m_baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TaskAPILocation::configuredPort()));
    }
    // Tests for presence and not for content: a variable that is set but empty is kept, and
    // token() then reports no token without turning to the stored one.
    if (environment.contains(tokenVariable)) m_environmentToken = environment.value(tokenVariable);
    // Must follow the choice of m_baseURL, because the answer depends on its host.
    m_mayUseStoredToken = TaskAPILocation::isLoopbackHost(m_baseURL.host());
}

TaskHTTPClient::Environment TaskHTTPClient::processEnvironment() {
    Environment out;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) out.insert(key, env.value(key));
    return out;
}

// The environment token takes precedence for any host. The stored one is looked up only without it
// and only for a loopback base URL. An empty token counts as none, so request() stops before
// sending.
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

    // The task API never redirects, and no proxy sees the token. The time-out bounds the whole exchange, so a reply
    // that trickles in still ends; a slow one is reported as timed out, not as "Invalid Tasks response".
    HTTPExchange::Request exchange;
    exchange.method = method.toUtf8();
    exchange.url = url;
    exchange.headers = {{"Authorization", "Bearer " + bearer->toUtf8()}};
    if (body) {
        exchange.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        exchange.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    exchange.timeoutMs = m_timeoutMs;
    exchange.deadlineMs = m_timeoutMs;
    exchange.maxBodyBytes = m_maxReplyBytes;
    exchange.followRedirects = false;
    exchange.viaProxy = false;
    const HTTPExchange::Outcome outcome = HTTPExchange::sendAndWait(exchange);

    if (!outcome) {
        const HTTPExchange::Failure& failed = outcome.error();
        using Kind = HTTPExchange::Failure::Kind;
        switch (failed.kind) {
        case Kind::timedOut: return failure(ToolError(TransportError{QStringLiteral("The request timed out.")}));
        case Kind::tooLarge:
            return failure(ToolError(TransportError{
                QStringLiteral("The Tasks reply is larger than %1.").arg(AnswerLimits::sizeText(m_maxReplyBytes))}));
        case Kind::notHTTP: return failure(ToolError(MCPError::connection(QStringLiteral("Invalid Tasks response"))));
        // Leaves the switch for the return below, which prefers the library's own text and uses
        // the general description when there is none.
        case Kind::transport: break;
        }
        return failure(ToolError(TransportError{failed.libraryText.isEmpty() ? failed.description : failed.libraryText}));
    }
    const QByteArray& replyBody = outcome->body;
    const int status = outcome->status;
    // As redirects are not followed, a 302 also lands here and is reported as a failed request.
    if (status < 200 || status > 299) {
        if (auto text = refusalText(replyBody)) return failure(ToolError(MCPError::connection(*text)));
        return failure(ToolError(MCPError::connection(QStringLiteral("Tasks request failed with status %1").arg(status))));
    }
    // Has to come before parsing, since empty input is a JSON parse error and would turn a
    // successful request without a body into a failure.
    if (replyBody.isEmpty()) return QJsonValue(QJsonObject{{QStringLiteral("deleted"), true}});

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(replyBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not valid JSON: %1").arg(parseError.errorString())}));
    // An array is returned as it is; MCPServer::toolResult later wraps it in an object.
    if (doc.isArray()) return QJsonValue(doc.array());
    if (doc.isObject()) return QJsonValue(doc.object());
    return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not a JSON object or array")}));
}
