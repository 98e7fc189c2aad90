#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/MouseConfig.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One application rule of a mode.
struct ModeApp {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> bundleId;     // must equal the front application's, case counting
    std::optional<QString> pathContains; // consulted only when bundleId is none or empty

    // A rule with neither field set matches nothing.
    bool matches(const std::optional<QString>& frontBundleId, const std::optional<QString>& executablePath) const;

    static ModeApp fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const ModeApp&) const = default;
};

template <class Self, class F> void ModeApp::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"id"_s, self.id);
    f(u"name"_s, self.name);
    f(u"bundleId"_s, self.bundleId);
    f(u"pathContains"_s, self.pathContains);
}

// One mode: a kanata layer and a mouse profile for a set of applications.
struct AppMode {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> kanataLayer;
    std::optional<MouseProfileRef> mouseProfile;
    QList<ModeApp> apps;

    static AppMode fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const AppMode&) const = default;
};

template <class Self, class F> void AppMode::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"id"_s, self.id);
    f(u"name"_s, self.name);
    f(u"kanataLayer"_s, self.kanataLayer);
    f(u"mouseProfile"_s, self.mouseProfile);
    f(u"apps"_s, self.apps);
}

// The "modes" section.
struct ModesConfig {
    bool enabled = false;
    std::optional<MouseProfileRef> defaultMouseProfile; // when no mode names one
    QList<AppMode> modes;

    static ModesConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const ModesConfig&) const = default;
};

template <class Self, class F> void ModesConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"defaultMouseProfile"_s, self.defaultMouseProfile);
    f(u"modes"_s, self.modes);
}

// The modes as the modes module sees them: without mouse profiles while the mouse section is off.
ModesConfig effectiveModes(const ModesConfig& modes, const MouseConfig& mouse);
