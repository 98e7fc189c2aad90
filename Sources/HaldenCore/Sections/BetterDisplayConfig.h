#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QList>
#include <QString>

#include <optional>

// One named set of display values; a value left none is not changed when the profile applies.
struct DisplayProfile {
    QString id;
    QString name;
    QString iconName;
    // One display:
    std::optional<double> brightness = std::nullopt;  // 0 to 1
    std::optional<double> temperature = std::nullopt; // kelvin
    std::optional<double> contrast = std::nullopt;    // 0 to 1
    std::optional<double> gain = std::nullopt;        // 0 to 1
    std::optional<double> gamma = std::nullopt;
    // The whole system:
    std::optional<bool> nightShift = std::nullopt;
    std::optional<double> nightShiftValue = std::nullopt; // 0 to 1
    std::optional<bool> darkMode = std::nullopt;
    std::optional<bool> trueTone = std::nullopt;

    // Day, Evening and Night.
    static QList<DisplayProfile> defaults();

    static DisplayProfile fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const DisplayProfile&) const = default;
};

// One time-of-day switch to a profile; every key is required.
struct DisplayScheduleEntry {
    QString id;
    QString profileId;
    qint64 hour = 0;   // 24-hour clock
    qint64 minute = 0;
    QString displayName; // empty: all displays
    bool isEnabled = false;

    qint64 minutesSinceMidnight() const { return hour * 60 + minute; }
    // "h:mm" with the locale's AM/PM marker; "H:MM" digits when the time is not a valid time of day.
    QString timeString() const;

    static DisplayScheduleEntry fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const DisplayScheduleEntry&) const = default;
};

// The "betterDisplay" section.
struct BetterDisplayConfig {
    bool enabled = false;
    QList<DisplayProfile> profiles = DisplayProfile::defaults();
    QList<DisplayScheduleEntry> schedules;
    bool schedulingEnabled = false;

    static BetterDisplayConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const BetterDisplayConfig&) const = default;
};
