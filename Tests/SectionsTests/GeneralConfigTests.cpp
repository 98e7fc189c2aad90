/*
 * Covers the general section and the hyper key section, from JSON text to typed fields and back.
 * Unset optional fields leave no key, enums are stored as fixed strings, and two legacy keys are
 * still read to work out the appearance but never written again. The case tables separate input
 * that falls back to a default from input that fails the section. The trigger key table at the end
 * ties each key to its stored name, display texts and key code.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/GeneralConfig.h"
#include "HaldenCore/Sections/HyperKeyConfig.h"

using namespace SectionTesting;

namespace {

TEST(GeneralConfig, DefaultWritesTheTwelveNonOptionalKeys) {
    const GeneralConfig c = decoded<GeneralConfig>("{}");
    EXPECT_EQ(c.appearance, AppAppearance::automatic);
    EXPECT_EQ(c.cheatSheetHoldDelay, 1.5);
    EXPECT_TRUE(c.enableCheatSheet);
    EXPECT_TRUE(c.autoDeepFileSearchOnNoResults);
    EXPECT_TRUE(c.showAutocompleteHint);
    EXPECT_TRUE(c.remoteControlPassthrough);
    EXPECT_FALSE(c.launchAtLogin || c.debugLogging || c.enableFuzzyExplorer || c.enableAnalytics ||
                 c.showAdvancedSettings || c.rememberPalettePosition);
    // These are optional, so the check is that none holds a value; an empty modifier set would
    // already count as one.
    EXPECT_FALSE(c.paletteShortcutKeyCode || c.paletteShortcutModifiers || c.settingsShortcutKeyCode ||
                 c.settingsShortcutModifiers || c.defaultBrowserBundleId);
    const QJsonObject written = c.toJson().toObject();
    // The five optional fields checked above are unset and therefore missing here, while plain
    // flags are written even when false.
    EXPECT_EQ(sortedKeys(written),
              QStringList({"appearance", "autoDeepFileSearchOnNoResults", "cheatSheetHoldDelay", "debugLogging",
                           "enableAnalytics", "enableCheatSheet", "enableFuzzyExplorer", "launchAtLogin",
                           "rememberPalettePosition", "remoteControlPassthrough", "showAdvancedSettings",
                           "showAutocompleteHint"}));
    // The stored text is "auto", not the enumerator's name.
    EXPECT_EQ(written.value("appearance").toString(), "auto");
}

TEST(GeneralConfig, ShortcutsAndBrowserSurvive) {
    GeneralConfig c;
    c.defaultBrowserBundleId = "org.mozilla.firefox";
    c.paletteShortcutKeyCode = 49;
    c.paletteShortcutModifiers = ModifierSet(32);
    c.settingsShortcutKeyCode = 43;
    c.settingsShortcutModifiers = ModifierSet(0);
    c.appearance = AppAppearance::dark;
    c.cheatSheetHoldDelay = 0.25;
    auto back = throughFile(c);
    // Stops the test before the result is dereferenced, which is only valid if loading succeeded.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
    EXPECT_EQ(back->settingsShortcutModifiers, ModifierSet(0)); // an empty set, not none
}

TEST(GeneralConfig, WholeNumberHoldDelay) {
    // JSON has one number type, so a delay written without a fraction must decode into the
    // floating-point field.
    EXPECT_EQ(decoded<GeneralConfig>(R"({"cheatSheetHoldDelay": 2})").cheatSheetHoldDelay, 2.0);
}

// Appearance from the legacy keys, only when "appearance" is missing.
struct AppearanceCase {
    const char* json;
    AppAppearance appearance;
};

class LegacyAppearance : public ::testing::TestWithParam<AppearanceCase> {};

// A usable "appearance" wins and the legacy keys are then not even checked: a theme of 5 is
// ignored beside "light", though on its own it fails the section.
TEST_P(LegacyAppearance, Maps) {
    const GeneralConfig c = decoded<GeneralConfig>(GetParam().json);
    EXPECT_EQ(c.appearance, GetParam().appearance) << GetParam().json;
    const QJsonObject written = c.toJson().toObject();
    // Saving drops the legacy keys, so a section is converted once and "appearance" decides from
    // then on.
    EXPECT_FALSE(written.contains("theme"));
    EXPECT_FALSE(written.contains("followSystemAppearance"));
    EXPECT_EQ(written.value("appearance").toString(), Json::rawValue(GetParam().appearance));
}

// The theme counts only if followSystemAppearance is exactly false; missing, null, true or "no"
// all give automatic. Matching is case-sensitive: "solarized-light" gives light, but "Light" ends
// up as dark. A null "appearance" is treated as missing, so the legacy keys still apply.
INSTANTIATE_TEST_SUITE_P(Cases, LegacyAppearance, ::testing::Values(
    AppearanceCase{R"({"theme":"dark","followSystemAppearance":false})", AppAppearance::dark},
    AppearanceCase{R"({"theme":"light","followSystemAppearance":false})", AppAppearance::light},
    AppearanceCase{R"({"theme":"solarized-light","followSystemAppearance":false})", AppAppearance::light},
    AppearanceCase{R"({"theme":"Light","followSystemAppearance":false})", AppAppearance::dark},
    AppearanceCase{R"({"theme":"dark"})", AppAppearance::automatic},
    AppearanceCase{R"({"theme":"dark","followSystemAppearance":true})", AppAppearance::automatic},
    AppearanceCase{R"({"theme":"dark","followSystemAppearance":null})", AppAppearance::automatic},
    AppearanceCase{R"({"theme":"auto","followSystemAppearance":false})", AppAppearance::automatic},
    AppearanceCase{R"({"theme":"dark","followSystemAppearance":"no"})", AppAppearance::automatic},
    AppearanceCase{R"({"theme":null,"followSystemAppearance":false})", AppAppearance::automatic},
    AppearanceCase{R"({"followSystemAppearance":false})", AppAppearance::automatic},
    AppearanceCase{R"({"appearance":"light","theme":5})", AppAppearance::light},
    AppearanceCase{R"({"appearance":null,"theme":"dark","followSystemAppearance":false})", AppAppearance::dark}), CaseLabel());

class GeneralFailure : public ::testing::TestWithParam<const char*> {};

// Unlike followSystemAppearance, where a wrong type is tolerated, each of these values rejects the
// whole section.
TEST_P(GeneralFailure, FailsTheSection) { EXPECT_FALSE(decodes<GeneralConfig>(GetParam())); }

// Key codes and modifiers must be whole numbers within unsigned 16 bits. Without the range check,
// 65536 would wrap to 0 and silently become an empty modifier set. Appearance names must match
// exactly, including case.
INSTANTIATE_TEST_SUITE_P(Inputs, GeneralFailure, ::testing::Values(
    R"({"theme": 5})",
    R"({"appearance": "Dark"})",
    R"({"appearance": "system"})",
    R"({"paletteShortcutKeyCode": 70000})",
    R"({"paletteShortcutKeyCode": -1})",
    R"({"settingsShortcutModifiers": 65536})",
    R"({"settingsShortcutKeyCode": 1.5})",
    R"({"cheatSheetHoldDelay": "1.5"})",
    R"({"launchAtLogin": 1})",
    R"({"defaultBrowserBundleId": true})",
    R"({"remoteControlPassthrough": "yes"})"), CaseLabel());

TEST(HyperKeyConfig, DefaultsAndEncoding) {
    EXPECT_EQ(decoded<HyperKeyConfig>("{}"), (HyperKeyConfig{false, HyperKeyConfig::TriggerKey::capsLock}));
    EXPECT_EQ(decoded<HyperKeyConfig>(R"({"enabled": true})"), (HyperKeyConfig{true, HyperKeyConfig::TriggerKey::capsLock}));
    EXPECT_EQ(HyperKeyConfig{}.toJson().toObject(), (QJsonObject{{"enabled", false}, {"triggerKey", "capsLock"}}));
    const HyperKeyConfig tab{true, HyperKeyConfig::TriggerKey::tab};
    EXPECT_EQ(throughFile(tab).value(), tab);
    // The trigger is stored by name only: 57 is refused although it is the key code of Caps Lock,
    // and "CapsLock" fails on its first letter.
    for (const char* json : {R"({"triggerKey": "leftShift"})", R"({"triggerKey": "CapsLock"})", R"({"enabled": "true"})",
                             R"({"triggerKey": 57})"})
        EXPECT_FALSE(decodes<HyperKeyConfig>(json)) << json;
}

TEST(HyperKeyConfig, TriggerKeys) {
    using K = HyperKeyConfig::TriggerKey;
    struct Row { K key; const char* raw; const char* name; const char* tap; const char* image; quint16 code; };
    // The rows must follow the order of Json::allCases, because the loop below pairs both by
    // index.
    const Row rows[] = {
        {K::capsLock, "capsLock", "Caps Lock", "Escape", "capslock", 57},
        {K::rightShift, "rightShift", "Right Shift", "Nothing", "shift", 60},
        {K::rightOption, "rightOption", "Right Option", "Nothing", "option", 61},
        {K::rightCommand, "rightCommand", "Right Command", "Nothing", "command", 54},
        {K::rightControl, "rightControl", "Right Control", "Nothing", "control", 62},
        {K::tab, "tab", "Tab", "Tab", "arrow.right.to.line", 48},
    };
    const auto all = Json::allCases<K>();
    // Keeps the loop from reading past the table when a trigger key is added without a row here.
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(all[i], r.key);
        // This is the text found in saved sections, so changing it would make existing ones fail
        // to decode.
        EXPECT_EQ(Json::rawValue(r.key), r.raw);
        EXPECT_EQ(displayName(r.key), r.name);
        EXPECT_EQ(tapDescription(r.key), r.tap);
        EXPECT_EQ(systemImage(r.key), r.image);
        EXPECT_EQ(keyCode(r.key), r.code);
    }
}

} // namespace
