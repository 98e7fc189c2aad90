#include "RazidodOruzuvudi/HomeAssistantPause.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Network/BoundedReply.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace HomeAssistantPause {

TokenSource storedToken() {
    return [] { return KeychainManager::shared().getKey(QStringLiteral("homeassistant.token")); };
}

std::optional<QUrl> requestURL(const QString& entity, const QString& baseURL) {
    QString base = baseURL.trimmed();
    if (base.isEmpty()) return std::nullopt;
    if (base.endsWith(u'/')) base.chop(1);
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.endsWith(u'/')) path.chop(1);
    // One segment: "a/b" or ".." in the entity cannot reach another path.
    path += QStringLiteral("/api/states/") + QString::fromLatin1(QUrl::toPercentEncoding(entity));
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QString> fetchState(const QString& entity, const QString& baseURL, const TokenSource& token,
                                  int transferTimeoutMs, qint64 maxBytes) {
    const std::optional<QUrl> url = requestURL(entity, baseURL);
    if (!url) return std::nullopt;
    const std::optional<QString> secret = token ? token() : std::nullopt;
    if (!secret || secret->isEmpty()) return std::nullopt;

    QNetworkAccessManager manager;
    QNetworkRequest request(*url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + secret->toUtf8());
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    bool ended = false;
    std::optional<QByteArray> body;
    readBoundedReply(reply, maxBytes, [&](std::optional<QByteArray> bytes) {
        ended = true;
        body = std::move(bytes);
        loop.quit();
    });
    if (!ended) loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool ok = body && reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200;
    delete reply;
    if (!ok) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*body);
    const QJsonValue value = doc.object().value(QStringLiteral("state"));
    if (!doc.isObject() || !value.isString()) return std::nullopt;
    return value.toString();
}

void state(const QString& entity, const QString& baseURL, QObject* context,
           std::function<void(std::optional<QString>)> done, TokenSource token, int transferTimeoutMs) {
    runOnWorker<std::optional<QString>>(
        context, [=] { return fetchState(entity, baseURL, token, transferTimeoutMs); }, std::move(done));
}

} // namespace HomeAssistantPause
