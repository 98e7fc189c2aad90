#include "HaldenCore/Sections/TaskIntegrationConfig.h"

using namespace Qt::StringLiterals;

TaskIntegrationConfig TaskIntegrationConfig::fromJson(const Json::Value& v) { return Json::readFields<TaskIntegrationConfig>(v); }

QJsonValue TaskIntegrationConfig::toJson() const { return Json::writeFields(*this); }
