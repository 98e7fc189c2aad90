#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The stored record of the ChatGPT account (the keyring item "chatgpt.account", compact JSON).
struct ChatGPTCredentials {
    QString hostId; // "urn:uuid:<lower-case uuid>", made once per installation
    std::optional<QString> clientId;
    std::optional<QString> email;
    std::optional<QString> idToken;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt; // stored as seconds since 2001-01-01T00:00:00Z

    static ChatGPTCredentials fresh();
    bool isSignedIn() const { return accessToken && refreshToken && clientId; }

    static ChatGPTCredentials fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ChatGPTCredentials&) const = default;
};

// The token endpoint's successful answer.
struct TokenResponse {
    std::optional<QString> idToken;
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> expiresIn;
    std::optional<QString> scope;

    // The scope holds the word "chatgpt.tokens.use.direct".
    bool grantsPlanUsage() const;
    static TokenResponse fromJson(const Json::Value& v);
};

// The payload of an ID token. The signature is not verified: the token is only taken from the token endpoint's
// own TLS answer (which is why the authorization server must be reached over https).
struct IDTokenClaims {
    QString iss;
    QStringList aud; // one audience or many
    double exp = 0;  // seconds since 1970
    std::optional<QString> nonce;
    std::optional<QString> email;

    static std::optional<IDTokenClaims> fromJWT(const QString& jwt);
    bool isValid(const QString& issuer, const QString& clientId, const QString& nonce, const QDateTime& now) const;
    static IDTokenClaims fromJson(const Json::Value& v);
};
