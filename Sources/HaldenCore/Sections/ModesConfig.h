#pragma once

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
    bool operator==(const ModeApp&) const = default;
};

// One mode: a kanata layer and a mouse profile for a set of applications.
struct AppMode {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> kanataLayer;
    std::optional<MouseProfileRef> mouseProfile;
    QList<ModeApp> apps;

    static AppMode fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const AppMode&) const = default;
};

// The "modes" section.
struct ModesConfig {
    bool enabled = false;
    std::optional<MouseProfileRef> defaultMouseProfile; // when no mode names one
    QList<AppMode> modes;

    static ModesConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ModesConfig&) const = default;
};

// The modes as the modes module sees them: without mouse profiles while the mouse section is off.
ModesConfig effectiveModes(const ModesConfig& modes, const MouseConfig& mouse);
