#include "HaldenCore/Sections/ShortcutsConfig.h"

using namespace Qt::StringLiterals;

ShortcutsConfig ShortcutsConfig::fromJson(const Json::Value& v) { return Json::readFields<ShortcutsConfig>(v); }

QJsonValue ShortcutsConfig::toJson() const { return Json::writeFields(*this); }
