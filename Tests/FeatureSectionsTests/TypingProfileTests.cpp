/*
 * Checks a statistic that keeps time intervals on a logarithmic scale, and the typing profile
 * built from many of them. LogDurationStats carries a count, the mean of the logarithms and m2,
 * the sum of squared deviations, and updates them by single samples or by merging another
 * statistic; the tests hold both ways against the direct formulas. TypingProfile combines such
 * statistics for digraphs and pauses with plain counters and derives speed and error rates, which
 * stay empty while there is too little data. The tests read m2 from the JSON form.
 */
#include "HaldenCore/Sections/TypingProfile.h"

#include "SectionTesting.h"

#include <cmath>
#include <limits>

namespace {

LogDurationStats statsOf(std::initializer_list<double> ms) {
    LogDurationStats s;
    for (double m : ms) s.add(m);
    return s;
}

// Identical samples have practically no spread, so the log-normal mean equals the interval and the
// expected speed can be worked out by hand.
LogDurationStats repeated(double ms, int times) {
    LogDurationStats s;
    for (int i = 0; i < times; ++i) s.add(ms);
    return s;
}

double m2Of(const LogDurationStats& s) { return objectOf(s.toJson()).value("m2").toDouble(); }

// Reaches states that adding samples cannot produce, such as a negative count or an enormous mean.
LogDurationStats statsFromJson(const char* json) { return decodeOk<LogDurationStats>(json); }

TEST(LogDurationStats, NonPositiveAndNaNIntervalsCountAsOneMillisecond) {
    // Intervals below 1 are raised to 1, whose logarithm is 0. Otherwise log(0) would be minus
    // infinity and log(-5) NaN, and either would spoil the running mean for good. NaN needs care
    // because ordered comparisons with it are false.
    for (double ms : {0.0, -5.0, 0.5, std::numeric_limits<double>::quiet_NaN()}) {
        LogDurationStats s;
        s.add(ms);
        EXPECT_EQ(s.count(), 1) << ms;
        EXPECT_EQ(s.meanLog(), 0.0) << ms;
        EXPECT_EQ(m2Of(s), 0.0) << ms;
    }
}

TEST(LogDurationStats, OneSample) {
    const LogDurationStats s = statsOf({100});
    EXPECT_EQ(s.count(), 1);
    EXPECT_DOUBLE_EQ(s.meanLog(), std::log(100.0));
    EXPECT_EQ(m2Of(s), 0.0);
    // Sigma divides by the count minus one, so a single sample has to give 0 by rule instead of 0
    // / 0.
    EXPECT_EQ(s.sigma(), 0.0);
    // The argument is the least number of samples required. The result is rounded to whole
    // milliseconds and can be compared exactly, unlike the median, which goes through log and exp.
    EXPECT_EQ(s.typicalMs(1), 100);
    EXPECT_NEAR(s.medianMs(), 100.0, 1e-9);
}

TEST(LogDurationStats, WelfordMatchesTheDirectFormulas) {
    const std::vector<double> samples{120, 80, 240, 95, 1000, 33.3, 150};
    LogDurationStats s;
    double sum = 0;
    for (double m : samples) {
        s.add(m);
        sum += std::log(m);
    }
    // The mean is finished before the squares are summed, so this check shares no step with the
    // running update. For seven samples sigma divides by 6.
    const double mean = sum / double(samples.size());
    double squares = 0;
    for (double m : samples) squares += (std::log(m) - mean) * (std::log(m) - mean);
    EXPECT_NEAR(s.meanLog(), mean, 1e-12);
    EXPECT_NEAR(m2Of(s), squares, 1e-12);
    EXPECT_NEAR(s.sigma(), std::sqrt(squares / double(samples.size() - 1)), 1e-12);
    EXPECT_NEAR(s.medianMs(), std::exp(mean), 1e-9);
}

TEST(LogDurationStats, MergingEqualsAddingEverySample) {
    const LogDurationStats a = statsOf({120, 80, 240, 95});
    const LogDurationStats b = statsOf({1000, 33.3, 150, 400, 7});
    LogDurationStats merged = a;
    // Adding the two m2 values is not enough when the means differ; the distance between them
    // contributes as well. Groups of four and five samples with different means would show a
    // missing term.
    merged.merge(b);
    const LogDurationStats all = statsOf({120, 80, 240, 95, 1000, 33.3, 150, 400, 7});
    EXPECT_EQ(merged.count(), 9);
    EXPECT_NEAR(merged.meanLog(), all.meanLog(), 1e-12);
    EXPECT_NEAR(m2Of(merged), m2Of(all), 1e-12);
}

TEST(LogDurationStats, MergingWithEmptyValues) {
    const LogDurationStats a = statsOf({120, 80});
    LogDurationStats x = a;
    // The comparison is exact, so an empty argument must leave all three fields untouched. A count
    // of zero or less makes a value empty, whatever its mean and m2 say.
    x.merge(LogDurationStats{});
    EXPECT_EQ(x, a);
    x.merge(statsFromJson(R"({"count":-3,"meanLog":9,"m2":9})")); // counts as empty
    EXPECT_EQ(x, a);

    LogDurationStats empty;
    empty.merge(a);
    EXPECT_EQ(empty, a);
    // An empty receiver takes over the other value whole and drops its own leftover mean 7 and m2
    // 2.
    LogDurationStats negative = statsFromJson(R"({"count":0,"meanLog":7,"m2":2})");
    negative.merge(a);
    EXPECT_EQ(negative, a);
}

TEST(LogDurationStats, EqualMeansAddTheirSquares) {
    LogDurationStats a = statsFromJson(R"({"count":10,"meanLog":5.0,"m2":1.5})");
    const LogDurationStats b = statsFromJson(R"({"count":10,"meanLog":5.0,"m2":2.25})");
    // With equal means the distance term vanishes and m2 is 1.5 + 2.25 = 3.75. These numbers are
    // exact in binary, so no tolerance is needed.
    a.merge(b);
    EXPECT_EQ(a.count(), 20);
    EXPECT_EQ(a.meanLog(), 5.0);
    EXPECT_EQ(m2Of(a), 3.75);
}

TEST(LogDurationStats, TypicalValue) {
    const LogDurationStats s = statsOf({99.6});
    EXPECT_EQ(s.typicalMs(1), 100);
    EXPECT_EQ(s.typicalMs(2), std::nullopt);
    // The mean logarithm of an empty statistic is 0 and exp(0) is 1, which is the answer when no
    // samples are demanded.
    EXPECT_EQ(LogDurationStats{}.typicalMs(0), 1);
    EXPECT_EQ(LogDurationStats{}.typicalMs(1), std::nullopt);
    EXPECT_EQ(LogDurationStats{}.medianMs(), 1.0);
    EXPECT_EQ(statsOf({2.5}).typicalMs(1), 3); // halves away from zero
    // exp(43) is about 4.7e18 and fits into qint64, which ends near 9.2e18; exp(44) is about
    // 1.3e19 and does not. Converting a double that is out of range is undefined behaviour, so the
    // result must be nullopt. 1e308 overflows to infinity and ends the same way.
    EXPECT_EQ(statsFromJson(R"({"count":1,"meanLog":43,"m2":0})").typicalMs(1), qint64(std::round(std::exp(43.0))));
    EXPECT_EQ(statsFromJson(R"({"count":1,"meanLog":44,"m2":0})").typicalMs(1), std::nullopt);
    EXPECT_EQ(statsFromJson(R"({"count":1,"meanLog":1e308,"m2":0})").typicalMs(1), std::nullopt);
}

TypingProfile profileWithPooled(double ms, int count) {
    TypingProfile p;
    p.allDigraphs = repeated(ms, count);
    return p;
}

TEST(TypingProfile, DerivedValuesNeedEnoughSamples) {
    const TypingProfile empty;
    EXPECT_EQ(empty.wordsPerMinute(), std::nullopt);
    EXPECT_EQ(empty.typoRate(), std::nullopt);
    EXPECT_EQ(empty.averageCorrectionLength(), std::nullopt);

    // Fifty pooled intervals are the least for a speed. At 240 ms per character and five
    // characters per word, 60000 / (240 * 5) gives 50 words per minute.
    ASSERT_TRUE(profileWithPooled(240, 50).wordsPerMinute());
    EXPECT_NEAR(*profileWithPooled(240, 50).wordsPerMinute(), 50.0, 1e-9);
    EXPECT_EQ(profileWithPooled(240, 49).wordsPerMinute(), std::nullopt);

    // The log-normal mean, not the median, sets the speed.
    TypingProfile spread;
    // Equal numbers of 100 and 400 have the median 200, the root of 100 * 400, which alone would
    // give 60 words per minute. The log-normal mean is larger by exp(sigma² / 2), so the speed is
    // lower.
    for (int i = 0; i < 25; ++i) {
        spread.allDigraphs.add(100);
        spread.allDigraphs.add(400);
    }
    const double sigma = spread.allDigraphs.sigma();
    EXPECT_NEAR(*spread.wordsPerMinute(), 12000.0 / (200.0 * std::exp(sigma * sigma / 2)), 1e-9);

    TypingProfile typing;
    // 99 characters are too few for a rate; with 200 it is 6 / 200 = 0.03.
    typing.characters = 99;
    typing.corrections = 6;
    EXPECT_EQ(typing.typoRate(), std::nullopt);
    typing.characters = 200;
    EXPECT_DOUBLE_EQ(*typing.typoRate(), 0.03);

    // 15 backspaces over 6 corrections give 2.5. Without corrections there is no average, which
    // also avoids the division by zero.
    typing.backspaces = 15;
    EXPECT_DOUBLE_EQ(*typing.averageCorrectionLength(), 2.5);
    typing.corrections = 0;
    EXPECT_EQ(typing.averageCorrectionLength(), std::nullopt);
}

// Fills all twelve fields, so one lost in writing or reading breaks the round trip. allDigraphs
// pools the same four intervals that the two digraph entries hold.
TypingProfile sampleProfile() {
    TypingProfile p;
    p.digraphs["th"] = statsOf({110, 95, 130});
    p.digraphs["e "] = statsOf({180});
    p.allDigraphs = statsOf({110, 95, 130, 180});
    p.clausePause = statsOf({420, 380});
    p.sentencePause = statsOf({900});
    p.paragraphPause = statsOf({1500, 2100});
    p.hesitations = statsOf({2500});
    p.correctionReaction = statsOf({300, 350});
    p.backspaceInterval = statsOf({90, 85, 100});
    p.characters = 120;
    p.backspaces = 9;
    p.corrections = 4;
    p.wordBoundaries = 20;
    return p;
}

TEST(TypingProfile, MergeAccumulatesRecordings) {
    TypingProfile a = sampleProfile();
    TypingProfile b;
    b.digraphs["th"] = statsOf({100});
    b.digraphs["qu"] = statsOf({140, 150});
    b.allDigraphs = statsOf({100, 140, 150});
    b.characters = 30;
    b.wordBoundaries = 5;
    // "th" is in both profiles and gets combined, "qu" is just in b, and "e " is just in a and
    // must stay. The pauses of b are empty and leave those of a unchanged.
    a.merge(b);

    EXPECT_EQ(a.digraphs.size(), 3);
    EXPECT_EQ(a.digraphs["qu"], statsOf({140, 150})); // copied over
    EXPECT_EQ(a.digraphs["th"].count(), 4);
    EXPECT_NEAR(a.digraphs["th"].meanLog(), statsOf({110, 95, 130, 100}).meanLog(), 1e-12);
    EXPECT_EQ(a.digraphs["e "], statsOf({180}));
    EXPECT_EQ(a.allDigraphs.count(), 7);
    EXPECT_NEAR(m2Of(a.allDigraphs), m2Of(statsOf({110, 95, 130, 180, 100, 140, 150})), 1e-12);
    EXPECT_EQ(a.clausePause, sampleProfile().clausePause);
    EXPECT_EQ(a.characters, 150);
    EXPECT_EQ(a.backspaces, 9);
    EXPECT_EQ(a.wordBoundaries, 25);
}

TEST(TypingProfile, MergingIntoItselfDoublesTheCounts) {
    const TypingProfile original = sampleProfile();
    TypingProfile p = original;
    // Source and target are one object here, so merge must not read a field again after changing
    // it. Equal means leave the mean as it is, and m2 doubles.
    p.merge(p);
    EXPECT_EQ(p.characters, 240);
    EXPECT_EQ(p.backspaces, 18);
    EXPECT_EQ(p.corrections, 8);
    EXPECT_EQ(p.wordBoundaries, 40);
    EXPECT_EQ(p.digraphs["th"].count(), 6);
    EXPECT_EQ(p.digraphs["th"].meanLog(), original.digraphs["th"].meanLog());
    EXPECT_EQ(p.allDigraphs.count(), 8);
    EXPECT_EQ(p.allDigraphs.meanLog(), original.allDigraphs.meanLog());
    EXPECT_NEAR(m2Of(p.allDigraphs), 2 * m2Of(original.allDigraphs), 1e-12);
    EXPECT_EQ(p.sentencePause.count(), 2);
}

TEST(TypingProfile, SurvivesTheFile) {
    EXPECT_EQ(throughFile(TypingProfile{}), TypingProfile{});
    EXPECT_EQ(throughFile(sampleProfile()), sampleProfile());
    EXPECT_EQ(sortedKeys(TypingProfile{}.toJson()).size(), 12);
    EXPECT_EQ(sortedKeys(LogDurationStats{}.toJson()), (QStringList{"count", "m2", "meanLog"}));
}

TEST(TypingProfile, StrictDecoding) {
    QJsonObject full = objectOf(sampleProfile().toJson());
    EXPECT_EQ(decodeOk<TypingProfile>(Json::compact(full)), sampleProfile());

    // Each key is first removed and then set to null, and both must fail. Unlike the search
    // section, a profile has no defaults to fall back on when it is read.
    for (const QString& key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        EXPECT_TRUE(decodeFails<TypingProfile>(Json::compact(missing))) << qPrintable(key);
        missing.insert(key, QJsonValue::Null);
        EXPECT_TRUE(decodeFails<TypingProfile>(Json::compact(missing))) << qPrintable(key);
    }

    QJsonObject textCount = full;
    textCount.insert("allDigraphs", QJsonObject{{"count", "4"}, {"meanLog", 1.0}, {"m2", 0.0}});
    EXPECT_TRUE(decodeFails<TypingProfile>(Json::compact(textCount)));
    QJsonObject badDigraph = full;
    // The entry for "ab" lacks m2, so the strictness has to reach inside the digraph map.
    badDigraph.insert("digraphs", QJsonObject{{"ab", QJsonObject{{"count", 1}, {"meanLog", 1.0}}}});
    EXPECT_TRUE(decodeFails<TypingProfile>(Json::compact(badDigraph)));
    QJsonObject fractionalCounter = full;
    fractionalCounter.insert("characters", 1.5);
    EXPECT_TRUE(decodeFails<TypingProfile>(Json::compact(fractionalCounter)));
    // An unknown key is ignored even though missing ones are errors.
    QJsonObject extra = full;
    extra.insert("future", 1);
    EXPECT_EQ(decodeOk<TypingProfile>(Json::compact(extra)), sampleProfile());
}

} // namespace
