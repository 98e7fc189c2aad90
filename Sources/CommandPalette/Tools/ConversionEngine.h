#pragma once

#include <QString>

#include <optional>

// Unit conversions typed into the palette ("1 km to m", "100 c in f") and, when automatic detection is on,
// bare quantities converted to a default target ("5 kg" gives pounds). Pure; nothing means "not a conversion".
namespace ConversionEngine {

struct Result {
    double value = 0;       // in the target unit
    QString formattedValue; // at most six decimals, no trailing zeros, "." as decimal point
    QString unitSymbol;
    QString unitName;

    QString display() const { return formattedValue + QLatin1Char(' ') + unitSymbol; }
};

std::optional<Result> evaluate(const QString& query, bool autoDetect);

} // namespace ConversionEngine
