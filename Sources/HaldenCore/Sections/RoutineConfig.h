#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QString>
#include <QStringList>

// The "routine" section. Times of day are minutes after local midnight; nothing is range-checked.
struct RoutineConfig {
    bool enabled = false;
    qint64 wakeTime = 450;  // 07:30
    qint64 bedTime = 1380;  // 23:00
    qint64 breakIntervalMinutes = 60;
    qint64 breakDurationMinutes = 5;
    qint64 warningMinutes = 2;
    qint64 maxPostponesPerDay = 3;
    qint64 postponeMinutes = 5;
    QStringList excludedCalendarIDs;
    QString homeAssistantPauseEntity; // empty: none
    QStringList homeAssistantPauseStates;

    static RoutineConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const RoutineConfig&) const = default;

    // Whether a Home Assistant state is one of the pause states: both trimmed, case ignored.
    bool isPauseState(const QString& state) const;
};

template <class Self, class F> void RoutineConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"wakeTime"_s, self.wakeTime);
    f(u"bedTime"_s, self.bedTime);
    f(u"breakIntervalMinutes"_s, self.breakIntervalMinutes);
    f(u"breakDurationMinutes"_s, self.breakDurationMinutes);
    f(u"warningMinutes"_s, self.warningMinutes);
    f(u"maxPostponesPerDay"_s, self.maxPostponesPerDay);
    f(u"postponeMinutes"_s, self.postponeMinutes);
    f(u"excludedCalendarIDs"_s, self.excludedCalendarIDs);
    f(u"homeAssistantPauseEntity"_s, self.homeAssistantPauseEntity);
    f(u"homeAssistantPauseStates"_s, self.homeAssistantPauseStates);
}
