#include "CommandPalette/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

namespace {

struct ScoreCase {
    const char* label;
    const char* query;
    const char* candidate;
    std::optional<int> expected;
};

class FuzzyScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(FuzzyScore, MatchesTheWorkedResult) {
    const ScoreCase& c = GetParam();
    EXPECT_EQ(FuzzyMatcher::score(QString::fromUtf8(c.query), QString::fromUtf8(c.candidate)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FuzzyScore,
    ::testing::Values(
        ScoreCase{"mailWholeWord", "mail", "Mail", 208},
        ScoreCase{"codeLateWholeWord", "code", "Visual Studio Code", 183},
        ScoreCase{"safPrefix", "saf", "Safari", 126},
        ScoreCase{"xPrefix", "x", "Xcode", 90},
        ScoreCase{"ssSubsequence", "ss", "System Settings", 24},
        ScoreCase{"vscBelowThreshold", "vsc", "Visual Studio Code", std::nullopt},
        ScoreCase{"emptyQueryEmptyCandidate", "", "", 0},
        ScoreCase{"whitespaceQuery", "   ", "anything", 0},
        ScoreCase{"longerThanCandidate", "mailbox", "Mail", std::nullopt},
        ScoreCase{"noSubsequence", "zq", "Safari", std::nullopt},
        // Upper case on either side never changes a score.
        ScoreCase{"caseInsensitive", "MAIL", "mAiL", 208}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FuzzyMatcher, PreparesQueryByFoldingCaseAndWhitespace) {
    const FuzzyMatcher::PreparedQuery a(QStringLiteral("  Vs   Code "));
    EXPECT_EQ(a.text(), QStringLiteral("vs code"));
    EXPECT_TRUE(a.isAscii);
    EXPECT_EQ(a.asciiBytes, "vs code");
    const FuzzyMatcher::PreparedQuery b(QStringLiteral("Vs\tCODE"));
    EXPECT_EQ(FuzzyMatcher::score(a, QStringLiteral("VS Code editor")), FuzzyMatcher::score(b, QStringLiteral("VS Code editor")));
}

TEST(FuzzyMatcher, WholeWordLaterBeatsContiguousInsideAWordEarlier) {
    // "note" sits inside "keynote" at 3 and as a whole word at 8.
    const auto wholeWord = FuzzyMatcher::score(QStringLiteral("note"), QStringLiteral("keynote note"));
    const auto insideOnly = FuzzyMatcher::score(QStringLiteral("note"), QStringLiteral("keynotes"));
    ASSERT_TRUE(wholeWord && insideOnly);
    EXPECT_GT(*wholeWord, *insideOnly);
}

TEST(FuzzyMatcher, SlashStartsAWordButIsNoSeparator) {
    // After "/" the match is a word prefix (bonus 40+) but counts no word start beyond the prefix's own.
    const auto afterSlash = FuzzyMatcher::score(QStringLiteral("bin"), QStringLiteral("usr/binaries"));
    const auto afterDash = FuzzyMatcher::score(QStringLiteral("bin"), QStringLiteral("usr-binaries"));
    ASSERT_TRUE(afterSlash && afterDash);
    EXPECT_EQ(*afterSlash, *afterDash); // prefix g is raised to 1 either way
    const auto subAfterSlash = FuzzyMatcher::score(QStringLiteral("ub"), QStringLiteral("u/b"));
    const auto subAfterDash = FuzzyMatcher::score(QStringLiteral("ub"), QStringLiteral("u-b"));
    ASSERT_TRUE(subAfterSlash && subAfterDash);
    // A word start counts after "-" only (20), which also earns the short-query bonus (8).
    EXPECT_EQ(*subAfterDash - *subAfterSlash, 28);
}

TEST(FuzzyMatcher, CanMatchRejectsAndPassesNonAscii) {
    const FuzzyMatcher::PreparedQuery q(QStringLiteral("saf"));
    EXPECT_TRUE(FuzzyMatcher::canMatch(q, QStringLiteral("Safari")));
    EXPECT_FALSE(FuzzyMatcher::canMatch(q, QStringLiteral("Mail")));
    // A non-ASCII byte before the query is used up hands the candidate on to full scoring.
    EXPECT_TRUE(FuzzyMatcher::canMatch(q, QStringLiteral("Ärger")));
    const FuzzyMatcher::PreparedQuery accented(QStringLiteral("café"));
    EXPECT_FALSE(accented.isAscii);
    EXPECT_TRUE(FuzzyMatcher::canMatch(accented, QStringLiteral("Mail")));
    EXPECT_FALSE(FuzzyMatcher::score(accented, QStringLiteral("Mail")).has_value());
}

TEST(FuzzyMatcher, ComposedAndDecomposedLettersAreEqual) {
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_EQ(FuzzyMatcher::score(composed, QStringLiteral("Caf\u00e9 Bar")), FuzzyMatcher::score(decomposed, QStringLiteral("Caf\u00e9 Bar")));
    EXPECT_TRUE(FuzzyMatcher::score(decomposed, QStringLiteral("Le Caf\u00e9")).has_value());
}

TEST(FuzzyMatcher, RejectsScatteredLongQueries) {
    // Five letters spread far apart with no neighbours: rejected by the density rules.
    EXPECT_FALSE(FuzzyMatcher::score(QStringLiteral("abcde"), QStringLiteral("a-------b-------c-------d-------e")).has_value());
    // A late, adjacency-free start past 12 is rejected for long queries too.
    EXPECT_FALSE(FuzzyMatcher::score(QStringLiteral("vwxyz"), QStringLiteral("aaaaaaaaaaaaaav w x y z")).has_value());
}

} // namespace

namespace {
// Lower-cased ASCII names with words, separators, digits and repeated letters; made once, read by every query.
const std::vector<std::string>& sampleNames() {
    static const std::vector<std::string> names = [] {
        static const char* words[] = {"report", "a", "draft", "x-ray", "q3", "photo_2024", "re.port", "notes", "rr", "pro", "b"};
        std::vector<std::string> made;
        std::uint32_t seed = 7;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int i = 0; i < 600; ++i) {
            std::string n;
            const int count = 1 + int(next() % 4);
            for (int w = 0; w < count; ++w) {
                if (w) n += " -_."[next() % 4];
                n += words[next() % (sizeof words / sizeof *words)];
            }
            made.push_back(n);
        }
        made.push_back(std::string(60, 'a') + "r"); // a late whole word
        return made;
    }();
    return names;
}

// `first` at the start of the name or after a character that is neither an ASCII letter nor a digit.
bool startsAWord(char first, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == first && (i == 0 || !std::isalnum(static_cast<unsigned char>(name[i - 1])))) return true;
    return false;
}
} // namespace

TEST(FuzzyMatcher, AsciiEntryPointScoresLikeTheGeneralPath) {
    // The one-character shortcut and the ASCII entry point must agree with scoring through QString.
    std::vector<std::string> queries;
    for (char c : std::string("abdoprxyz3-._ ")) queries.push_back(std::string(1, c));
    for (const char* q : {"re", "rep", "port", "pho", "dra ft", "x-r", "notes", "reportdraft"}) queries.push_back(q);
    for (const std::string& q : queries) {
        const FuzzyMatcher::PreparedQuery prepared(QString::fromStdString(q));
        for (const std::string& name : sampleNames()) {
            const auto general = FuzzyMatcher::score(prepared, QString::fromStdString(name), true);
            EXPECT_EQ(FuzzyMatcher::scoreLowercasedAscii(prepared, name), general) << q << " / " << name;
        }
    }
}

TEST(FuzzyMatcher, ScoreBoundHoldsWhenTheFirstCharacterStartsNoWord) {
    int bounded = 0;
    for (const char* q : {"r", "o", "t", "or", "rt", "epo", "port", "ot24", "rafts", "eportnot"}) {
        const FuzzyMatcher::PreparedQuery prepared{QString::fromLatin1(q)};
        const int bound = FuzzyMatcher::scoreBoundWithoutWordStart(prepared);
        for (const std::string& name : sampleNames()) {
            if (startsAWord(q[0], name)) continue;
            const auto s = FuzzyMatcher::scoreLowercasedAscii(prepared, name);
            if (!s) continue;
            ++bounded;
            EXPECT_LE(*s, bound) << q << " / " << name;
        }
    }
    EXPECT_GT(bounded, 100) << "the sample must hold matches whose first character starts no word";
}

namespace {
// Full paths built from the sample names: long candidates, "/" between words, several occurrences of each letter.
std::vector<std::string> samplePaths() {
    std::vector<std::string> paths;
    const auto& names = sampleNames();
    for (std::size_t i = 0; i + 3 < names.size(); i += 3)
        paths.push_back("/home/user/" + names[i] + "/" + names[i + 1] + "/" + names[i + 2] + ".txt");
    paths.push_back(std::string(90, 'r') + "/port"); // past 80 characters: the long-candidate density rule
    return paths;
}
} // namespace

TEST(FuzzyMatcher, ByteFastPathsAgreeWithTheGraphemePath) {
    std::vector<std::string> candidates = sampleNames();
    const std::vector<std::string> paths = samplePaths();
    candidates.insert(candidates.end(), paths.begin(), paths.end());
    for (const char* q : {"r", "/", "t", "re", "rp", "rep", "port", "home", "user rep", "x-r", "notes", "draft.b", "rrrrr",
                          "reportdraft", "hurt", "ptxt", "q3 pho", "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789"}) {
        const FuzzyMatcher::PreparedQuery prepared{QString::fromLatin1(q)};
        for (const std::string& name : candidates) {
            const QString text = QString::fromStdString(name);
            const auto reference = FuzzyMatcher::scoreGraphemes(prepared, text);
            EXPECT_EQ(FuzzyMatcher::scoreLowercasedAscii(prepared, name), reference) << q << " / " << name;
            EXPECT_EQ(FuzzyMatcher::scoreLowercasedUtf8(prepared, name), reference) << q << " / " << name;
            EXPECT_EQ(FuzzyMatcher::canMatchLowercasedUtf8(prepared, name), FuzzyMatcher::canMatch(prepared, text)) << q << " / " << name;
            // A candidate the pre-check turns away never scores.
            if (!FuzzyMatcher::canMatchLowercasedUtf8(prepared, name)) {
                EXPECT_FALSE(reference.has_value()) << q << " / " << name;
            }
        }
    }
}

TEST(FuzzyMatcher, ByteScoresOfRandomTextsAgreeWithTheGraphemePath) {
    // Few letters, so that runs, repeats and word starts are common; separators, punctuation and upper case between;
    // lengths on both sides of 64 bytes (short texts are scored from bit masks, longer ones byte by byte).
    const std::string alphabet = "abcab cab-_.01xyZ/";
    std::mt19937 rng(4321);
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t k = 0; k < length; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    int compared = 0, matched = 0;
    for (int round = 0; round < 60000; ++round) {
        std::string name = pick(rng() % 100);
        for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        std::string query;
        if (rng() % 2 && name.size() > 2) { // often a piece of the text, possibly with a change
            query = name.substr(rng() % name.size(), 1 + rng() % 9);
            if (rng() % 3 == 0) query[rng() % query.size()] = alphabet[rng() % 5];
        } else {
            query = pick(1 + rng() % 9);
        }
        const FuzzyMatcher::PreparedQuery prepared{QString::fromStdString(query)};
        if (prepared.isEmpty()) continue;
        const auto reference = FuzzyMatcher::scoreGraphemes(prepared, QString::fromStdString(name));
        bool inOrder = false;
        ASSERT_EQ(FuzzyMatcher::scoreLowercasedAscii(prepared, name, inOrder), reference) << '"' << query << "\" / \"" << name << '"';
        ASSERT_EQ(inOrder, FuzzyMatcher::canMatchLowercasedUtf8(prepared, name)) << '"' << query << "\" / \"" << name << '"';
        ++compared;
        matched += reference.has_value();
    }
    EXPECT_GT(matched, compared / 10) << "the random cases should match often enough to test the scores";
}

TEST(FuzzyMatcher, ByteCheckPassesNonAsciiTextOnlyWhereTheCharacterWalkDoes) {
    struct Case {
        const char* query;
        const char* candidate;
        bool passes;
    } cases[] = {
        {"saf", "ärger", true},        // a non-ASCII byte before the query is used up
        {"saf", "safari ä", true},     // the query's bytes come first
        {"saf", "mail", false},
        {"saf", "mail\xc3\xa4", true}, // non-ASCII at the end: the walk meets it before it runs out
        {"zz", "pizza", true},
        {"zzz", "pizza", false},
    };
    for (const Case& c : cases) {
        const FuzzyMatcher::PreparedQuery prepared{QString::fromLatin1(c.query)};
        EXPECT_EQ(FuzzyMatcher::canMatchLowercasedUtf8(prepared, c.candidate), c.passes) << c.query << " / " << c.candidate;
        EXPECT_EQ(FuzzyMatcher::canMatch(prepared, QString::fromUtf8(c.candidate)), c.passes) << c.query << " / " << c.candidate;
    }
}
