/*
 * Pins the text forms the timer accepts and produces, using tables of inputs for static functions
 * of TimerModule. The parser for typed durations, the looser test for timer-like queries and the
 * strict parser for start requests read the same text differently, so each has its own accepted
 * and refused inputs.
 */
#include "CommandPalette/Tools/TimerModule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The loop dereferences seconds, so each row must give a value.
struct Case {
    const char* text;
    std::optional<qint64> seconds;
    const char* label = "";
};

} // namespace

TEST(TimerDuration, ParsesEveryForm) {
    // A bare number means minutes, so "5" is 300 seconds, while "1:30" is minutes and seconds, 90
    // in all. Between colons, empty or non-numeric parts are skipped: "5::30" gives 330. Labels
    // drop the seconds from one hour up, so 5415 reads "1 hour 30 minutes".
    const Case cases[] = {
        {"5", 300, "5 minutes"},
        {"+5", 300, "5 minutes"},
        {"90", 5400, "1 hour 30 minutes"},
        {"1:30", 90, "1 minute 30 seconds"},
        {"1:00:30", 3630, "1 hour"},
        {"1:x:30", 90, "1 minute 30 seconds"},
        {"5::30", 330, "5 minutes 30 seconds"},
        {"1h30m", 5400, "1 hour 30 minutes"},
        {"1H 30M", 5400, "1 hour 30 minutes"},
        {"  25 minutes  ", 1500, "25 minutes"},
        {"1h 30m 15s", 5415, "1 hour 30 minutes"},
        {"2 hrs", 7200, "2 hours"},
        {"1 hour 5 minutes", 3900, "1 hour 5 minutes"},
        {"10 mins", 600, "10 minutes"},
        {"90s", 90, "1 minute 30 seconds"},
        {"45 secs", 45, "45 seconds"},
        {"61 min", 3660, "1 hour 1 minute"},
        {"1s", 1, "1 second"},
    };
    for (const Case& c : cases) {
        const auto parsed = TimerModule::parseDuration(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->seconds, *c.seconds) << c.text;
        EXPECT_EQ(parsed->label, QString::fromUtf8(c.label)) << c.text;
    }
}

TEST(TimerDuration, RejectsNonDurations) {
    // Units must run from large to small, and a total of zero is refused. The long numbers test
    // overflow, also after multiplying: 2562047788015216 hours are 9223372036854777600 seconds,
    // just over the 64-bit limit of 9223372036854775807.
    for (const char* text : {"-5", "0", "", "   ", "1: 30", "5:", "1:2:3:4", "30m 1h", "1.5h", "0m", "0:0", "-1:30",
                             "abc", "timer", "5mx", "1000000000000000000", "99999999999999999999",
                             "99999999999999999999h 5m", "5m 99999999999999999999s", "99999999999999999999:30",
                             "9223372036854775807h", "2562047788015216h", "1:9223372036854775807"})
        EXPECT_EQ(TimerModule::parseDuration(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(TimerDuration, ClockTexts) {
    // Fractions are cut, not rounded: 299.99 gives "4:59". Hours do not wrap at a day: 90189 is 25
    // hours, 3 minutes and 9 seconds.
    const std::pair<double, const char*> intervals[] = {
        {59.9, "0:59"}, {3600, "1:00:00"}, {0, "0:00"}, {5, "0:05"}, {299.99, "4:59"}, {3599, "59:59"}, {90189, "25:03:09"},
    };
    for (const auto& [seconds, text] : intervals) EXPECT_EQ(TimerModule::formatInterval(seconds), QLatin1String(text)) << seconds;
    EXPECT_EQ((ParsedDuration{300, QStringLiteral("5 minutes")}.formattedDuration()), QStringLiteral("5:00"));
    EXPECT_EQ(TimerModule::formatNatural(7200), QStringLiteral("2 hours"));
    EXPECT_EQ(TimerModule::formatNatural(3661), QStringLiteral("1 hour 1 minute"));
}

TEST(TimerDuration, TimerLikeQueries) {
    // Wider than the parser: "5mx" and "1:2:3:4" count as timer-like although parseDuration
    // refuses them.
    for (const char* text : {"Timer 5", "stopwatch", "SW", "10m", "1:30", "5 min", "999", "1", "timer", "5mx", "1:2:3:4",
                             "+5", "2 hours"})
        EXPECT_TRUE(TimerModule::isTimerLikeQuery(QString::fromUtf8(text))) << text;
    // Bare numbers count from 1 to 999 only, and "sw" must stand as a whole word.
    for (const char* text : {"1000", "abc", "", "0", "-5", "sw2", "swim", "1.5", "99999999999999999999"})
        EXPECT_FALSE(TimerModule::isTimerLikeQuery(QString::fromUtf8(text))) << text;
}

TEST(TimerDuration, StartRequestsTakeDigitsOnlyAndRefuseNegativeCounts) {
    using Request = TimerStartRequest;
    EXPECT_EQ(TimerModule::startRequest("90"), (Request{90, "90s"}));
    // The first dot ends the count, so later dots belong to the name. Without a name the count and
    // "s" serve as one.
    EXPECT_EQ(TimerModule::startRequest("300.Tea.time"), (Request{300, "Tea.time"}));
    // The count is in seconds here, whereas parseDuration takes "+5" as five minutes.
    EXPECT_EQ(TimerModule::startRequest("+5"), (Request{5, "5s"}));
    EXPECT_EQ(TimerModule::startRequest("10800000000000000.Long"), (Request{10'800'000'000'000'000, "Long"})); // 64-bit counts
    // The longest number is one above the largest signed 64-bit value.
    for (const char* refused : {"", "abc", "-5", "-5.Tea", "5s", " 5", "+", "9223372036854775808", "1e3"})
        EXPECT_FALSE(TimerModule::startRequest(refused).has_value()) << refused;
}
