/*
 * Resolves each host from the user defaults on every call, so a changed setting counts from the
 * next call, and builds the API bases on the resolved host. The getters do not run
 * isSecureOrLoopback(); it is a separate test for a URL.
 */
#include "HaldenCore/AI/AIEndpoints.h"

#include "HaldenCore/Core/UserDefaults.h"

#include <QHostAddress>

namespace AIEndpoints {

namespace {
QString setting(const QString& key, const QString& fallback) {
    // Trimming comes before the slash loop, so " proxy// " becomes "proxy". A value of blanks or
    // slashes alone ends up empty and takes the fallback.
    QString value = UserDefaults::shared().value(key).toString().trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value.isEmpty() ? fallback : value;
}
} // namespace

QString openAIHost() { return setting(openAIHostKey, QStringLiteral("https://api.openai.com")); }
QString openRouterHost() { return setting(openRouterHostKey, QStringLiteral("https://openrouter.ai")); }
QString ollamaHost() { return setting(ollamaHostKey, QStringLiteral("http://localhost:11434")); }
QString chatGPTAuthHost() { return setting(chatGPTAuthHostKey, QStringLiteral("https://auth.openai.com")); }
QString chatGPTRegistrationClientId() { return setting(chatGPTClientIdKey, QString()); }

bool chatGPTSignInConfigured() { return !chatGPTRegistrationClientId().isEmpty(); }

QString chatGPTAPIBase() { return openAIHost() + QStringLiteral("/v1"); }
QString responsesURL() { return openAIHost() + QStringLiteral("/v1/responses"); }
QString openRouterAPIBase() { return openRouterHost() + QStringLiteral("/api/v1"); }

bool isSecureOrLoopback(const QUrl& url) {
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    // No name lookup happens: a host name that is not a numeric address gives a null QHostAddress
    // and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace AIEndpoints
