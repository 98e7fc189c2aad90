#include "HaldenCore/Sections/HomeAssistantConfig.h"

using namespace Qt::StringLiterals;

HomeAssistantConfig HomeAssistantConfig::fromJson(const Json::Value& v) { return Json::readFields<HomeAssistantConfig>(v); }

QJsonValue HomeAssistantConfig::toJson() const { return Json::writeFields(*this); }
