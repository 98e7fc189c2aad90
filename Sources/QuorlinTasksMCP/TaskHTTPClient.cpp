#include "QuorlinTasksMCP/TaskHTTPClient.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Network/BoundedReply.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QTimer>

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

TaskHTTPClient::TaskHTTPClient(const Environment& environment)
    : m_session(std::make_shared<QNetworkAccessManager>()) {
    if (auto url = environment.contains(urlVariable) ? TaskAPILocation::urlFromEnvironment(environment.value(urlVariable))
                                                     : std::nullopt) {
        m_baseURL = *url;
    } else {
        m_baseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TaskAPILocation::configuredPort()));
    }
    if (environment.contains(tokenVariable)) m_environmentToken = environment.value(tokenVariable);
    m_mayUseStoredToken = TaskAPILocation::isLoopbackHost(m_baseURL.host());

    // No proxy gets to see the token, and redirects are not followed: the task API never sends one.
    m_session->setProxy(QNetworkProxy::NoProxy);
    m_session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    QByteArray payload;
    if (body) {
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    }

    QNetworkReply* reply = body ? m_session->sendCustomRequest(request, method.toLatin1(), payload)
                                : m_session->sendCustomRequest(request, method.toLatin1());
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QEventLoop loop;
    bool ended = false;
    std::optional<QByteArray> replyBody;
    readBoundedReply(reply, m_maxReplyBytes, [&](std::optional<QByteArray> bytes) {
        ended = true;
        replyBody = std::move(bytes);
        loop.quit();
    });
    if (!ended) {
        timer.start(m_timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto networkError = reply->error();
    const QString networkErrorText = reply->errorString();
    reply->deleteLater();

    if (timedOut) return failure(ToolError(TransportError{QStringLiteral("The request timed out.")}));
    if (!replyBody)
        return failure(ToolError(TransportError{
            QStringLiteral("The Tasks reply is larger than %1.").arg(AnswerLimits::sizeText(m_maxReplyBytes))}));
    // Codes below 200 are connection and proxy failures; higher ones come from an HTTP status or a bad reply.
    if (networkError != QNetworkReply::NoError && networkError < QNetworkReply::ContentAccessDenied)
        return failure(ToolError(TransportError{networkErrorText}));
    if (!statusAttribute.isValid()) return failure(ToolError(MCPError::connection(QStringLiteral("Invalid Tasks response"))));
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        if (auto text = refusalText(*replyBody)) return failure(ToolError(MCPError::connection(*text)));
        return failure(ToolError(MCPError::connection(QStringLiteral("Tasks request failed with status %1").arg(status))));
    }
    if (replyBody->isEmpty()) return QJsonValue(QJsonObject{{QStringLiteral("deleted"), true}});

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(*replyBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not valid JSON: %1").arg(parseError.errorString())}));
    if (doc.isArray()) return QJsonValue(doc.array());
    if (doc.isObject()) return QJsonValue(doc.object());
    return failure(ToolError(JsonError{QStringLiteral("The Tasks reply is not a JSON object or array")}));
}
