/*
 * Runs typed queries through ConversionEngine::evaluate and compares the displayed text with
 * tables of expected results. A table goes to expectCases, which calls display for every row and
 * compares optionals, so a missing expectation means the query must be refused. Queries that name
 * a target must behave the same with automatic targets off and on, while bare amounts convert only
 * with them on.
 */
#include "CommandPalette/Tools/ConversionEngine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Decodes the query as UTF-8 because the tables contain signs such as °.
std::optional<QString> display(const char* query, bool autoDetect) {
    const auto result = ConversionEngine::evaluate(QString::fromUtf8(query), autoDetect);
    if (!result) return std::nullopt;
    return result->display();
}

struct Case {
    const char* query;
    std::optional<const char*> expected;
};

void expectCases(std::initializer_list<Case> cases, bool autoDetect) {
    for (const Case& c : cases) {
        const auto expected = c.expected ? std::optional<QString>(QString::fromUtf8(*c.expected)) : std::nullopt;
        EXPECT_EQ(display(c.query, autoDetect), expected) << "query «" << c.query << "» auto " << autoDetect;
    }
}

} // namespace

TEST(ConversionEngine, ExplicitConversions) {
    // A comma is a decimal sign even before three digits: "1,000 m" is 1 m, hence 0.001 km. In "1
    // in in cm" the first "in" is the unit and the second the separator.
    const std::initializer_list<Case> cases{
        {"1 km to m", "1000 m"},
        {"1.5km in m", "1500 m"},
        {"1,5 km to m", "1500 m"},
        {"1,000 m to km", "0.001 km"},
        {"1 in in cm", "2.54 cm"},
        {"100 c to f", "212 °F"},
        {"-40 °C to fahrenheit", "-40 °F"},
        {"0 k to c", "-273.15 °C"},
        {"2 h to min", "120 min"},
        {"10 KM TO MILES", "6.213712 mi"},
        {"1 mile to nmi", "0.868976 nmi"},
        {"1 stone to kg", "6.350293 kg"},
        {"1 gal to l", "3.785412 L"},
        {"1 cup to ml", "240 ml"},
        {"3 tsp to tbsp", "1 tbsp"},
        {"1 kcal to kj", "4.184 kJ"},
        {"1 acre to m2", "4046.856422 m²"},
        {"180 deg to rad", "3.141593 rad"},
        {"1500 mb to gb", "1.5 GB"},
        {"5 / kg to g", "5000 g"},
        {"10 m to / ft", std::nullopt},
    };
    expectCases(cases, false);
    expectCases(cases, true);
}

TEST(ConversionEngine, TextsThatAreNoConversion) {
    const std::initializer_list<Case> cases{
        {"5 kg to m", std::nullopt},     {"5 parsecs to m", std::nullopt}, {"to km", std::nullopt},
        {"10 km to", std::nullopt},      {"km to m", std::nullopt},        {"100 usd to eur", std::nullopt},
        {"- km to m", std::nullopt},     {"1.2.3 m to km", std::nullopt},  {"hello world", std::nullopt},
        {"5 kg to", std::nullopt},
    };
    expectCases(cases, false);
    // A query with a dangling separator does not fall back to an automatic target: "5 kg to" stays
    // refused although "5 kg" alone converts.
    expectCases(cases, true);
}

TEST(ConversionEngine, AutomaticTargets) {
    // Results are rounded to six decimals, and a unit may have no counterpart: minutes and degrees
    // give nothing.
    expectCases({
        {"14miles", "22.530816 km"},
        {"187c", "368.6 °F"},
        {"5 kg", "11.023113 lb"},
        {"1 l", "0.264172 gal"},
        {"100 km/h", "62.137119 mph"},
        {"10 knots", "18.52 km/h"},
        {"2 gb", "0.002 TB"},
        {"1 TB", "1000 GB"},
        {"1 ha", "2.471054 ac"},
        {"5 min", std::nullopt},
        {"90 deg", std::nullopt},
        {"10 kilometers per hour", std::nullopt},
        {"5 s", std::nullopt},
        {"14", std::nullopt},
    }, true);
    for (const char* bare : {"14miles", "187c", "5 kg", "1 l", "100 km/h", "10 knots", "2 gb"})
        EXPECT_EQ(display(bare, false), std::nullopt) << bare;
}

TEST(ConversionEngine, ResultCarriesValueAndTargetUnit) {
    const auto result = ConversionEngine::evaluate(QStringLiteral("1 ft to in"), false);
    ASSERT_TRUE(result);
    // The number stays unrounded here; the text beside it drops the empty decimals.
    EXPECT_DOUBLE_EQ(result->value, 12.0);
    EXPECT_EQ(result->formattedValue, QStringLiteral("12"));
    EXPECT_EQ(result->unitSymbol, QStringLiteral("in"));
    EXPECT_EQ(result->unitName, QStringLiteral("inches"));
}
