#include "CommandPalette/FileSearch/ShortNameScorer.h"
#include "CommandPalette/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The scorer reads names in 16-byte steps: each name sits at the start of a buffer with room behind it, filled
// with bytes that must not count.
std::optional<int> shortScore(const std::string& query, const std::string& name) {
    std::string buffer = name + std::string(ShortNameScorer::readableBytes, 'e');
    return ShortNameScorer::score(query, std::string_view(buffer.data(), name.size()));
}

std::optional<int> matcherScore(const std::string& query, const std::string& name) {
    return FuzzyMatcher::scoreLowercasedAscii(FuzzyMatcher::PreparedQuery(QString::fromStdString(query)), name);
}

TEST(ShortNameScorer, GivesTheMatchersScoreOnCraftedNames) {
    struct Case {
        std::string query;
        std::string name;
    };
    const Case cases[] = {
        {"rep", "report"},             // word prefix at the start
        {"report", "report"},          // whole name
        {"port", "re port"},           // whole word later
        {"port", "report port"},       // a run inside a word before the whole word
        {"por", "report"},             // inside a word
        {"rpt", "report"},             // scattered
        {"rpt", "r-p_t"},              // scattered over separators
        {"abc", "xa.b c"},             // separators before two of them
        {"ab", "a_b"},
        {"a", "a"},
        {"a", "ba"},
        {"a", "b a"},
        {"a", "bab"},
        {"a", "x-a-y"},
        {"z", "abc"},
        {"abcd", "a1b2c3d4"},          // four scattered, no word start: refused by density
        {"abcde", "axxxxxxxxxxxxxbcde"}, // first far away
        {"abcde", "xxxxxxxxxxxxxxa b c d e"},
        {"rt", "report"},
        {"tr", "report"},              // letters present, not in order
        {"report", "repo"},            // longer than the name
        {"aaa", "aaaa"},
        {"aa", "a a a"},
        {"2024", "photo 2024"},
        {"x ray", "x ray"},            // a query with its space
        {"draft", std::string(64 - 5, 'q') + "draft"}, // the longest name
        {"q", std::string(64, 'q')},
        {"qa", std::string(63, 'q') + "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortScore(c.query, c.name), matcherScore(c.query, c.name)) << c.query << " / " << c.name;
}

TEST(ShortNameScorer, GivesTheMatchersScoreOnRandomNames) {
    // Few letters, so that runs, repeats and word starts are common; separators and other punctuation between.
    const std::string alphabet = "abcab cab-_.01xyZ";
    std::mt19937 rng(1234);
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t k = 0; k < length; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    int compared = 0, matched = 0;
    for (int round = 0; round < 200000; ++round) {
        const std::string name = pick(rng() % 65);
        std::string query;
        if (rng() % 2 && name.size() > 2) { // often a piece of the name, possibly with a change
            const std::size_t from = rng() % name.size();
            query = name.substr(from, 1 + rng() % 8);
            if (rng() % 3 == 0) query[rng() % query.size()] = alphabet[rng() % 5];
        } else {
            query = pick(1 + rng() % 8);
        }
        for (char& ch : query) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        while (!query.empty() && query.front() == ' ') query.erase(0, 1);
        while (!query.empty() && query.back() == ' ') query.pop_back();
        if (query.empty() || query.find("  ") != std::string::npos) continue;
        const auto expected = matcherScore(query, name);
        ASSERT_EQ(shortScore(query, name), expected) << '"' << query << "\" / \"" << name << '"';
        ++compared;
        if (expected) ++matched;
    }
    EXPECT_GT(matched, compared / 10) << "the random cases should match often enough to test the scores";
}

} // namespace
