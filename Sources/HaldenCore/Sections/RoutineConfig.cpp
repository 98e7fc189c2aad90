#include "HaldenCore/Sections/RoutineConfig.h"

using namespace Qt::StringLiterals;

RoutineConfig RoutineConfig::fromJson(const Json::Value& v) { return Json::readFields<RoutineConfig>(v); }

QJsonValue RoutineConfig::toJson() const { return Json::writeFields(*this); }

bool RoutineConfig::isPauseState(const QString& state) const {
    const QString wanted = state.trimmed();
    for (const QString& entry : homeAssistantPauseStates)
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}
