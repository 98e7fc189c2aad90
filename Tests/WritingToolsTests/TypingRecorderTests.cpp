#include "WritingTools/TypingRecorder.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Press {
    RecordedKey key;
    double afterMs; // since the previous key
};

Press ch(const char* c, double afterMs) { return {RecordedKey::of(QString::fromUtf8(c)), afterMs}; }
Press backspace(double afterMs) { return {RecordedKey::backspace(), afterMs}; }
Press other(double afterMs) { return {RecordedKey::other(), afterMs}; }

TypingProfile record(const QList<Press>& presses) {
    TypingRecorder recorder;
    double t = 100; // seconds on the caller's clock
    for (const Press& p : presses) recorder.record(p.key, t += p.afterMs / 1000);
    return recorder.profile();
}

// One sample of `ms` and nothing else in it.
bool holdsOnly(const LogDurationStats& stats, double ms) {
    return stats.count() == 1 && std::abs(stats.medianMs() - ms) < 1e-6;
}

qint64 samples(const TypingProfile& p) {
    qint64 n = p.allDigraphs.count() + p.clausePause.count() + p.sentencePause.count() + p.paragraphPause.count() +
               p.hesitations.count() + p.correctionReaction.count() + p.backspaceInterval.count();
    for (const LogDurationStats& s : p.digraphs) n += s.count();
    return n;
}

} // namespace

TEST(TypingRecorder, ClassifiesEachGapByTheKeysAroundIt) {
    const struct {
        const char* name;
        QList<Press> presses;
        std::function<void(const TypingProfile&)> check;
    } cases[] = {
        {"the first key counts but is not timed", {ch("a", 0)}, [](const TypingProfile& p) {
             EXPECT_EQ(p.characters, 1);
             EXPECT_EQ(samples(p), 0);
         }},
        {"a pair after 150 ms", {ch("a", 0), ch("b", 150)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.digraphs.value("ab"), 150));
             EXPECT_TRUE(holdsOnly(p.allDigraphs, 150));
             EXPECT_EQ(samples(p), 2);
         }},
        {"2500 ms is too slow for a pair", {ch("a", 0), ch("b", 2500)}, [](const TypingProfile& p) { EXPECT_EQ(samples(p), 0); }},
        {"6000 ms is not measured at all", {ch("a", 0), ch("b", 6000)}, [](const TypingProfile& p) {
             EXPECT_EQ(samples(p), 0);
             EXPECT_EQ(p.characters, 2);
         }},
        {"a sentence pause", {ch("x", 0), ch(".", 100), ch(" ", 100), ch("T", 900)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.sentencePause, 900));
             EXPECT_EQ(p.wordBoundaries, 1);
             EXPECT_FALSE(p.digraphs.contains(" t")) << "the boundary takes the place of the pair";
         }},
        {"a clause pause", {ch("x", 0), ch(",", 100), ch(" ", 100), ch("t", 700)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.clausePause, 700));
             EXPECT_EQ(p.wordBoundaries, 1);
         }},
        {"a hesitation between words", {ch("x", 0), ch(" ", 100), ch("t", 2500)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.hesitations, 2500));
             EXPECT_EQ(p.wordBoundaries, 1);
         }},
        {"a quick word start is the pair \" x\"", {ch("o", 0), ch(" ", 100), ch("x", 300)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.digraphs.value(" x"), 300));
             EXPECT_TRUE(p.hesitations.isEmpty());
             EXPECT_EQ(p.wordBoundaries, 1);
         }},
        {"a paragraph pause", {ch("x", 0), ch("\n", 100), ch("N", 1800)}, [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.paragraphPause, 1800));
         }},
        {"two line feeds add nothing", {ch("\n", 0), ch("\n", 300)}, [](const TypingProfile& p) { EXPECT_EQ(samples(p), 0); }},
        {"a correction", {ch("a", 0), backspace(400), backspace(120)}, [](const TypingProfile& p) {
             EXPECT_EQ(p.backspaces, 2);
             EXPECT_EQ(p.corrections, 1);
             EXPECT_TRUE(holdsOnly(p.correctionReaction, 400));
             EXPECT_TRUE(holdsOnly(p.backspaceInterval, 120));
         }},
        {"a backspace takes the character back", {ch(".", 0), ch("x", 100), backspace(300), ch(" ", 200), ch("T", 900)},
         [](const TypingProfile& p) {
             EXPECT_TRUE(holdsOnly(p.sentencePause, 900)) << "the full stop stands before the space again";
             EXPECT_EQ(p.allDigraphs.count(), 1) << "only \".x\": the key after a backspace is not timed";
         }},
        {"another key breaks the chain", {ch("a", 0), other(100), ch("b", 100)}, [](const TypingProfile& p) {
             EXPECT_EQ(p.characters, 2);
             EXPECT_EQ(samples(p), 0);
         }},
        {"an upper-case second key is never a pair", {ch("a", 0), ch("B", 150), ch("c", 150)}, [](const TypingProfile& p) {
             EXPECT_EQ(p.characters, 3);
             EXPECT_FALSE(p.digraphs.contains("aB"));
             EXPECT_TRUE(holdsOnly(p.digraphs.value("bc"), 150)) << "the first key of a pair is lower-cased";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(record(c.presses));
    }
}
