/*
 * Covers the modes and mouse sections of the config: their defaults, strict decoding, the round
 * trip through a file and the logic on top of them. That logic is matching a mode's app rule
 * against the front application, looking up a mouse profile's name, and effectiveModes(), which
 * combines both sections. The accept-or-reject tables run through parameterised tests, so a
 * failing case is reported on its own.
 */
#include "HaldenCore/Sections/ModesConfig.h"

#include "SectionTesting.h"

namespace {

TEST(ModesConfig, EmptyObjectsGiveTheDefaults) {
    EXPECT_EQ(decodeOk<ModesConfig>("{}"), ModesConfig{});
    EXPECT_EQ(decodeOk<ModesConfig>(R"({"enabled":null,"defaultMouseProfile":null,"modes":null})"), ModesConfig{});
    EXPECT_EQ(decodeOk<MouseConfig>("{}"), MouseConfig{});
    EXPECT_EQ(decodeOk<MouseConfig>(R"({"enabled":null,"profileNames":null})"), MouseConfig{});
    EXPECT_EQ(throughFile(ModesConfig{}), ModesConfig{});
    EXPECT_EQ(throughFile(MouseConfig{}), MouseConfig{});
    // The exact text shows what is written for an untouched section: an unset default mouse
    // profile is left out, while empty modes and profile names are still written.
    EXPECT_EQ(Json::compact(ModesConfig{}.toJson()), R"({"enabled":false,"modes":[]})");
    EXPECT_EQ(Json::compact(MouseConfig{}.toJson()), R"({"enabled":false,"profileNames":{}})");
}

TEST(ModesConfig, EmptyModeGetsAFreshIdentity) {
    const ModesConfig a = decodeOk<ModesConfig>(R"({"modes":[{}]})");
    const ModesConfig b = decodeOk<ModesConfig>(R"({"modes":[{}]})");
    ASSERT_EQ(a.modes.size(), 1);
    const AppMode& m = a.modes[0];
    EXPECT_FALSE(m.id.isNull());
    EXPECT_EQ(m.name, "");
    EXPECT_EQ(m.kanataLayer, std::nullopt);
    EXPECT_EQ(m.mouseProfile, std::nullopt);
    EXPECT_TRUE(m.apps.isEmpty());
    // The id is generated during decoding, so a mode stored without one is a different mode after
    // each load.
    EXPECT_NE(a.modes[0].id, b.modes[0].id);

    // Without layer and mouse profile only three keys are written.
    EXPECT_EQ(sortedKeys(m.toJson()), (QStringList{"apps", "id", "name"}));
    EXPECT_EQ(objectOf(m.toJson()).value("id").toString(), Json::uuidText(m.id));
}

TEST(ModesConfig, FullSectionSurvivesTheFile) {
    ModesConfig c;
    c.enabled = true;
    c.defaultMouseProfile = MouseProfileRef{"m801", 1};
    // Together the two modes cover the optional parts both set and unset: this one has a layer and
    // a mouse profile, the second has neither, and its first app has no path rule.
    AppMode gaming;
    gaming.name = "Gaming";
    gaming.kanataLayer = "games";
    gaming.mouseProfile = MouseProfileRef{"m801", 3};
    gaming.apps = {ModeApp{QUuid::createUuid(), "Steam", "com.valvesoftware.steam", std::nullopt},
                   ModeApp{QUuid::createUuid(), "Wine", "", "/wine/"}};
    c.modes = {gaming, AppMode{}};
    EXPECT_EQ(throughFile(c), c);

    // The file keeps names exactly as typed, including the spaces around " Play ". Trimming
    // happens in name(), when a name is read.
    MouseConfig mouse{true, {{"m801", {"Work", "", " Play "}}, {"other", {}}}};
    EXPECT_EQ(throughFile(mouse), mouse);
}

class ModesDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(ModesDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<ModesConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// One bad value deep inside a mode fails the whole section. A mouse profile reference needs both
// of its keys, and null does not count as a value there, whereas an app's rule fields may be null
// and its id may be missing. A profile number of 2.0 passes because it is a whole number; 1.5 does
// not.
INSTANTIATE_TEST_SUITE_P(Cases, ModesDecoding, ::testing::Values(
    JsonCase{R"({"defaultMouseProfile":{"deviceId":"m","profile":2},"extra":1})", true},
    JsonCase{R"({"defaultMouseProfile":{"deviceId":"m","profile":2.0}})", true},
    JsonCase{R"({"defaultMouseProfile":{"deviceId":"m"}})", false},
    JsonCase{R"({"defaultMouseProfile":{"profile":2}})", false},
    JsonCase{R"({"defaultMouseProfile":{"deviceId":null,"profile":2}})", false},
    JsonCase{R"({"defaultMouseProfile":{"deviceId":"m","profile":1.5}})", false},
    JsonCase{R"({"defaultMouseProfile":{"deviceId":"m","profile":"1"}})", false},
    JsonCase{R"({"defaultMouseProfile":[]})", false},
    JsonCase{R"({"modes":[{"mouseProfile":{"deviceId":"m"}}]})", false},
    JsonCase{R"({"modes":[{"id":"nope"}]})", false},
    JsonCase{R"({"modes":[{"apps":[{"id":"12345678-1234-1234-1234-1234567890ab","bundleId":3}]}]})", false},
    JsonCase{R"({"modes":[{"apps":[{"pathContains":null,"bundleId":null}]}]})", true},
    JsonCase{R"({"modes":[{"kanataLayer":5}]})", false},
    JsonCase{R"({"modes":{}})", false},
    JsonCase{R"({"enabled":"yes"})", false},
    JsonCase{R"([])", false}), CaseLabel());

class MouseDecoding : public ::testing::TestWithParam<JsonCase> {};

TEST_P(MouseDecoding, AcceptsOrRejects) {
    EXPECT_EQ(!decodeFails<MouseConfig>(GetParam().json), GetParam().decodes) << GetParam().json;
}

// A single entry that is not text fails the section instead of being dropped from the list.
INSTANTIATE_TEST_SUITE_P(Cases, MouseDecoding, ::testing::Values(
    JsonCase{R"({"profileNames":{"m":["a","b"],"n":[]}})", true},
    JsonCase{R"({"profileNames":{"m":["a",1]}})", false},
    JsonCase{R"({"profileNames":{"m":"a"}})", false},
    JsonCase{R"({"profileNames":[]})", false},
    JsonCase{R"({"enabled":0})", false}), CaseLabel());

struct MatchCase {
    // The first two values belong to the rule, the other two to the front application; all four
    // may be absent.
    std::optional<QString> ruleBundleId, rulePath, frontBundleId, executablePath;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatchCase. Quoting set values keeps an empty text apart from an absent one in the output.
void PrintTo(const MatchCase& c, std::ostream* os) {
    auto show = [](const std::optional<QString>& s) { return s ? "\"" + s->toStdString() + "\"" : std::string("none"); };
    *os << "rule(" << show(c.ruleBundleId) << ", " << show(c.rulePath) << ") front(" << show(c.frontBundleId) << ", "
        << show(c.executablePath) << ")";
}

class ModeAppMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ModeAppMatching, FollowsTheRule) {
    const MatchCase c = GetParam();
    const ModeApp rule{QUuid::createUuid(), "App", c.ruleBundleId, c.rulePath};
    EXPECT_EQ(rule.matches(c.frontBundleId, c.executablePath), c.matches);
}

const std::optional<QString> none;
const QString steamPath = "/Applications/Steam.app/Contents/MacOS/steam_osx";

// A bundle id in the rule decides alone and must equal the front one including case, so a fitting
// path cannot rescue a mismatch. Without one, the rule's path text has to occur in the executable
// path, again in exact case. A rule with neither matches nothing, even when the front application
// is fully known.
INSTANTIATE_TEST_SUITE_P(Cases, ModeAppMatching, ::testing::Values(
    MatchCase{"com.valve.steam", none, "com.valve.steam", none, true},
    MatchCase{"com.valve.steam", none, "com.valve.Steam", steamPath, false},
    MatchCase{"com.valve.steam", "Steam", none, steamPath, false},     // bundle id set: path not consulted
    MatchCase{"com.valve.steam", "Steam", "other", steamPath, false},
    MatchCase{"", "Steam.app", none, steamPath, true},
    MatchCase{"", "Steam.app", "any", steamPath, true},
    MatchCase{"", "Steam.app", none, none, false},
    MatchCase{"", "steam.app", none, steamPath, false},
    MatchCase{none, "Steam.app", none, steamPath, true},
    MatchCase{none, none, "com.valve.steam", steamPath, false},
    MatchCase{"", "", "", "", false},
    MatchCase{none, "", none, steamPath, false}), CaseLabel());

TEST(MouseConfig, ProfileNames) {
    const MouseConfig c{true, {{"m801", {"  Work\t", "   "}}}};
    // Profile numbers start at 1, so 1 reads the first list entry. Number 2 exists but holds just
    // spaces, which counts as no name; 0, 3 and -1 fall outside the list and must give no value
    // instead of reading past it.
    EXPECT_EQ(c.name({"m801", 1}), "Work");
    EXPECT_EQ(c.name({"m801", 2}), std::nullopt);
    EXPECT_EQ(c.name({"m801", 0}), std::nullopt);
    EXPECT_EQ(c.name({"m801", 3}), std::nullopt);
    EXPECT_EQ(c.name({"m801", -1}), std::nullopt);
    EXPECT_EQ(c.name({"other", 1}), std::nullopt);
    // Line breaks are not trimmed.
    const MouseConfig breaks{false, {{"m", {"\nName\n", "\n"}}}};
    EXPECT_EQ(breaks.name({"m", 1}), "\nName\n");
    EXPECT_EQ(breaks.name({"m", 2}), "\n");
}

TEST(ModesConfig, EffectiveModesDropMouseProfilesWhileTheMouseIsOff) {
    ModesConfig c;
    c.enabled = true;
    c.defaultMouseProfile = MouseProfileRef{"m", 1};
    AppMode a;
    a.name = "A";
    a.kanataLayer = "layer-a";
    a.mouseProfile = MouseProfileRef{"m", 2};
    a.apps = {ModeApp{QUuid::createUuid(), "X", "x", std::nullopt}};
    AppMode b;
    b.mouseProfile = MouseProfileRef{"m", 3};
    c.modes = {a, b};

    // With the mouse on, the modes come back unchanged, even though no profile names are
    // configured.
    EXPECT_EQ(effectiveModes(c, MouseConfig{true, {}}), c);

    // A default MouseConfig is disabled, so the default profile and those of both modes are
    // dropped. Ids, names, layers and apps have to stay, and modes are kept even when nothing but
    // the mouse profile was set.
    const ModesConfig off = effectiveModes(c, MouseConfig{});
    EXPECT_TRUE(off.enabled);
    EXPECT_EQ(off.defaultMouseProfile, std::nullopt);
    ASSERT_EQ(off.modes.size(), 2);
    for (const AppMode& m : off.modes) EXPECT_EQ(m.mouseProfile, std::nullopt);
    EXPECT_EQ(off.modes[0].id, a.id);
    EXPECT_EQ(off.modes[0].name, "A");
    EXPECT_EQ(off.modes[0].kanataLayer, "layer-a");
    EXPECT_EQ(off.modes[0].apps, a.apps);
    EXPECT_EQ(off.modes[1].id, b.id);
    EXPECT_EQ(c.modes[0].mouseProfile, (MouseProfileRef{"m", 2})); // the stored section is unchanged
}

} // namespace
