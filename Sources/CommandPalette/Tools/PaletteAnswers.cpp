/*
 * Turns a typed query into at most one answer by trying the calculator, then the unit conversion,
 * then the currency parser. The first two yield a finished row at once, while a currency match
 * returns only the parsed question, and currencyItem builds its row when the caller has a rate.
 */
#include "CommandPalette/Tools/PaletteAnswers.h"

#include "CommandPalette/Tools/CalculatorEngine.h"
#include "CommandPalette/Tools/ConversionEngine.h"

namespace {

// The action id carries the text to copy, so the row needs no other state: "42" gives the title "=
// 42" and the action "calculator.copy.42". Conversion and currency rows use the same module id and
// prefix, so they are handled as calculator copies too.
CommandItem answerItem(const QString& id, const QString& title, const QString& subtitle, const QString& icon,
                       const QString& copied) {
    CommandItem item;
    item.id = id;
    item.title = QStringLiteral("= ") + title;
    item.subtitle = subtitle;
    item.iconSystemName = icon;
    item.category = CommandItem::Category::command;
    item.moduleId = QStringLiteral("calculator");
    item.actionId = QStringLiteral("calculator.copy.") + copied;
    return item;
}

} // namespace

namespace PaletteAnswers {

Answer answer(const QString& query, const CalculatorConfig& calculator, std::optional<double> previousAnswer) {
    // The calculator switch turns off conversions and currency questions as well.
    if (!calculator.enabled) return std::monostate{};
    // The order decides ambiguous queries: text that evaluates as an expression never reaches the
    // converters.
    if (const auto value = CalculatorEngine::evaluateValue(query, calculator.decimalSeparatorMode(), previousAnswer))
        return calculatorItem(query, *value);
    if (const auto result = ConversionEngine::evaluate(query, calculator.autoConvert)) return conversionItem(query, *result);
    if (const auto currency = CurrencyQuery::parse(query)) return *currency;
    return std::monostate{};
}

CommandItem calculatorItem(const QString& query, double value) {
    const QString text = CalculatorEngine::formatResult(value);
    // The query is part of the row id, so different queries give different ids. The keyboard hint
    // is added to the calculator's subtitle only.
    return answerItem(QStringLiteral("calculator.result.") + query, text, query + calculatorHint,
                      QStringLiteral("number.circle"), text);
}

CommandItem conversionItem(const QString& query, const ConversionEngine::Result& result) {
    return answerItem(QStringLiteral("conversion.result.") + query, result.display(), query,
                      QStringLiteral("arrow.left.arrow.right.circle"), result.display());
}

CommandItem currencyItem(const QString& query, const CurrencyQuery& currency, double rate) {
    const QString text = currency.answerText(rate);
    return answerItem(QStringLiteral("currency.result.") + query, text, query, QStringLiteral("coloncurrencysign.circle"), text);
}

} // namespace PaletteAnswers
