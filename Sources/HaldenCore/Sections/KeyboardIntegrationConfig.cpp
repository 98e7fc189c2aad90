#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"

using namespace Qt::StringLiterals;

KeyboardIntegrationConfig KeyboardIntegrationConfig::fromJson(const Json::Value& v) { return Json::readFields<KeyboardIntegrationConfig>(v); }

QJsonValue KeyboardIntegrationConfig::toJson() const { return Json::writeFields(*this); }
