#include "HaldenCore/Sections/TimeTrackingConfig.h"

using namespace Qt::StringLiterals;

TimeTrackingConfig TimeTrackingConfig::fromJson(const Json::Value& v) { return Json::readFields<TimeTrackingConfig>(v); }

QJsonValue TimeTrackingConfig::toJson() const { return Json::writeFields(*this); }
