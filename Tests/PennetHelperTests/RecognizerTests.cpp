/*
 * Tests the parts of speech recognition that need no audio or model. They cover grouping timed
 * words into segments, the time-out of a pass and its message, and the filtering of raw decoder
 * tokens down to spoken words.
 */
#include "pennet-helper/Recognizer.h"

#include <gtest/gtest.h>

using namespace pennet;

namespace {

// The gap runs from the end of one word to the start of the next: 1700 - 900 = 800 splits, while
// 1699 - 900 = 799 does not.
TEST(HelperRecognizerSplit, AGapOf800MsBeginsASegment) {
    struct Case {
        const char* label;
        QList<HeardWord> heard;
        qint64 offset;
        QList<TranscriptItem> segments;
    };
    const Case cases[] = {
        {"gap of exactly 800",
         {{0, 400, "Hello"}, {450, 900, "world"}, {1700, 2000, "Next"}},
         0,
         {{0, 900, "Hello world"}, {1700, 2000, "Next"}}},
        {"gap of 799", {{0, 400, "Hello"}, {450, 900, "world"}, {1699, 2000, "Next"}}, 0, {{0, 2000, "Hello world Next"}}},
        {"blank words are neither words nor gaps",
         {{0, 400, "Hello"}, {500, 600, " \n"}, {1000, 1100, "there"}},
         0,
         {{0, 1100, "Hello there"}}},
        {"offset", {{1500, 1750, "word"}}, 21000, {{22500, 22750, "word"}}},
        {"nothing heard", {}, 5000, {}},
    };
    for (const Case& c : cases) {
        const PassResult r = Recognizer::split(c.heard, c.offset);
        EXPECT_EQ(r.segments, c.segments) << c.label;
        QList<TranscriptItem> words;
        // Words are expected one by one whatever the segments are: trimmed, moved by the offset,
        // and with blank ones left out.
        for (const HeardWord& w : c.heard)
            if (!w.text.trimmed().isEmpty()) words.append({w.t0 + c.offset, w.t1 + c.offset, w.text.trimmed()});
        EXPECT_EQ(r.words, words) << c.label;
    }
}

TEST(HelperRecognizerTimeOut, NamesWholeSecondsAndGrowsWithLongChunks) {
    EXPECT_EQ(Recognizer::timeoutMessage(120), "Speech recognition took longer than 120 s");
    // The fraction is cut off, not rounded.
    EXPECT_EQ(Recognizer::timeoutMessage(2.9), "Speech recognition took longer than 2 s");
    EXPECT_EQ(Recognizer::passTimeoutSeconds(10'000), 120.0);
    EXPECT_EQ(Recognizer::passTimeoutSeconds(40'000), 120.0);
    // The limit is three times the audio's length but at least 120 s: 100 s of audio gives 300,
    // and 40 s is where the two meet.
    EXPECT_EQ(Recognizer::passTimeoutSeconds(100'000), 300.0);
    EXPECT_EQ(Recognizer::passTimeoutSeconds(100'500), 301.5);
}

TEST(HelperSpokenWords, DropFillersAndPronunciationMarks) {
    const struct {
        const char* decoder;
        std::optional<QString> word;
    } cases[] = {
        {"<s>", std::nullopt},     {"</s>", std::nullopt}, {"<sil>", std::nullopt}, {"[NOISE]", std::nullopt},
        {"++UH++", std::nullopt},  {"and(2)", "and"},      {"meters", "meters"},    {"don't", "don't"},
        {nullptr, std::nullopt},
    };
    // The null entry checks that a missing decoder word is accepted; the label must guard against
    // it too, since streaming a null string is not allowed.
    for (const auto& c : cases) EXPECT_EQ(spokenWord(c.decoder), c.word) << (c.decoder ? c.decoder : "null");
}

} // namespace
