#pragma once

#include "CommandPalette/Tools/ConversionEngine.h"
#include "CommandPalette/Tools/CurrencyService.h"
#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Sections/CalculatorConfig.h"

#include <optional>
#include <variant>

// The answer rows a typed query produces in the palette's general search: the calculator's value, else a unit
// conversion, else a currency question whose rate arrives later. The palette ranks these rows itself.
namespace PaletteAnswers {

inline const QString calculatorHint = QStringLiteral(" · Tab / ⇧↵ → ANS");

// A row to show now, or a currency question to ask the currency service for, or nothing.
using Answer = std::variant<std::monostate, CommandItem, CurrencyQuery>;

// `query` is the trimmed query; `answer` the previous calculator answer. Needs the calculator section enabled.
Answer answer(const QString& query, const CalculatorConfig& calculator, std::optional<double> previousAnswer);

CommandItem calculatorItem(const QString& query, double value);
CommandItem conversionItem(const QString& query, const ConversionEngine::Result& result);
// The row once the rate is known.
CommandItem currencyItem(const QString& query, const CurrencyQuery& currency, double rate);

} // namespace PaletteAnswers
