#include "HaldenCore/Sections/ClipboardConfig.h"

using namespace Qt::StringLiterals;

ClipboardConfig ClipboardConfig::fromJson(const Json::Value& v) { return Json::readFields<ClipboardConfig>(v); }

QJsonValue ClipboardConfig::toJson() const { return Json::writeFields(*this); }
