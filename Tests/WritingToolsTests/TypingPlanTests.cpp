#include "WritingTools/Rhythm.h"
#include "WritingTools/SplitMix64.h"
#include "WritingTools/TypingPlanGenerator.h"
#include "WritingTools/TypingPractice.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Op = TypingOperation::Kind;

// What the target field holds after the plan: insert appends, backspace removes the last character.
QStringList replay(const TypingPlan& plan) {
    QStringList field;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == Op::insert) field.append(op.text);
        else if (op.kind == Op::backspace && !field.isEmpty()) field.removeLast();
    }
    return field;
}

// Runs of backspaces (pauses between them do not end a run): one per corrected typo.
qint64 backspaceRuns(const TypingPlan& plan) {
    qint64 runs = 0;
    bool inRun = false;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == Op::backspace && !inRun) ++runs;
        if (op.kind != Op::pause) inRun = op.kind == Op::backspace;
    }
    return runs;
}

QStringList clusters(const QString& text) {
    QStringList list;
    for (const TypingCharacter& c : TypingCharacter::split(text)) list.append(c.text);
    return list;
}

TypingSimulatorConfig noTypos() {
    TypingSimulatorConfig c;
    c.typoRate = 0;
    return c;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The pause right before the last insert of a plan (the gap before the text's last character).
double lastGap(const TypingPlan& plan) {
    for (qsizetype i = plan.operations.size() - 1; i > 0; --i)
        if (plan.operations[i].kind == Op::insert)
            return plan.operations[i - 1].kind == Op::pause ? double(plan.operations[i - 1].milliseconds) : 0;
    return 0;
}

const QString mixedText = QString::fromUtf16(
    u"Grüße, Zoë \u2014 ¿qué? The quick brown fox; it's 10:30.\nTeh END! e\u0301t\u00E9 \U0001F44D\U0001F3FD ok\tdone  ");

} // namespace

TEST(SplitMix64, SeedsWithTheGammaAddedAndUsesThePublishedOutput) {
    SplitMix64 zero(0);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4ull); // standard seeding would give 0xE220A8397B1DCDAF first
    EXPECT_EQ(zero.next(), 0x06C45D188009454Full);
    SplitMix64 one(1);
    EXPECT_DOUBLE_EQ(one.uniform(), 0.7457817572627011);
    SplitMix64 max(~0ull); // the seed wraps
    EXPECT_EQ(max.next(), SplitMix64(~0ull).next());
    SplitMix64 draws(7);
    for (int i = 0; i < 1000; ++i) {
        const double u = draws.uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_TRUE(std::isfinite(draws.normal()));
        ASSERT_LT(draws.index(3), 3);
    }
}

TEST(Rhythm, PairFactorsFollowFingersHandsAndKeys) {
    const struct {
        const char16_t* previous;
        const char16_t* next;
        double factor;
    } cases[] = {
        {u"a", u"a", 1.2},  {u"a", u"q", 1.3},  {u"a", u"s", 1.05}, {u"a", u"j", 0.9},  {u"A", u"J", 0.9},
        {u"a", u" ", 1.15}, {u"a", u"1", 1.35}, {u"p", u";", 1.35}, {u"a", u"\u00E4", 1.3}, {u"\u00E4", u"!", 1.35},
        {u" ", u"a", 1.3},  {u"j", u"m", 1.3},  {u"t", u"b", 1.3},  {u"y", u"k", 1.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.previous).toStdString() + QString::fromUtf16(c.next).toStdString());
        EXPECT_DOUBLE_EQ(Rhythm::pairFactor(QString::fromUtf16(c.previous), QString::fromUtf16(c.next)), c.factor);
    }
}

TEST(Rhythm, DerivesItsTimingFromTheSettingsAndTheRecording) {
    const Rhythm plain{TypingSimulatorConfig()};
    EXPECT_DOUBLE_EQ(plain.keepGoingChance, 0.40119760479041916);
    EXPECT_DOUBLE_EQ(plain.sigma, 0.45);
    EXPECT_TRUE(plain.recordedPairs.isEmpty());
    EXPECT_DOUBLE_EQ(plain.backspaceMs, std::max(plain.baseMs * 0.6, 70.0));
    // The calibration: at 60 words a minute the base is 200 ms over the mean pair factor.
    TypingSimulatorConfig sixty;
    sixty.wordsPerMinute = 60;
    const double expected = 200 / (std::exp(0.45 * 0.45 / 2) * Rhythm::averagePairFactor());
    EXPECT_NEAR(Rhythm(sixty).baseMs, expected, 1e-9);
    TypingSimulatorConfig slow;
    slow.wordsPerMinute = 0; // acts as 5
    EXPECT_NEAR(Rhythm(slow).baseMs, expected * 12, 1e-9);

    // 49 pair samples: no recorded pairs, but the backspace pace and the correction habit count.
    TypingProfile profile;
    for (int i = 0; i < 49; ++i) profile.allDigraphs.add(150);
    for (int i = 0; i < 5; ++i) profile.digraphs["th"].add(100);
    for (double ms : {90.0, 100.0, 110.0}) profile.backspaceInterval.add(ms);
    profile.backspaces = 10;
    profile.corrections = 5;
    TypingSimulatorConfig recorded;
    recorded.recordedProfile = profile;
    const Rhythm short49(recorded);
    EXPECT_TRUE(short49.recordedPairs.isEmpty());
    EXPECT_DOUBLE_EQ(short49.backspaceMs, double(*profile.backspaceInterval.typicalMs(3)));
    EXPECT_DOUBLE_EQ(short49.keepGoingChance, 0.5);
    // The fiftieth sample brings the pairs with three samples or more; switched off, none of it counts.
    profile.allDigraphs.add(150);
    profile.digraphs["ab"].add(120);
    recorded.recordedProfile = profile;
    const Rhythm full(recorded);
    ASSERT_EQ(full.recordedPairs.size(), 1);
    EXPECT_NEAR(full.recordedPairs["th"].ratio, 100.0 / 150.0, 1e-9);
    EXPECT_DOUBLE_EQ(full.recordedPairs["th"].sigma, 0.1); // a spread of 0 is held to 0.1
    recorded.useRecordedRhythm = false;
    EXPECT_TRUE(Rhythm(recorded).recordedPairs.isEmpty());
    EXPECT_DOUBLE_EQ(Rhythm(recorded).keepGoingChance, 0.40119760479041916);
}

TEST(TypingPlanGenerator, EmptyAndOneLetterTexts) {
    const TypingPlan empty = TypingPlanGenerator::generate("", TypingSimulatorConfig(), 1);
    EXPECT_TRUE(empty.operations.isEmpty());
    EXPECT_EQ(empty.estimatedDurationMs, 0);
    EXPECT_EQ(empty.characterCount, 0);
    EXPECT_EQ(empty.typoCount, 0);
    const TypingPlan one = TypingPlanGenerator::generate("x", noTypos(), 1);
    EXPECT_EQ(one.operations, QList<TypingOperation>{TypingOperation::insert("x")});
    EXPECT_EQ(one.estimatedDurationMs, 0);
}

TEST(TypingPlanGenerator, EveryPlanTypesTheTextWithPausesThatAddUp) {
    const QString passages = TypingPractice::passages(TypingPractice::Language::english).join('\n').left(200);
    TypingSimulatorConfig typos;
    typos.typoRate = 0.15;
    int differing = 0;
    for (quint64 seed = 0; seed < 1000; ++seed) {
        for (const QString& text : {mixedText, passages}) {
            const TypingPlan plan = TypingPlanGenerator::generate(text, typos, seed);
            ASSERT_EQ(replay(plan), clusters(text)) << "seed " << seed;
            ASSERT_EQ(plan.characterCount, clusters(text).size());
            qint64 sum = 0;
            for (const TypingOperation& op : plan.operations) {
                if (op.kind == Op::pause) {
                    ASSERT_GE(op.milliseconds, 60);
                    sum += op.milliseconds;
                }
                if (op.kind == Op::insert) {
                    ASSERT_EQ(clusters(op.text).size(), 1);
                }
            }
            ASSERT_EQ(sum, plan.estimatedDurationMs);
            ASSERT_EQ(TypingPlanGenerator::generate(text, typos, seed), plan) << "same seed, same plan";
        }
        if (TypingPlanGenerator::generate(mixedText, typos, seed) != TypingPlanGenerator::generate(mixedText, typos, seed + 1))
            ++differing;
    }
    EXPECT_GE(differing, 990);
}

TEST(TypingPlanGenerator, TypoRatesAreBoundedAndTyposHitOnlyLetters) {
    TypingSimulatorConfig none = noTypos(), high, capped, nan;
    high.typoRate = 0.9;
    capped.typoRate = 0.2;
    nan.typoRate = std::nan("");
    qint64 typos = 0;
    for (quint64 seed = 0; seed < 1000; ++seed) {
        const TypingPlan clean = TypingPlanGenerator::generate(mixedText, none, seed);
        ASSERT_EQ(clean.typoCount, 0);
        ASSERT_FALSE(clean.operations.contains(TypingOperation::backspace()));
        const TypingPlan atCap = TypingPlanGenerator::generate(mixedText, capped, seed);
        ASSERT_EQ(TypingPlanGenerator::generate(mixedText, high, seed), atCap) << "0.9 acts as 0.2";
        ASSERT_EQ(TypingPlanGenerator::generate(mixedText, nan, seed), atCap) << "NaN acts as 0.2";
        typos += atCap.typoCount;
        ASSERT_EQ(atCap.typoCount, backspaceRuns(atCap));
        // Digits, punctuation and blanks are never mistyped.
        ASSERT_EQ(TypingPlanGenerator::generate("12, 34. 56; 78!\n90", capped, seed).typoCount, 0);
        // A letter outside a to z has no neighbours: only itself is ever typed, and a substitution draw is no typo.
        const TypingPlan umlauts = TypingPlanGenerator::generate(QString::fromUtf16(u"\u00E4\u00E4 \u00E4"), capped, seed);
        for (const TypingOperation& op : umlauts.operations)
            if (op.kind == Op::insert) {
                ASSERT_TRUE(op.text == QString::fromUtf16(u"\u00E4") || op.text == " ") << op.text.toStdString();
            }
        ASSERT_EQ(umlauts.typoCount, backspaceRuns(umlauts)) << "a substitution draw counts no typo";
    }
    EXPECT_GT(typos, 1000); // typos do happen at the cap
}

TEST(TypingPlanGenerator, BoundaryPausesHaveTheirMediansAndZeroGivesTheOrdinaryGap) {
    TypingSimulatorConfig c = noTypos();
    c.thinkingPauseChance = 0;
    const struct {
        const char* text;
        double expected;
    } boundaries[] = {{"a. b", 1000}, {"a! b", 1000}, {"a, b", 500}, {"a: b", 500}, {"a\nb", 1800}};
    for (const auto& b : boundaries) {
        SCOPED_TRACE(b.text);
        std::vector<double> gaps;
        for (quint64 seed = 0; seed < 2000; ++seed) gaps.push_back(lastGap(TypingPlanGenerator::generate(b.text, c, seed)));
        EXPECT_NEAR(median(gaps), b.expected, b.expected * 0.1);
    }
    // With the configured value 0 the word start gets the ordinary gap, as after a plain space.
    TypingSimulatorConfig zero = c;
    zero.sentencePauseMs = 0;
    std::vector<double> afterStop, afterSpace;
    for (quint64 seed = 0; seed < 2000; ++seed) {
        afterStop.push_back(lastGap(TypingPlanGenerator::generate("a. b", zero, seed)));
        afterSpace.push_back(lastGap(TypingPlanGenerator::generate("a b", zero, seed)));
    }
    EXPECT_NEAR(median(afterStop), median(afterSpace), median(afterSpace) * 0.1);
    EXPECT_LT(median(afterStop), 500);
}

TEST(TypingPlanGenerator, AChanceOrValueOfZeroDrawsNothing) {
    const QString words = "one two three four five six seven eight nine ten. eleven twelve";
    TypingSimulatorConfig zero = noTypos(), negative = noTypos(), tiny = noTypos();
    zero.thinkingPauseChance = 0;
    negative.thinkingPauseChance = -1;
    tiny.thinkingPauseChance = 1e-300; // drawn for, never taken
    int sameAsTiny = 0;
    for (quint64 seed = 0; seed < 50; ++seed) {
        const TypingPlan plan = TypingPlanGenerator::generate(words, zero, seed);
        EXPECT_EQ(TypingPlanGenerator::generate(words, negative, seed), plan);
        if (TypingPlanGenerator::generate(words, tiny, seed) == plan) ++sameAsTiny;
    }
    EXPECT_EQ(sameAsTiny, 0) << "a chance of 0 must not consume a draw";

    // Sentence and clause pauses of 0 draw nothing: the words after "." and "," take the ordinary gap with the same
    // draws as after "#" (same key effort, a thinking-pause candidate at chance 0), so both plans pause alike.
    TypingSimulatorConfig noBoundaries = zero;
    noBoundaries.sentencePauseMs = noBoundaries.clausePauseMs = 0;
    const auto pauses = [](const TypingPlan& plan) {
        QList<qint64> list;
        for (const TypingOperation& op : plan.operations)
            if (op.kind == Op::pause) list.append(op.milliseconds);
        return list;
    };
    for (quint64 seed = 0; seed < 50; ++seed)
        EXPECT_EQ(pauses(TypingPlanGenerator::generate("ten. eleven, twelve", noBoundaries, seed)),
                  pauses(TypingPlanGenerator::generate("ten# eleven# twelve", noBoundaries, seed)))
            << seed;
}

TEST(TypingPlanGenerator, TheMeanOrdinaryGapMeetsTheTargetSpeed) {
    const QString reference = TypingPractice::passages(TypingPractice::Language::english).join(' ');
    for (double wpm : {30.0, 52.0, 90.0}) {
        SCOPED_TRACE(wpm);
        TypingSimulatorConfig c = noTypos();
        c.wordsPerMinute = wpm;
        c.thinkingPauseChance = 0;
        c.clausePauseMs = c.sentencePauseMs = c.paragraphPauseMs = 0;
        double sum = 0;
        qint64 gaps = 0;
        for (quint64 seed = 0; seed < 20; ++seed) {
            const TypingPlan plan = TypingPlanGenerator::generate(reference, c, seed);
            sum += double(plan.estimatedDurationMs);
            gaps += plan.characterCount - 1;
        }
        EXPECT_NEAR(sum / double(gaps), 12000 / wpm, 12000 / wpm * 0.05);
    }
}

TEST(TypingPlanGenerator, OverflowingSettingsSaturateEveryPause) {
    const struct {
        double in;
        qint64 out;
    } pauses[] = {{std::nan(""), 60},     {-1e300, 60},      {0, 60},   {59.5, 60}, {60.5, 61}, {1234.4, 1234},
                  {1234.5, 1235},         {86'400'000.7, 86'400'000}, {9e18 * 3, 86'400'000},
                  {std::numeric_limits<double>::infinity(), 86'400'000}};
    for (const auto& p : pauses) EXPECT_EQ(TypingPlanGenerator::pauseMs(p.in), p.out) << p.in;

    TypingSimulatorConfig huge;
    huge.typoRate = 0.2;
    huge.correctionDelayMs = qint64(9e18);
    huge.sentencePauseMs = huge.paragraphPauseMs = huge.thinkingPauseMs = std::numeric_limits<qint64>::max();
    huge.thinkingPauseChance = 0.5;
    huge.wordsPerMinute = 1e-300;
    huge.rhythmVariation = std::nan("");
    for (quint64 seed = 0; seed < 200; ++seed) {
        const TypingPlan plan = TypingPlanGenerator::generate("Hello there. Some words\nand more", huge, seed);
        ASSERT_EQ(replay(plan), clusters("Hello there. Some words\nand more"));
        for (const TypingOperation& op : plan.operations)
            if (op.kind == Op::pause) {
                ASSERT_TRUE(op.milliseconds >= 60 && op.milliseconds <= 86'400'000) << op.milliseconds;
            }
    }
}
