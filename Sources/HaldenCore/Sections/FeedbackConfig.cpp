/*
 * Decides which feedback address may receive the stored access token. The typed base URL is
 * parsed, reduced to a normalised origin and compared with the origin saved beside the token; only
 * a match that canCarryToken also accepts yields a handler URL or the token. Credential turns that
 * origin and token into one JSON text for the Keychain and back. A failed check gives nullopt.
 */
#include "HaldenCore/Sections/FeedbackConfig.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace {

std::optional<QUrl> parsedURL(const QString& text) {
    // Text without a scheme can still parse as a relative URL, so the scheme and host checks are
    // left to origin().
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

bool isLoopbackHost(const QString& host) {
    // Compared by name because QHostAddress parses only numeric addresses and looks nothing up.
    if (host == u"localhost"_s) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool FeedbackConfig::canCarryToken(const QUrl& url) {
    return url.scheme().toLower() == u"https"_s || isLoopbackHost(url.host().toLower());
}

QString FeedbackConfig::credentialKey() { return u"feedback.credential"_s; }

QStringList FeedbackConfig::legacyKeys() { return {u"feedback.token"_s, u"feedback.token.origin"_s}; }

std::optional<QString> FeedbackConfig::origin(const std::optional<QUrl>& url) {
    if (!url) return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s) return std::nullopt;
    const QString host = url->host().toLower();
    if (host.isEmpty()) return std::nullopt;
    // An https address with no port gets 443, so it equals the same address with 443 written out.
    const int port = url->port(scheme == u"https"_s ? 443 : 80);
    return u"%1://%2:%3"_s.arg(scheme, host).arg(port);
}

std::optional<QString> FeedbackConfig::origin() const { return origin(parsedURL(baseURL)); }

std::optional<QUrl> FeedbackConfig::handlerURL(const std::optional<QString>& tokenOrigin) const {
    std::optional<QUrl> url = parsedURL(baseURL);
    const std::optional<QString> own = origin(url); // set only when `url` is
    // `own` is tested first: `url` may be dereferenced only once an origin exists.
    if (!own || !tokenOrigin || *own != *tokenOrigin || !canCarryToken(*url)) return std::nullopt;
    QString path = url->path();
    // A base path of "/app" or "/app/" gives "/app/api/feedback"; an empty one gives
    // "/api/feedback".
    if (!path.endsWith(u'/')) path += u'/';
    url->setPath(path + u"api/feedback"_s);
    return url;
}

FeedbackConfig FeedbackConfig::fromJson(const Json::Value& v) { return Json::readFields<FeedbackConfig>(v); }

QJsonValue FeedbackConfig::toJson() const { return Json::writeFields(*this); }

// --- credential ---------------------------------------------------------------------------------

std::optional<FeedbackConfig::Credential> FeedbackConfig::Credential::fromKeychainValue(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    auto credential = Json::decode<Credential>(text->toUtf8());
    if (!credential || credential->origin.isEmpty() || credential->token.isEmpty()) return std::nullopt;
    return *credential;
}

QString FeedbackConfig::Credential::keychainValue() const { return QString::fromUtf8(Json::compact(toJson())); }

std::optional<QString> FeedbackConfig::Credential::tokenFor(const std::optional<QUrl>& url) const {
    // Qualified because the member `origin` hides the outer function here.
    const std::optional<QString> urlOrigin = FeedbackConfig::origin(url);
    if (!urlOrigin || *urlOrigin != origin || !canCarryToken(*url)) return std::nullopt;
    return token;
}

FeedbackConfig::Credential FeedbackConfig::Credential::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(u"origin"_s), o.required<QString>(u"token"_s)};
}

QJsonValue FeedbackConfig::Credential::toJson() const {
    return Json::Writer().set(u"origin"_s, origin).set(u"token"_s, token);
}
