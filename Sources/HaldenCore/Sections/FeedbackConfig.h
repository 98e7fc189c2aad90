#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The "feedback" section: the feedback server's address. Its token lives in the Keychain, tied to an origin.
struct FeedbackConfig {
    // The feedback server's access token together with the origin it was issued for.
    struct Credential {
        QString origin;
        QString token;

        // The Keychain text; none when missing, not the JSON form, or with an empty origin or token.
        static std::optional<Credential> fromKeychainValue(const std::optional<QString>& text);
        // Compact JSON {"origin","token"}.
        QString keychainValue() const;
        // The token, only for a URL of the credential's origin that may carry it.
        std::optional<QString> tokenFor(const std::optional<QUrl>& url) const;

        static Credential fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Credential&) const = default;
    };

    static QString credentialKey();  // "feedback.credential"
    static QStringList legacyKeys(); // accounts of the older two-item storage; deleted on every save

    QString baseURL; // as entered; trimmed wherever it is used; empty: no server

    // "scheme://host:port" in lower case with the port always written; http and https only.
    static std::optional<QString> origin(const std::optional<QUrl>& url);
    std::optional<QString> origin() const;
    // The token travels in a request header: https, or plain http only to this machine.
    static bool canCarryToken(const QUrl& url);
    // "<base URL>/api/feedback" when the token's origin is the base URL's origin.
    std::optional<QUrl> handlerURL(const std::optional<QString>& tokenOrigin) const;

    static FeedbackConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const FeedbackConfig&) const = default;
};

template <class Self, class F> void FeedbackConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"baseURL"_s, self.baseURL);
}
