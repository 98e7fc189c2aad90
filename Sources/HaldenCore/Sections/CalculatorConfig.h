#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/DecimalSeparatorMode.h"

#include <QString>

// The "calculator" section of the palette's calculator and unit conversion.
struct CalculatorConfig {
    bool enabled = true;
    QString decimalSeparator = QStringLiteral("both"); // any text is kept; see decimalSeparatorMode()
    bool autoConvert = true;

    // The stored text as a mode; unknown texts mean `both`.
    DecimalSeparatorMode decimalSeparatorMode() const { return decimalSeparatorModeOrBoth(decimalSeparator); }

    static CalculatorConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const CalculatorConfig&) const = default;
};

template <class Self, class F> void CalculatorConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"decimalSeparator"_s, self.decimalSeparator);
    f(u"autoConvert"_s, self.autoConvert);
}
