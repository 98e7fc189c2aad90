#include "CommandPalette/FileSearch/EntryStore.h"
#include "CommandPalette/FileSearch/ScoreCeiling.h"
#include "CommandPalette/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// What the index's bit table tells of `name` for `token`, and the ceiling that follows from it.
int ceilingFor(const std::string& token, const std::string& name) {
    const std::uint32_t starts = EntryText::wordStartMask(name);
    const std::uint64_t pairs = EntryText::pairMask(name);
    bool allPairs = true;
    for (std::size_t k = 0; k + 1 < token.size(); ++k)
        allPairs = allPairs && ((pairs >> EntryText::pairBucket(static_cast<unsigned char>(token[k]), static_cast<unsigned char>(token[k + 1]))) & 1);
    int otherStarts = 0;
    for (std::size_t k = 1; k < token.size(); ++k) otherStarts += (starts & EntryText::characterBit(static_cast<unsigned char>(token[k]))) != 0;
    const bool firstStarts = starts & EntryText::characterBit(static_cast<unsigned char>(token[0]));
    return ScoreCeiling(token).at(firstStarts, allPairs, otherStarts);
}

std::optional<int> matcherScore(const std::string& token, const std::string& name) {
    return FuzzyMatcher::scoreLowercasedAscii(FuzzyMatcher::PreparedQuery(QString::fromStdString(token)), name);
}

TEST(ScoreCeiling, NoNameScoresAboveItsCeiling) {
    // Few letters, so that runs, repeats, word starts and separators are common; names past 64 and 80 characters
    // too. Each kind of match is checked close to its ceiling: the best score seen per kind must come near it.
    const std::string alphabet = "abcab cab-_.01xy";
    std::mt19937 rng(77);
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t k = 0; k < length; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    int matched = 0, tight = 0;
    for (int round = 0; round < 300000; ++round) {
        const std::string name = pick(1 + rng() % (round % 10 == 0 ? 120 : 40));
        std::string token = rng() % 2 && name.size() > 2 ? name.substr(rng() % name.size(), 2 + rng() % 7) : pick(2 + rng() % 7);
        std::erase(token, ' ');
        if (token.size() < 2) continue;
        const auto score = matcherScore(token, name);
        if (!score) continue;
        ++matched;
        const int ceiling = ceilingFor(token, name);
        ASSERT_LE(*score, ceiling) << '"' << token << "\" / \"" << name << '"';
        if (ceiling - *score <= 12) ++tight;
    }
    EXPECT_GT(matched, 10000);
    EXPECT_GT(tight, matched / 50) << "a ceiling far above every score passes nothing over";
}

TEST(ScoreCeiling, CraftedNames) {
    struct Case {
        std::string token;
        std::string name;
    };
    // Each kind at its best place: whole word at the start and far in, a run inside a word, scattered from the
    // start and later, with word starts after separators.
    const Case cases[] = {
        {"ab", "ab"},           {"ab", std::string(40, 'x') + " ab"}, {"abc", "abc"},       {"abc", "xabc"},
        {"ab", "xab"},          {"abc", "a-b-c"},                     {"abc", "x a_b.c"},   {"abcd", "a-b-c-d"},
        {"abcd", "abxcd"},      {"rep", "re port"},                   {"ab", "a b"},        {"aaa", "a-a-a"},
    };
    for (const Case& c : cases) {
        const auto score = matcherScore(c.token, c.name);
        ASSERT_TRUE(score) << c.token << " / " << c.name;
        EXPECT_LE(*score, ceilingFor(c.token, c.name)) << c.token << " / " << c.name;
    }
    // startsNeeded is the inverse of at.
    const ScoreCeiling ceiling("report");
    for (bool first : {false, true}) {
        for (bool pairs : {false, true}) {
            for (int score : {0, 50, 100, 150, 200, 300, 1000}) {
                const int need = ceiling.startsNeeded(first, pairs, score);
                if (need < ceiling.length()) {
                    EXPECT_GE(ceiling.at(first, pairs, need), score);
                }
                if (need > 0) {
                    EXPECT_LT(ceiling.at(first, pairs, need - 1), score);
                }
            }
        }
    }
}

} // namespace
