#include "WritingTools/TextCleanupEngine.h"
#include "WritingTools/TextCleanupModule.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TextCleanupConfig allRulesOff() {
    TextCleanupConfig c;
    c.straightenQuotes = c.normalizeDashes = c.expandEllipsis = c.removeZeroWidth = false;
    c.normalizeSpaces = c.trimLines = c.normalizeLineEndings = c.removeControlCharacters = false;
    return c;
}

TextCleanupConfig without(bool TextCleanupConfig::*rule) {
    TextCleanupConfig c;
    c.*rule = false;
    return c;
}

TextCleanupConfig only(bool TextCleanupConfig::*rule) {
    TextCleanupConfig c = allRulesOff();
    c.*rule = true;
    return c;
}

struct CleanupCase {
    const char* name;
    QString input;
    TextCleanupConfig config;
    QString text;
    qint64 changed;
    QStringList rules;
};

QString u(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

TEST(TextCleanupEngine, EachRowGivesItsTextCountAndRuleNames) {
    const QString loneHigh(QChar(char16_t(0xD800)));
    const QList<CleanupCase> cases{
        {"CR LF and a lone CR", "a\r\nb\rc", {}, "a\nb\nc", 2, {"line endings"}},
        {"CR as a control character", "a\r\nb", without(&TextCleanupConfig::normalizeLineEndings), "a\nb", 1,
         {"control characters"}},
        {"quotes, dash, ellipsis", u(u"\u201CHi\u201D \u2014 it\u2019s\u2026"), {}, "\"Hi\" - it's...", 5,
         {"quotes", "dashes", "ellipses"}},
        {"two no-break spaces", u(u"a\u00A0\u00A0b"), {}, "a b", 3, {"spaces"}},
        {"space before a line feed", "word \nnext", {}, "word\nnext", 1, {"spaces"}},
        {"space before a line feed, trimming only", "word \nnext", only(&TextCleanupConfig::trimLines), "word\nnext", 1,
         {"trailing whitespace"}},
        {"blank lines keep their line feeds", "x\t \n\n  ", only(&TextCleanupConfig::trimLines), "x\n\n", 4,
         {"trailing whitespace"}},
        {"exotic space, zero width, double space", u(u"\u00A0x\u200B  y"), {}, " x y", 3,
         {"spaces", "invisible characters"}},
        {"composition alone is no change", u(u"e\u0301"), {}, u(u"\u00E9"), 0, {}},
        {"quote-likes and U+2065 stay", u(u"\u201F\u00AB\u00BB\u2039\u203A\u2065"), {},
         u(u"\u201F\u00AB\u00BB\u2039\u203A\u2065"), 0, {}},
        {"empty text", "", {}, "", 0, {}},
        {"an ellipsis counts once", u(u"\u2026"), {}, "...", 1, {"ellipses"}},
        {"collapsed spaces come after control characters", u(u"a\u0001  b"), {}, "a b", 2,
         {"control characters", "spaces"}},
        {"and after invisible characters", u(u"a\u200B\u0001  b"), {}, "a b", 3,
         {"invisible characters", "control characters", "spaces"}},
        {"CR LF is one character for trimming", "a  \r\nb", only(&TextCleanupConfig::trimLines), "a  \r\nb", 0, {}},
        {"a blank with a combining mark is kept", u(u"x \u0301\ny"), only(&TextCleanupConfig::trimLines),
         u(u"x \u0301\ny"), 0, {}},
        {"all rules off still composes", u(u"e\u0301 \u201Cx\u201D\u00A0"), allRulesOff(), u(u"\u00E9 \u201Cx\u201D\u00A0"), 0,
         {}},
        {"tabs and line feeds are no control characters", "a\tb\nc", {}, "a\tb\nc", 0, {}},
        {"a character beyond the BMP passes whole", u(u"\U0001F44D\u00A0\u2019"), {}, u(u"\U0001F44D '"), 2, {"quotes", "spaces"}},
        {"an unpaired surrogate passes unchanged", loneHigh + u(u"\u00A0x"), {}, loneHigh + " x", 1, {"spaces"}},
        {"a rule that is off changes nothing of its own", u(u"\u2014\u2026"), without(&TextCleanupConfig::normalizeDashes),
         u(u"\u2014..."), 1, {"ellipses"}},
    };
    for (const CleanupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextCleanupResult r = TextCleanupEngine::clean(c.input, c.config);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.charactersChanged, c.changed);
        EXPECT_EQ(r.appliedRules, c.rules);
        EXPECT_EQ(r.isDifferent(), c.changed > 0);
    }
}

TEST(TextCleanupModuleReport, CountsTheCharacterWordAndJoinsTheRules) {
    EXPECT_EQ(TextCleanupModule::reportText({"x", 1, {"quotes"}}), "Fixed 1 character: quotes");
    EXPECT_EQ(TextCleanupModule::reportText({"x", 3, {"quotes", "spaces"}}), "Fixed 3 characters: quotes, spaces");
}
