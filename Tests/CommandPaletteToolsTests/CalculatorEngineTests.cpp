/*
 * Pins down what the calculator takes for a calculation and how it prints the value. Most of the
 * tests are tables run through evaluateValue and formatResult, where an empty expectation means
 * the text must be refused. The gate, the separator modes' names and the nesting limits are
 * checked by direct calls.
 */
#include "CommandPalette/Tools/CalculatorEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using Mode = DecimalSeparatorMode;

struct Case {
    const char* input;
    std::optional<const char*> expected; // the formatted value; none when the text is no calculation
    Mode mode = Mode::both;
    std::optional<double> answer = std::nullopt;
};

// Passes a refusal on as nullopt, so one comparison covers both a wrong value and a text wrongly
// accepted or refused.
std::optional<QString> evaluated(const Case& c) {
    const auto value = CalculatorEngine::evaluateValue(QString::fromUtf8(c.input), c.mode, c.answer);
    if (!value) return std::nullopt;
    return CalculatorEngine::formatResult(*value);
}

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const auto expected = c.expected ? std::optional<QString>(QString::fromUtf8(*c.expected)) : std::nullopt;
        // The failing line is the same for every table, so the message has to name the input and
        // the mode.
        EXPECT_EQ(evaluated(c), expected) << "input «" << c.input << "» mode " << int(c.mode);
    }
}

} // namespace

// Powers group from the right, 2^(3^2) = 2^9 = 512, and bind tighter than a leading minus, -(2^2)
// = -4. A remainder takes the sign of its left side, so -7 % 3 is -1. An unclosed parenthesis is
// refused, not completed.
TEST(CalculatorEngine, PlainArithmeticPrecedenceAndSigns) {
    expectCases({
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"2^3^2", "512"},
        {"-2^2", "-4"},
        {"2^-1", "0.5"},
        {"1--3", "4"},
        {"7 % 3", "1"},
        {"-7 % 3", "-1"},
        {"  10 / 4 ", "2.5"},
        {"\t6*7\u00a0", "42"},
        {".5+5.", "5.5"},
        {"((1+2)", std::nullopt},
    });
}

// A lone number, signed or in parentheses, is no calculation, and neither is a division by zero.
// Two values side by side are not multiplied.
TEST(CalculatorEngine, TextsThatAreNoCalculation) {
    expectCases({
        {"12", std::nullopt},
        {"(12)", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"--3", std::nullopt},
        {"50%", std::nullopt},
        {"2(3)", std::nullopt},
        {"2 3", std::nullopt},
        {"5/0", std::nullopt},
        {"0/0", std::nullopt},
        {"5+", std::nullopt},
        {"answer", std::nullopt},
        {"10 km to mi", std::nullopt},
        {"report.pdf", std::nullopt},
        {"", std::nullopt},
        {"1..2+1", std::nullopt},
    });
}

// Without a previous answer the word means nothing in any position. It must also stand alone:
// "answer" is refused even when there is one.
TEST(CalculatorEngine, PreviousAnswer) {
    expectCases({
        {"ans", "4", Mode::both, 4.0},
        {"ANS*2", "8", Mode::both, 4.0},
        {"2*Ans", "8", Mode::both, 4.0},
        {"ans", std::nullopt},
        {"ANS*2", std::nullopt},
        {"2*Ans", std::nullopt},
        {"answer", std::nullopt, Mode::both, 4.0},
    });
}

// In the mode for both, one comma is a decimal sign, so "1,000+1" is 1+1 = 2. With dot as the
// decimal sign, commas drop out: 1000+1 = 1001, and "1,5" reads as 15. With comma it is the
// reverse: "1.000,5*2" is 1000.5*2 = 2001.
TEST(CalculatorEngine, DecimalSeparatorModes) {
    expectCases({
        {"1,5+1", "2.5"},
        {"1,000+1", "2"},
        {"1.000,5*2", std::nullopt},
        {"1,000+1", "1001", Mode::dot},
        {"1,5+1", "16", Mode::dot},
        {"1.000,5*2", "2001", Mode::comma},
        {"1,5+1", "2.5", Mode::comma},
    });
}

// Arguments need braces or parentheses, and a number before a constant is not multiplied with it.
// Chained powers are refused here, unlike in plain input. Dollar signs are stripped around LaTeX,
// but "$2+2$" has no command in it and is refused.
TEST(CalculatorEngine, LatexInput) {
    expectCases({
        {"\\frac{1}{4}", "0.25"},
        {"\\frac 1 4", std::nullopt},
        {"\\sqrt{16}", "4"},
        {"\\sqrt[3]{27}", "3"},
        {"\\sqrt{-4}", std::nullopt},
        {"2 \\cdot 3", "6"},
        {"2\\times3", "6"},
        {"6 \\div 4", "1.5"},
        {"\\left( 1+2 \\right) \\cdot 3", "9"},
        {"{1+2}*3", "9"},
        {"\\e^{2}", "7.3890560989"},
        {"2^{3}^{2}", std::nullopt},
        {"2\\pi", std::nullopt},
        {"\\sinx", std::nullopt},
        {"\\sin\\pi", std::nullopt},
        {"\\sin{\\pi}", "0"},
        {"\\sin(\\pi/2)", "1"},
        {"\\abs{-3}", "3"},
        {"\\ln{\\e}", "1"},
        {"\\log{1000}", "3"},
        {"\\unknown{2}", std::nullopt},
        {"$\\frac{1}{2}$", "0.5"},
        {"\\(\\frac{1}{2}\\)", "0.5"},
        {"$2+2$", std::nullopt},
        {"\\frac{ans}{2}", "2", Mode::both, 4.0},
    });
    // A comma inside a LaTeX group is refused in all three modes, even where comma is the decimal
    // sign.
    for (Mode mode : {Mode::both, Mode::dot, Mode::comma})
        EXPECT_EQ(CalculatorEngine::evaluateValue(QStringLiteral("\\frac{1,5}{2}"), mode, std::nullopt), std::nullopt);
}

// Values are rounded to ten decimals and trailing zeros cut, so 1e-11 becomes "0". Large values
// are written out without an exponent, and negative zero keeps its sign.
TEST(CalculatorEngine, FormatResult) {
    const std::pair<double, const char*> cases[] = {
        {42, "42"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3.0, "0.6666666667"},
        {2.5, "2.5"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {1e-11, "0"},
        {-0.0, "-0"},
        {-1.25, "-1.25"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(CalculatorEngine::formatResult(value), QLatin1String(text)) << value;
}

// The gate looks at the shape, not at whether a value comes out: "5+" passes here although
// evaluating it gives nothing. The word for the previous answer does not pass.
TEST(CalculatorEngine, GateAcceptsOnlyCalculationShapes) {
    const std::pair<const char*, bool> cases[] = {
        {"5+", true}, {"(2)*3", true}, {"1. + 1", true}, {"1 , 2", false}, {"12", false}, {"(5)", false},
        {"-5", false}, {"+", false}, {"2 x 3", false}, {"ans+1", false}, {"", false}, {"  ", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CalculatorEngine::looksLikeMathExpression(QString::fromUtf8(text), Mode::both), expected) << text;
}

TEST(CalculatorEngine, DecimalSeparatorModeRawValues) {
    EXPECT_EQ(Json::fromRawValue<DecimalSeparatorMode>(QStringLiteral("dot")), Mode::dot);
    // Raw values match by exact case.
    EXPECT_EQ(Json::fromRawValue<DecimalSeparatorMode>(QStringLiteral("Both")), std::nullopt);
    EXPECT_EQ(Json::fromRawValue<DecimalSeparatorMode>(QString()), std::nullopt);
    EXPECT_EQ(CalculatorEngine::displayName(Mode::comma), QStringLiteral("Comma only (,)"));
}

// Pasted texts of tens of thousands of nested levels used to overflow the stack; a few hundred levels still work.
TEST(CalculatorEngine, DeepNestingIsNoCalculationInsteadOfACrash) {
    auto repeated = [](const char* piece, int count) { return QString::fromUtf8(piece).repeated(count); };
    // The last two are properly closed, so they are refused for their depth alone; 300 levels are
    // too many while the 200 below still work.
    const struct {
        const char* name;
        QString text;
    } hostile[] = {
        {"32,765 open parentheses", QStringLiteral("1+") + repeated("(", 32765)},
        {"10,883 open braces", repeated("{", 10883)},
        {"100,000 minus signs", QStringLiteral("1") + repeated("-", 100000) + QStringLiteral("1")},
        {"a tower of 50,000 powers", repeated("1^", 50000) + QStringLiteral("1")},
        {"300 closed groups", QStringLiteral("1+") + repeated("(", 300) + QStringLiteral("1") + repeated(")", 300)},
        {"300 braced LaTeX groups", QStringLiteral("\\frac") + repeated("{", 300) + QStringLiteral("1") + repeated("}", 300)},
    };
    for (const auto& c : hostile) {
        EXPECT_EQ(CalculatorEngine::evaluateValue(c.text, Mode::both, std::nullopt), std::nullopt) << c.name;
        // The LaTeX evaluator can be called on its own, so it has to refuse such texts without
        // relying on evaluateValue.
        EXPECT_EQ(CalculatorEngine::evaluateLatex(c.text, std::nullopt), std::nullopt) << c.name;
    }

    const QString deepButFine = repeated("(", 200) + QStringLiteral("1+1") + repeated(")", 200);
    EXPECT_EQ(CalculatorEngine::evaluateValue(deepButFine, Mode::both, std::nullopt), 2.0);
    // The first of the 201 signs subtracts and the other 200 cancel out in pairs, which leaves 5 -
    // 3 = 2.
    const QString manySigns = QStringLiteral("5") + repeated("-", 201) + QStringLiteral("3");
    EXPECT_EQ(CalculatorEngine::evaluateValue(manySigns, Mode::both, std::nullopt), 2.0); // 5 - (200 signs) 3
}
