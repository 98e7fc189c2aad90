#pragma once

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
    QJsonValue toJson() const;
    bool operator==(const RoutineConfig&) const = default;

    // Whether a Home Assistant state is one of the pause states: both trimmed, case ignored.
    bool isPauseState(const QString& state) const;
};
