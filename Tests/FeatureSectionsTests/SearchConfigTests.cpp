/*
 * Checks how the search section of the configuration is read from JSON, held in memory and written
 * back, and how a result item is assigned to a general search source that can be switched off.
 * Most tests decode a short text and inspect the value, or send a value through throughFile, which
 * encodes, prints and decodes it again. Section triggers and sources are taken from each section's
 * paletteEntry(), so those expectations follow the declarations. The parameterised suites are
 * tables for the length limits, the accepted JSON and the assignment of items.
 */
#include "HaldenCore/Sections/SearchConfig.h"

#include "HaldenCore/Config/SearchSources.h"

#include "SectionTesting.h"

namespace {

using S = GeneralSearchSource;
using C = CommandItem::Category;

TEST(SearchConfig, DefaultsAndTheirEncoding) {
    const SearchConfig c;
    EXPECT_EQ(c.commandTrigger, ">");
    EXPECT_EQ(c.trigger(GitHubConfig::paletteEntry()), "gh ");
    EXPECT_EQ(c.trigger(TimeTrackingConfig::paletteEntry()), "tt ");
    EXPECT_TRUE(c.showFilterHints);
    EXPECT_TRUE(c.showPaletteLogo);
    EXPECT_TRUE(c.disabledGeneralSources.isEmpty());
    EXPECT_EQ(c.generalFileSearchMinLength, 2);

    // Values equal to their defaults are written too: the empty set becomes [] and the length
    // appears as 2. The count of 17 pins the key set, so a key added to or taken from this object
    // has to be counted here.
    const QJsonObject o = objectOf(HaldenConfig{}.toJson()).value("search").toObject();
    EXPECT_EQ(o.size(), 17);
    EXPECT_EQ(o.value("disabledGeneralSources"), QJsonArray());
    EXPECT_EQ(o.value("generalFileSearchMinLength").toInteger(), 2);
    EXPECT_EQ(throughFile(c), c);
}

TEST(SearchConfig, EmptyAndNullKeysGiveTheDefaults) {
    EXPECT_EQ(decodeOk<SearchConfig>("{}"), SearchConfig{});
    QJsonObject allNull;
    // The keys come from what the default value really writes, so a new key is covered without
    // touching the test. Null has to act like an absent key for each of them.
    for (const QString& key : objectOf(SearchConfig{}.toJson()).keys()) allNull.insert(key, QJsonValue::Null);
    EXPECT_EQ(decodeOk<SearchConfig>(Json::compact(allNull)), SearchConfig{});
}

TEST(SearchConfig, TriggersAreStoredUnchanged) {
    // Nothing is trimmed, lower-cased or replaced. An explicit "" stays empty, while an absent or
    // null key would give ">".
    const SearchConfig c = decodeOk<SearchConfig>(R"({"commandTrigger":"","appTrigger":"  App ","webTrigger":"ŵ"})");
    EXPECT_EQ(c.commandTrigger, "");
    EXPECT_EQ(c.appTrigger, "  App ");
    EXPECT_EQ(c.webTrigger, "ŵ");
    EXPECT_EQ(objectOf(c.toJson()).value("commandTrigger"), QJsonValue(""));
    EXPECT_EQ(throughFile(c), c);
}

TEST(SearchConfig, DisabledSourcesSkipUnknownTextsAndAreWrittenSorted) {
    // Matching is case-sensitive, so "Web" is as unknown as "nope", and the repeated "web"
    // collapses in the set. Four texts leave one source.
    const SearchConfig c = decodeOk<HaldenConfig>(R"({"search":{"disabledGeneralSources":["web","Web","nope","web"]}})").search;
    EXPECT_EQ(c.disabledGeneralSources, QSet<S>{S::web()});
    EXPECT_EQ(objectOf(c.toJson()).value("disabledGeneralSources"), QJsonArray{"web"});

    // A QSet has no fixed iteration order, so the encoder must sort. Otherwise equal settings
    // could give different files.
    SearchConfig three;
    three.disabledGeneralSources = {S::web(), S::apps(), S::timer()};
    EXPECT_EQ(objectOf(three.toJson()).value("disabledGeneralSources"), (QJsonArray{"apps", "timer", "web"}));
    EXPECT_EQ(throughFile(three), three);
}

// What the configuration keeps of a section's declaration: a declaration taken away takes its stored trigger and
// its disabled source with it, and a trigger equal to its default is not kept apart from the default.
TEST(SearchConfig, KeepsOnlyWhatTheDeclarationsName) {
    const QList<SectionPaletteEntry> entries = HaldenConfig::paletteEntries();
    const SectionPaletteEntry display = BetterDisplayConfig::paletteEntry();
    const SectionPaletteEntry github = GitHubConfig::paletteEntry();
    ASSERT_TRUE(display.source && github.source);
    // Of the three stored triggers, "gh " equals its default and unknownTrigger matches no
    // declaration, so just the display trigger stays in moduleTriggers.
    const QByteArray file = R"({"search":{"betterDisplayTrigger":"dsp ","githubTrigger":"gh ","unknownTrigger":"u ",)"
                            R"("disabledGeneralSources":["betterDisplay","github"]}})";
    const HaldenConfig c = decodeOk<HaldenConfig>(file);
    EXPECT_EQ(c.search.trigger(display), "dsp ");
    EXPECT_EQ(c.search.moduleTriggers, (QMap<QString, QString>{{"betterDisplayTrigger", "dsp "}}));
    EXPECT_EQ(c.search.disabledGeneralSources, (QSet<S>{display.source->source, github.source->source}));
    EXPECT_FALSE(objectOf(c.toJson()).value("search").toObject().contains("unknownTrigger"));

    QList<SectionPaletteEntry> withoutDisplay = entries;
    withoutDisplay.removeIf([&](const SectionPaletteEntry& e) { return e.modeKey == display.modeKey; });
    // keepDeclared takes palette entries and search sources as separate lists, so the display
    // section has to leave both.
    QList<GeneralSearchSourceEntry> sourcesWithoutDisplay = HaldenConfig::searchSources();
    sourcesWithoutDisplay.removeIf([&](const GeneralSearchSourceEntry& s) { return s.source == display.source->source; });
    SearchConfig kept = c.search;
    kept.keepDeclared(withoutDisplay, sourcesWithoutDisplay);
    EXPECT_TRUE(kept.moduleTriggers.isEmpty());
    EXPECT_EQ(kept.disabledGeneralSources, QSet<S>{github.source->source});
    // The map is empty by now, yet the github key is written with "gh ": withTriggersOf puts in
    // the triggers of the entries it is given, defaults included.
    const QJsonObject written = objectOf(kept.withTriggersOf(withoutDisplay).toJson());
    EXPECT_FALSE(written.contains(display.triggerKey));
    EXPECT_EQ(written.value(github.triggerKey).toString(), "gh ");

    // Going back to the default must erase the override. A stored "gh " would make this value
    // unequal to a fresh SearchConfig.
    SearchConfig set;
    set.setTrigger(github, "repo ");
    set.setTrigger(github, "gh ");
    EXPECT_EQ(set, SearchConfig{});
}

struct LengthCase {
    const char* json;
    qint64 length;
};

// GoogleTest finds this overload by argument-dependent lookup and names the failing row by its
// JSON instead of dumping the bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.json; }

class SearchFileLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SearchFileLength, IsClampedWhenRead) {
    EXPECT_EQ(decodeOk<SearchConfig>(GetParam().json).generalFileSearchMinLength, GetParam().length);
}

// Whole numbers outside 1 to 6 move to the nearer bound, so -5 gives 1 and 9 gives 6. A number
// written as 6.0 counts as whole, and null gives the default 2 like an absent key.
INSTANTIATE_TEST_SUITE_P(Cases, SearchFileLength, ::testing::Values(
    LengthCase{R"({"generalFileSearchMinLength":0})", 1},
    LengthCase{R"({"generalFileSearchMinLength":-5})", 1},
    LengthCase{R"({"generalFileSearchMinLength":9})", 6},
    LengthCase{R"({"generalFileSearchMinLength":4})", 4},
    LengthCase{R"({"generalFileSearchMinLength":6.0})", 6},
    LengthCase{R"({"generalFileSearchMinLength":null})", 2},
    LengthCase{R"({})", 2}), CaseLabel());

// The limit belongs to decoding, not to the field or the encoder. An assigned 10 therefore does
// not survive the round trip, but comes back as 6.
TEST(SearchConfig, AssignedLengthIsWrittenUnclampedAndClampedOnTheNextLoad) {
    SearchConfig c;
    c.generalFileSearchMinLength = 10;
    EXPECT_EQ(objectOf(c.toJson()).value("generalFileSearchMinLength").toInteger(), 10);
    EXPECT_EQ(throughFile(c).generalFileSearchMinLength, 6);
    EXPECT_EQ(SearchConfig::clampedFileSearchMinLength(0), 1);
    EXPECT_EQ(SearchConfig::clampedFileSearchMinLength(3), 3);
}

class SearchDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(SearchDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<SearchConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// Unknown keys are ignored, but a wrong type under a known key fails the whole section. Nothing is
// converted: 1 and "true" are no booleans, and 2.5 is not rounded. Inside the list an unknown text
// would be skipped, whereas a number or null is an error.
INSTANTIATE_TEST_SUITE_P(Cases, SearchDecoding, ::testing::Values(
    JsonCase{R"({"showPaletteLogo":false,"unknown":[1]})", true},
    JsonCase{R"({"generalFileSearchMinLength":"2"})", false},
    JsonCase{R"({"generalFileSearchMinLength":2.5})", false},
    JsonCase{R"({"showFilterHints":"true"})", false},
    JsonCase{R"({"showFilterHints":1})", false},
    JsonCase{R"({"commandTrigger":5})", false},
    JsonCase{R"({"disabledGeneralSources":"web"})", false},
    JsonCase{R"({"disabledGeneralSources":["web",3]})", false},
    JsonCase{R"({"disabledGeneralSources":["web",null]})", false},
    JsonCase{R"([])", false}), CaseLabel());

TEST(SearchConfig, ShowPaletteLogoFalse) {
    EXPECT_FALSE(decodeOk<SearchConfig>(R"({"showPaletteLogo":false})").showPaletteLogo);
}

TEST(SearchConfig, EqualityCoversTheSetAsASet) {
    SearchConfig a, b;
    // The same two sources go in in opposite order and must compare equal. The timer trigger then
    // shows that the set alone does not decide equality.
    a.disabledGeneralSources = {S::web(), S::apps()};
    b.disabledGeneralSources = {S::apps(), S::web()};
    EXPECT_EQ(a, b);
    b.timerTrigger = "timer ";
    EXPECT_NE(a, b);
}

CommandItem item(const char* moduleId, C category) {
    CommandItem i;
    i.moduleId = QString::fromUtf8(moduleId);
    i.category = category;
    return i;
}

struct SourceCase {
    const char* moduleId;
    C category;
    S source;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.moduleId << "/" << int(c.category); }

class GeneralSourceOfItem : public ::testing::TestWithParam<SourceCase> {};

TEST_P(GeneralSourceOfItem, ModuleFirstThenCategory) {
    EXPECT_EQ(generalSearchSource(item(GetParam().moduleId, GetParam().category)), GetParam().source);
}

// A known module decides by itself, so "webSearch" gives web even as an app. Other modules fall
// back on the category, where command, window and system share the commands source. Module names
// are case-sensitive: "GitHub" is not known and lands in apps through its category. A "timer"
// command lands in commands, not in S::timer().
INSTANTIATE_TEST_SUITE_P(Cases, GeneralSourceOfItem, ::testing::Values(
    SourceCase{"github", C::command, GitHubConfig::paletteEntry().source->source},
    SourceCase{"whatsapp", C::app, WhatsAppConfig::paletteEntry().source->source},
    SourceCase{"obsidian", C::file, ObsidianConfig::paletteEntry().source->source},
    SourceCase{"homeAssistant", C::command, HomeAssistantConfig::paletteEntry().source->source},
    SourceCase{"reachy", C::ai, S::reachy()},
    SourceCase{"betterDisplay", C::system, BetterDisplayConfig::paletteEntry().source->source},
    SourceCase{"calculator", C::command, S::calculator()},
    SourceCase{"webSearch", C::app, S::web()},
    SourceCase{"aiChat", C::command, S::ai()},
    SourceCase{"systemSettings", C::app, S::systemSettings()},
    SourceCase{"timer", C::command, S::commands()},
    SourceCase{"GitHub", C::app, S::apps()},
    SourceCase{"other", C::window, S::commands()},
    SourceCase{"other", C::system, S::commands()},
    SourceCase{"other", C::clipboard, S::clipboard()},
    SourceCase{"other", C::ai, S::ai()},
    SourceCase{"other", C::file, S::files()},
    SourceCase{"other", C::web, S::web()}), CaseLabel());

TEST(SearchConfig, DisabledSourcesFilterTheGeneralSearch) {
    SearchConfig c;
    c.disabledGeneralSources = {S::files()};
    EXPECT_FALSE(c.isGeneralSourceEnabled(S::files()));
    EXPECT_TRUE(c.isGeneralSourceEnabled(S::timer()));
    // Both items are files, but the obsidian one belongs to its own source and so stays visible
    // when the files source is off.
    EXPECT_FALSE(allowsInGeneralSearch(c, item("fileSearch", C::file)));
    EXPECT_TRUE(allowsInGeneralSearch(c, item("obsidian", C::file)));
    for (C category : {C::app, C::command, C::window, C::clipboard, C::ai, C::web, C::system})
        EXPECT_TRUE(allowsInGeneralSearch(c, item("fileSearch", category)));
}

TEST(GeneralSearchSource, Texts) {
    const QList<GeneralSearchSourceEntry>& all = HaldenConfig::searchSources();
    // Asserted first because front() and back() are undefined on an empty list.
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all.front().source, S::apps());
    EXPECT_EQ(all.back().source, S::systemSettings());
    EXPECT_EQ(displayName(S::calculator()), "Calculator & Conversions");
    EXPECT_EQ(iconName(GitHubConfig::paletteEntry().source->source), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(offHint(S::apps()), "Still available in app mode.");
    EXPECT_EQ(offHint(S::systemSettings()), "Still available in command mode.");
    EXPECT_EQ(offHint(S::reachy()), "Still available in its own filter mode.");
    EXPECT_EQ(displayName(BetterDisplayConfig::paletteEntry().source->source), "Display");
    // The entry is a pointer that the next line dereferences, so a missing one must stop the test.
    // The lookup is exact in case.
    ASSERT_TRUE(searchSourceEntry(S("homeAssistant")));
    EXPECT_EQ(searchSourceEntry(S("homeAssistant"))->source, HomeAssistantConfig::paletteEntry().source->source);
    EXPECT_EQ(searchSourceEntry(S("homeassistant")), nullptr);
}

} // namespace
