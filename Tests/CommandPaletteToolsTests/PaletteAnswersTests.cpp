/*
 * Checks PaletteAnswers::answer, which turns typed text into a finished row, a currency question
 * or nothing. Calculations and unit conversions give their row in a single call. A currency
 * question still lacks its rate, and currencyItem builds the row once the rate is known. The
 * configuration and the previous result are passed in with each call.
 */
#include "CommandPalette/Tools/PaletteAnswers.h"

#include <gtest/gtest.h>

namespace {

// Gives a value only for a finished row; a currency question and an empty answer both become
// nullopt.
std::optional<CommandItem> row(const PaletteAnswers::Answer& answer) {
    if (const auto* item = std::get_if<CommandItem>(&answer)) return *item;
    return std::nullopt;
}

} // namespace

TEST(PaletteAnswers, CalculatorRowCopiesTheFormattedValue) {
    const auto item = row(PaletteAnswers::answer(QStringLiteral("2+3*4"), CalculatorConfig{}, std::nullopt));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, QStringLiteral("calculator.result.2+3*4"));
    // Multiplication comes first: 3*4 is 12, plus 2 is 14, not 20. The id keeps the text as typed,
    // while the action carries the value to copy.
    EXPECT_EQ(item->title, QStringLiteral("= 14"));
    EXPECT_EQ(item->subtitle, QStringLiteral("2+3*4 · Tab / ⇧↵ → ANS"));
    EXPECT_EQ(item->actionId, QStringLiteral("calculator.copy.14"));
    EXPECT_EQ(item->moduleId, QStringLiteral("calculator"));
    EXPECT_EQ(item->iconSystemName, QStringLiteral("number.circle"));

    CalculatorConfig dot;
    dot.decimalSeparator = QStringLiteral("dot");
    // With the dot as decimal separator the comma groups thousands, so the sum is 1000 + 1 and not
    // 1 + 1.
    EXPECT_EQ(row(PaletteAnswers::answer(QStringLiteral("1,000+1"), dot, std::nullopt))->title, QStringLiteral("= 1001"));
    // The last argument is the previous result, which "ans" stands for: 21 * 2 is 42.
    EXPECT_EQ(row(PaletteAnswers::answer(QStringLiteral("ans*2"), CalculatorConfig{}, 21.0))->title, QStringLiteral("= 42"));
}

TEST(PaletteAnswers, ConversionRowWhenNoCalculation) {
    const auto item = row(PaletteAnswers::answer(QStringLiteral("1 km to m"), CalculatorConfig{}, std::nullopt));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, QStringLiteral("conversion.result.1 km to m"));
    EXPECT_EQ(item->title, QStringLiteral("= 1000 m"));
    EXPECT_EQ(item->subtitle, QStringLiteral("1 km to m"));
    EXPECT_EQ(item->actionId, QStringLiteral("calculator.copy.1000 m"));

    CalculatorConfig manual;
    manual.autoConvert = false;
    // "5 kg" names no target unit, so it gets a row only while autoConvert is on; the same text
    // gives nothing with the manual configuration.
    EXPECT_TRUE(row(PaletteAnswers::answer(QStringLiteral("5 kg"), CalculatorConfig{}, std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(PaletteAnswers::answer(QStringLiteral("5 kg"), manual, std::nullopt)));
}

TEST(PaletteAnswers, CurrencyQuestionThenRow) {
    const PaletteAnswers::Answer answer = PaletteAnswers::answer(QStringLiteral("100 usd to eur"), CalculatorConfig{}, std::nullopt);
    const auto* currency = std::get_if<CurrencyQuery>(&answer);
    ASSERT_TRUE(currency);
    // The rate is euros for one dollar: 1 / 1.1 is about 0.90909, times 100 is 90.909, shown as
    // 90.91. Title and copied text use the same rounded value.
    const CommandItem item = PaletteAnswers::currencyItem(QStringLiteral("100 usd to eur"), *currency, 1 / 1.1);
    EXPECT_EQ(item.title, QStringLiteral("= 90.91 EUR"));
    EXPECT_EQ(item.actionId, QStringLiteral("calculator.copy.90.91 EUR"));
    EXPECT_EQ(item.id, QStringLiteral("currency.result.100 usd to eur"));
}

TEST(PaletteAnswers, NothingForOrdinaryTextsOrADisabledCalculator) {
    // A lone number such as 12 is no calculation and gets no row.
    for (const char* text : {"firefox", "report.pdf", "12", "how to bake bread"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(
            PaletteAnswers::answer(QString::fromUtf8(text), CalculatorConfig{}, std::nullopt))) << text;
    // Switched off, even a sum that would otherwise give 5 gets no answer.
    CalculatorConfig off;
    off.enabled = false;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(PaletteAnswers::answer(QStringLiteral("2+3"), off, std::nullopt)));
}
