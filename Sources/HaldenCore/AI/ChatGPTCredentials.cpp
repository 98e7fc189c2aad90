#include "HaldenCore/AI/ChatGPTCredentials.h"

#include "HaldenCore/AI/AIJson.h"

#include <QUuid>

ChatGPTCredentials ChatGPTCredentials::fresh() {
    ChatGPTCredentials c;
    c.hostId = QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return c;
}

ChatGPTCredentials ChatGPTCredentials::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ChatGPTCredentials c;
    c.hostId = o.required<QString>(QStringLiteral("hostId"));
    c.clientId = o.optional<QString>(QStringLiteral("clientId"));
    c.email = o.optional<QString>(QStringLiteral("email"));
    c.idToken = o.optional<QString>(QStringLiteral("idToken"));
    c.accessToken = o.optional<QString>(QStringLiteral("accessToken"));
    c.refreshToken = o.optional<QString>(QStringLiteral("refreshToken"));
    if (auto seconds = o.optional<double>(QStringLiteral("expiresAt")))
        c.expiresAt = Json::dateFromReferenceSeconds(*seconds);
    return c;
}

QJsonValue ChatGPTCredentials::toJson() const {
    Json::Writer w;
    w.set(QStringLiteral("hostId"), hostId)
        .set(QStringLiteral("clientId"), clientId)
        .set(QStringLiteral("email"), email)
        .set(QStringLiteral("idToken"), idToken)
        .set(QStringLiteral("accessToken"), accessToken)
        .set(QStringLiteral("refreshToken"), refreshToken);
    if (expiresAt) w.set(QStringLiteral("expiresAt"), Json::secondsSinceReferenceDate(*expiresAt));
    return w;
}

bool TokenResponse::grantsPlanUsage() const {
    return scope && scope->split(QLatin1Char(' ')).contains(QStringLiteral("chatgpt.tokens.use.direct"));
}

TokenResponse TokenResponse::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TokenResponse r;
    r.idToken = o.optional<QString>(QStringLiteral("id_token"));
    r.accessToken = o.required<QString>(QStringLiteral("access_token"));
    r.refreshToken = o.optional<QString>(QStringLiteral("refresh_token"));
    r.expiresIn = o.optional<qint64>(QStringLiteral("expires_in"));
    r.scope = o.optional<QString>(QStringLiteral("scope"));
    return r;
}

IDTokenClaims IDTokenClaims::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    IDTokenClaims c;
    c.iss = o.required<QString>(QStringLiteral("iss"));
    const Json::Value aud = o[QStringLiteral("aud")];
    if (aud.raw().isString()) c.aud = {aud.raw().toString()};
    else c.aud = o.required<QList<QString>>(QStringLiteral("aud"));
    c.exp = o.required<double>(QStringLiteral("exp"));
    c.nonce = o.optional<QString>(QStringLiteral("nonce"));
    c.email = o.optional<QString>(QStringLiteral("email"));
    return c;
}

std::optional<IDTokenClaims> IDTokenClaims::fromJWT(const QString& jwt) {
    const QStringList pieces = jwt.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() != 3) return std::nullopt;
    QString middle = pieces.at(1);
    middle.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (middle.size() % 4 != 0) middle.append(QLatin1Char('='));
    const auto decoded = QByteArray::fromBase64Encoding(middle.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    auto claims = AIJson::decode<IDTokenClaims>(*decoded);
    if (!claims) return std::nullopt;
    return *claims;
}

bool IDTokenClaims::isValid(const QString& issuer, const QString& clientId, const QString& expectedNonce,
                            const QDateTime& now) const {
    const double nowSeconds = static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0;
    return iss == issuer && aud.contains(clientId) && exp > nowSeconds && nonce && *nonce == expectedNonce;
}
