#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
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
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const DisplayProfile&) const = default;
};

template <class Self, class F> void DisplayProfile::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"name"_s), self.name);
    f(Json::required(u"iconName"_s), self.iconName);
    f(u"brightness"_s, self.brightness);
    f(u"temperature"_s, self.temperature);
    f(u"contrast"_s, self.contrast);
    f(u"gain"_s, self.gain);
    f(u"gamma"_s, self.gamma);
    f(u"nightShift"_s, self.nightShift);
    f(u"nightShiftValue"_s, self.nightShiftValue);
    f(u"darkMode"_s, self.darkMode);
    f(u"trueTone"_s, self.trueTone);
}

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
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const DisplayScheduleEntry&) const = default;
};

template <class Self, class F> void DisplayScheduleEntry::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"profileId"_s), self.profileId);
    f(Json::required(u"hour"_s), self.hour);
    f(Json::required(u"minute"_s), self.minute);
    f(Json::required(u"displayName"_s), self.displayName);
    f(Json::required(u"isEnabled"_s), self.isEnabled);
}

// The "betterDisplay" section.
struct BetterDisplayConfig {
    bool enabled = false;
    QList<DisplayProfile> profiles = DisplayProfile::defaults();
    QList<DisplayScheduleEntry> schedules;
    bool schedulingEnabled = false;

    static BetterDisplayConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode and general-search source.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const BetterDisplayConfig&) const = default;
};

template <class Self, class F> void BetterDisplayConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"profiles"_s, self.profiles);
    f(u"schedules"_s, self.schedules);
    f(u"schedulingEnabled"_s, self.schedulingEnabled);
}
