#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QHashFunctions>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One onboard profile of one mouse; both keys are required in JSON.
struct MouseProfileRef {
    QString deviceId; // the MouseDevice id
    qint64 profile = 1; // counted from 1

    static MouseProfileRef fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const MouseProfileRef&) const = default;
};

template <class Self, class F> void MouseProfileRef::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"deviceId"_s), self.deviceId);
    f(Json::required(u"profile"_s), self.profile);
}

inline size_t qHash(const MouseProfileRef& r, size_t seed = 0) { return qHashMulti(seed, r.deviceId, r.profile); }

// The "mouse" section.
struct MouseConfig {
    bool enabled = false;
    QMap<QString, QStringList> profileNames; // per mouse id; profile n's name at position n - 1

    // The user's name of the profile, trimmed of spaces and tabs; none when missing or blank.
    std::optional<QString> name(const MouseProfileRef& ref) const;

    static MouseConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const MouseConfig&) const = default;
};

template <class Self, class F> void MouseConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"profileNames"_s, self.profileNames);
}
