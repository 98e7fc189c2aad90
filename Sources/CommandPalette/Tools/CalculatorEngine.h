#pragma once

#include "HaldenCore/Sections/DecimalSeparatorMode.h"

#include <QString>

#include <optional>

// Arithmetic typed into the palette: plain expressions ("(2+3)*4", "2^10"), LaTeX-style input ("\frac{1}{3}")
// and "ans" for the previous answer. Pure functions; "nothing" means the text is not a calculation.
namespace CalculatorEngine {

// Levels of nesting (groups, minus signs, powers) that a calculation may have; deeper text is none.
inline constexpr int maxDepth = 256;

// A finite value, or nothing when the text is not a calculation or cannot be evaluated.
std::optional<double> evaluateValue(const QString& text, DecimalSeparatorMode decimalMode, std::optional<double> answer);

// Locale-independent display text: "." as decimal point, no grouping, at most ten decimals.
QString formatResult(double value);

// The text read as LaTeX input ("$...$" and "\(...\)" are unwrapped once); numbers use "." only.
std::optional<double> evaluateLatex(const QString& text, std::optional<double> answer);

// Whether the text has the shape of a plain calculation (the mode is not consulted).
bool looksLikeMathExpression(const QString& text, DecimalSeparatorMode decimalMode);

// The settings pane's name of a mode.
QString displayName(DecimalSeparatorMode mode);

} // namespace CalculatorEngine
