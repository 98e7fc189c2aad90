#include "HaldenCore/Sections/RoutineConfig.h"

using namespace Qt::StringLiterals;

RoutineConfig RoutineConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    RoutineConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"wakeTime"_s, c.wakeTime);
    o.read(u"bedTime"_s, c.bedTime);
    o.read(u"breakIntervalMinutes"_s, c.breakIntervalMinutes);
    o.read(u"breakDurationMinutes"_s, c.breakDurationMinutes);
    o.read(u"warningMinutes"_s, c.warningMinutes);
    o.read(u"maxPostponesPerDay"_s, c.maxPostponesPerDay);
    o.read(u"postponeMinutes"_s, c.postponeMinutes);
    o.read(u"excludedCalendarIDs"_s, c.excludedCalendarIDs);
    o.read(u"homeAssistantPauseEntity"_s, c.homeAssistantPauseEntity);
    o.read(u"homeAssistantPauseStates"_s, c.homeAssistantPauseStates);
    return c;
}

QJsonValue RoutineConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"wakeTime"_s, wakeTime)
        .set(u"bedTime"_s, bedTime)
        .set(u"breakIntervalMinutes"_s, breakIntervalMinutes)
        .set(u"breakDurationMinutes"_s, breakDurationMinutes)
        .set(u"warningMinutes"_s, warningMinutes)
        .set(u"maxPostponesPerDay"_s, maxPostponesPerDay)
        .set(u"postponeMinutes"_s, postponeMinutes)
        .set(u"excludedCalendarIDs"_s, excludedCalendarIDs)
        .set(u"homeAssistantPauseEntity"_s, homeAssistantPauseEntity)
        .set(u"homeAssistantPauseStates"_s, homeAssistantPauseStates);
}

bool RoutineConfig::isPauseState(const QString& state) const {
    const QString wanted = state.trimmed();
    for (const QString& entry : homeAssistantPauseStates)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}
