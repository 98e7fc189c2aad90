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
    bool operator==(const CalculatorConfig&) const = default;
};
