/*
 * Checks that AIMarkup::prepare replaces the formulas of an answer with numbered placeholders and
 * returns them as spans. Each case gives a text, the expected markdown and the expected spans, and
 * one parameterised test compares both. Prices, code, escaped dollars and unbalanced delimiters
 * must come through as ordinary text.
 */
#include "CommandPalette/Views/AIMarkup.h"
#include "Support/CaseLabel.h"

#include <gtest/gtest.h>

namespace {

QString ph(int i) { return AIMarkup::placeholderOpen + QString::number(i) + AIMarkup::placeholderClose; }

struct MarkupCase {
    const char* name;
    QString text;
    QString markdown; // "@0", "@1" stand for the placeholders
    // The span at index i belongs to "@i". It holds the formula without its delimiters, whether it
    // is display math, and the source as written: "$x$" gives "x", false and "$x$".
    QList<AIMarkup::MathSpan> spans;
};
// GoogleTest finds this by its name and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, LiftsMathOutOfTheMarkdown) {
    const MarkupCase& c = GetParam();
    QString expected = c.markdown;
    // Covers up to four formulas per case; markers that do not occur change nothing.
    for (int i = 0; i < 4; ++i) expected.replace(QStringLiteral("@%1").arg(i), ph(i));
    const AIMarkup::Prepared p = AIMarkup::prepare(c.text);
    EXPECT_EQ(p.markdown, expected);
    EXPECT_EQ(p.spans, c.spans);
}

using S = AIMarkup::MathSpan;
INSTANTIATE_TEST_SUITE_P(
    Answers, Markup,
    ::testing::Values(
        MarkupCase{"inline_dollars", "Half is $\\frac{1}{2}$.", "Half is @0.", {S{"\\frac{1}{2}", false, "$\\frac{1}{2}$"}}},
        MarkupCase{"display_dollars", "Sum:\n$$\n\\sum_i x_i\n$$\nend", "Sum:\n@0\nend", {S{"\n\\sum_i x_i\n", true, "$$\n\\sum_i x_i\n$$"}}},
        MarkupCase{"brackets_and_parens", "\\(a_1\\) and \\[b^2\\]", "@0 and @1", {S{"a_1", false, "\\(a_1\\)"}, S{"b^2", true, "\\[b^2\\]"}}},
        MarkupCase{"money_stays_text", "It costs $5 and $10 today.", "It costs $5 and $10 today.", {}},
        MarkupCase{"escaped_dollar", "Price \\$3, then $x$", "Price \\$3, then @0", {S{"x", false, "$x$"}}},
        MarkupCase{"unbalanced_stays_text", "open $x and \\(y and $$z", "open $x and \\(y and $$z", {}},
        MarkupCase{"code_span_keeps_dollars", "Run `echo $HOME $PATH` then $y$", "Run `echo $HOME $PATH` then @0", {S{"y", false, "$y$"}}},
        MarkupCase{"fence_keeps_dollars", "```sh\necho $a $b\n```\n$c$", "```sh\necho $a $b\n```\n@0", {S{"c", false, "$c$"}}},
        MarkupCase{"unclosed_fence_runs_to_end", "```\n$a$\n", "```\n$a$\n", {}},
        MarkupCase{"no_math_across_paragraphs", "$a\n\nb$", "$a\n\nb$", {}},
        MarkupCase{"placeholders_in_input_neutralised", QString("x") + QChar(0xE000) + "0" + QChar(0xE001),
                   QString("x") + QChar::ReplacementCharacter + "0" + QChar::ReplacementCharacter, {}}),
    CaseLabel{});

} // namespace
