/*
 * Reads one entity's state over HTTP and reduces every failure to an empty optional. state hands
 * the work to a worker thread, where fetchState builds the address, obtains the token, sends the
 * request and picks the text out of the JSON answer. The caller gets the result through done and
 * cannot tell one cause of failure from another.
 */
#include "RazidodOruzuvudi/HomeAssistantPause.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Network/HTTPExchange.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace HomeAssistantPause {

// The secret store is read when the returned function is called, not here; through state, that
// happens on the worker.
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
    // A base path of /ha/ and the entity zone.home give /ha/api/states/zone.home, without a
    // doubled slash.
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
    // Calling an empty std::function would throw, so a missing source counts as no token.
    const std::optional<QString> secret = token ? token() : std::nullopt;
    if (!secret || secret->isEmpty()) return std::nullopt;

    HTTPExchange::Request request;
    request.url = *url;
    request.timeoutMs = transferTimeoutMs;
    request.maxBodyBytes = maxBytes;
    request.headers = {{"Authorization", "Bearer " + secret->toUtf8()}};
    const HTTPExchange::Outcome answer = HTTPExchange::sendAndWait(request); // on the worker; same-origin redirects only
    if (!answer || answer->status != 200) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(answer->body);
    const QJsonValue value = doc.object().value(QStringLiteral("state"));
    // object() gives an empty object for any other document, so the lookup above may come before
    // this check.
    if (!doc.isObject() || !value.isString()) return std::nullopt;
    return value.toString();
}

void state(const QString& entity, const QString& baseURL, QObject* context,
           std::function<void(std::optional<QString>)> done, TokenSource token, int transferTimeoutMs) {
    // Captures by value, because the caller's references may be gone when the worker runs.
    runOnWorker<std::optional<QString>>(
        context, [=] { return fetchState(entity, baseURL, token, transferTimeoutMs); }, std::move(done));
}

} // namespace HomeAssistantPause
