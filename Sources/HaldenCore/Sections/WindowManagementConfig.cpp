/*
 * Reads and writes the "windowManagement" section through the one key list in fields().
 */
#include "HaldenCore/Sections/WindowManagementConfig.h"

using namespace Qt::StringLiterals;

WindowManagementConfig WindowManagementConfig::fromJson(const Json::Value& v) { return Json::readFields<WindowManagementConfig>(v); }

QJsonValue WindowManagementConfig::toJson() const { return Json::writeFields(*this); }
