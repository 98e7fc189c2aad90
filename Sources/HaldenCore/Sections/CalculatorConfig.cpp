#include "HaldenCore/Sections/CalculatorConfig.h"

using namespace Qt::StringLiterals;

CalculatorConfig CalculatorConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    CalculatorConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"decimalSeparator"_s, c.decimalSeparator);
    o.read(u"autoConvert"_s, c.autoConvert);
    return c;
}

QJsonValue CalculatorConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"decimalSeparator"_s, decimalSeparator)
        .set(u"autoConvert"_s, autoConvert);
}
