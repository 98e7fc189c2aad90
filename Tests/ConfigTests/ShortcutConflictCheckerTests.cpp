/*
 * Checks which existing shortcut, if any, conflictName() reports for a key and modifiers. It
 * searches the config's tables and then the overrides, skips the entry whose id is passed as third
 * argument, and returns the display name of the first clash. The tests build small configs from
 * bare() so that each expected name can come from one known entry.
 */
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"

#include <gtest/gtest.h>

namespace {

using ShortcutConflictChecker::conflictName;

// The id is the name in lower case, so "First" is skipped by passing "first". A missing key makes
// the shortcut unbound.
ShortcutBinding over(const QString& name, std::optional<quint16> key, quint16 modifiers) {
    return {name.toLower(), "module", name, key, ModifierSet(modifiers), ModifierMatchStrategy::exact};
}

// Nothing configured but the two general shortcuts at their defaults.
HaldenConfig bare() {
    HaldenConfig c;
    // The default config already binds combinations, and these could answer before the entry under
    // test.
    c.applicationLauncher.bindings.clear();
    c.finder.folderShortcuts.clear();
    c.aiProcessing.customActions.clear();
    c.webSearch.sites.clear();
    return c;
}

TEST(ShortcutConflictChecker, ClashRuleIgnoresSidesAndHighBits) {
    using ShortcutConflictChecker::shortcutsClash;
    // Bits 16 and 32 are the two sides of one modifier, so they clash. Below, 0x100 is dropped and
    // 3 meets 1 in the same pair, while the extra 4 adds another modifier and prevents a clash.
    EXPECT_TRUE(shortcutsClash({1, ModifierSet(16)}, {1, ModifierSet(32)}));
    EXPECT_TRUE(shortcutsClash({1, ModifierSet(0x100 | 3)}, {1, ModifierSet(1)}));
    EXPECT_FALSE(shortcutsClash({1, ModifierSet(16)}, {2, ModifierSet(16)}));
    EXPECT_FALSE(shortcutsClash({1, ModifierSet(16)}, {1, ModifierSet(16 | 4)}));
}

TEST(ShortcutConflictChecker, DefaultTablesAndTheGeneralShortcuts) {
    const HaldenConfig defaults;
    EXPECT_EQ(conflictName(11, ModifierSet(243), "", defaults, {}), std::optional<QString>("Web Browser"));
    // 243 is 0xF3 and 162 is 0xA2: the second has one bit from each pair set in the first, so both
    // mean the same modifiers.
    EXPECT_EQ(conflictName(11, ModifierSet(162), "", defaults, {}), std::optional<QString>("Web Browser")) << "right-side keys";
    // Skipping the entry's own id lets a shortcut be checked without clashing with itself.
    EXPECT_NE(conflictName(11, ModifierSet(243), "desktop-role.web-browser", defaults, {}),
              std::optional<QString>("Web Browser"));

    const HaldenConfig c = bare();
    // One side of both modifiers, the other side, then both sides; 0x10 below lacks the second
    // modifier and finds nothing.
    for (const quint16 controlOption : {0x11, 0x22, 0x33})
        EXPECT_EQ(conflictName(49, ModifierSet(controlOption), "", c, {}), std::optional<QString>("Toggle Command Palette"));
    EXPECT_EQ(conflictName(49, ModifierSet(0x10), "", c, {}), std::nullopt);
    EXPECT_EQ(conflictName(49, ModifierSet(0x33), "general.palette", c, {}), std::nullopt);
    EXPECT_EQ(conflictName(43, ModifierSet(240), "", c, {}), std::optional<QString>("Open Quorlin Settings"));
}

TEST(ShortcutConflictChecker, EntriesContributeTheirEffectiveCombination) {
    HaldenConfig c = bare();
    c.finder.folderShortcuts = {AppLauncherBinding::make("f", 3, std::nullopt, "", "Downloads", QStringLiteral("~/Downloads"))};
    c.applicationLauncher.bindings = {
        AppLauncherBinding::make("w", 4, std::nullopt, "", "Site", std::nullopt, QStringLiteral("https://example.com")),
        AppLauncherBinding::make("z", 5, ModifierSet(0), "app.zero", "Zero")};
    CustomAIAction noModifiers;
    noModifiers.id = "ai";
    noModifiers.displayName = "Action";
    noModifiers.keyCode = 6;
    c.aiProcessing.customActions = {noModifiers};
    c.webSearch.sites = {WebSearchSite{"s", "", "Search", "https://s/{query}", "globe", std::nullopt, std::nullopt,
                                       std::nullopt, quint16(7), std::nullopt}};

    // Stored without modifiers, a folder shortcut is matched with 204, while the launcher entry
    // and the web site are matched with 243.
    EXPECT_EQ(conflictName(3, ModifierSet(204), "", c, {}), std::optional<QString>("Downloads"));
    EXPECT_EQ(conflictName(4, ModifierSet(243), "", c, {}), std::optional<QString>("Site"));
    EXPECT_EQ(conflictName(5, ModifierSet(0), "", c, {}), std::optional<QString>("Zero")) << "stored 0 is the bare key";
    EXPECT_EQ(conflictName(6, ModifierSet(0), "", c, {}), std::nullopt) << "an action without modifiers never clashes";
    EXPECT_EQ(conflictName(7, ModifierSet(243), "", c, {}), std::optional<QString>("Search"));
}

TEST(ShortcutConflictChecker, FirstTableAndFirstEntryWin) {
    HaldenConfig c = bare();
    c.applicationLauncher.bindings = {AppLauncherBinding::make("a", 0, ModifierSet(3), "app.a", "Launcher")};
    const QList<ShortcutBinding> overrides = {over("Unbound", std::nullopt, 3), over("First", 0, 1), over("Second", 0, 2)};
    EXPECT_EQ(conflictName(0, ModifierSet(3), "", c, overrides), std::optional<QString>("Launcher"));
    // With "a" skipped the search reaches the overrides: "Unbound" has no key, and "First" clashes
    // because 1 and 3 share a pair, so "Second" is not reached.
    EXPECT_EQ(conflictName(0, ModifierSet(3), "a", c, overrides), std::optional<QString>("First"));
    EXPECT_EQ(conflictName(0, ModifierSet(3), "first", c, overrides), std::optional<QString>("Launcher"));
    EXPECT_EQ(conflictName(9, ModifierSet(3), "", c, overrides), std::nullopt);
}

} // namespace
