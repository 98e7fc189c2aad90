#include "HaldenCore/Sections/CalculatorConfig.h"

using namespace Qt::StringLiterals;

CalculatorConfig CalculatorConfig::fromJson(const Json::Value& v) { return Json::readFields<CalculatorConfig>(v); }

QJsonValue CalculatorConfig::toJson() const { return Json::writeFields(*this); }
