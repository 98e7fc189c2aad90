#include "HaldenCore/Sections/YourlsConfig.h"

using namespace Qt::StringLiterals;

YourlsConfig YourlsConfig::fromJson(const Json::Value& v) { return Json::readFields<YourlsConfig>(v); }

QJsonValue YourlsConfig::toJson() const { return Json::writeFields(*this); }
