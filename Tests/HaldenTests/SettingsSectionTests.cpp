// Settings sections: identifiers, sidebar groups and the visibility rule.
#include "ModuleSections.h"
#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAppleShortcuts.h"

#include <gtest/gtest.h>

namespace {

using S = SettingsSection;

// Starts from the default configuration and writes just the flags of sections that carry an
// integration identifier. A section with an empty identifier is skipped, so the configurations for
// true and false differ in integration flags and in nothing else.
HaldenConfig allIntegrations(bool enabled) {
    HaldenConfig config = HaldenConfig::defaultConfig();
    for (S s : SettingsSections::allCases())
        if (!SettingsSections::integrationId(s).isEmpty()) config.setIntegrationEnabled(SettingsSections::integrationId(s), enabled);
    return config;
}

TEST(SettingsSection, RawValuesRoundTripExactly) {
    // The 28 sections are the 17 that an integration flag can hide plus the 11 that stay listed
    // with the flags off; the counts 27 and 11 further down follow from this one, so a new section
    // changes them together.
    ASSERT_EQ(SettingsSections::allCases().size(), 28);
    QStringList seen;
    for (S s : SettingsSections::allCases()) {
        const QString raw = SettingsSections::rawValue(s);
        EXPECT_EQ(SettingsSections::fromRawValue(raw), s) << raw.toStdString();
        // Two sections with the same identifier could not both survive the way back through
        // fromRawValue, so a repeat is reported by name here.
        EXPECT_FALSE(seen.contains(raw)) << raw.toStdString();
        seen << raw;
        // Lookup is exact: no trimming and no case folding. For "tasks" the variants are "TASKS",
        // "Tasks", " tasks", "tasks " and "tasks" with a tab. A variant equal to the identifier
        // itself is skipped, since that one must be found.
        for (const QString& variant : {raw.toUpper(), raw.left(1).toUpper() + raw.mid(1), u' ' + raw, raw + u' ',
                                       raw + u'\t'})
            if (variant != raw) {
                EXPECT_EQ(SettingsSections::fromRawValue(variant), std::nullopt) << variant.toStdString();
            }
    }
    // A null string gives no section at all; it does not fall back to a default one.
    EXPECT_EQ(SettingsSections::fromRawValue(QString()), std::nullopt);
    // Identifier and title are separate texts: "windowManagement" is shown as "Windows", so a
    // title cannot stand in for the identifier in a request or a lookup.
    EXPECT_EQ(SettingsSections::rawValue(S::windowManagement), "windowManagement");
    EXPECT_EQ(SettingsSections::title(S::windowManagement), "Windows");
    EXPECT_EQ(SettingsSections::iconName(SettingsSections::github), "chevron.left.forwardslash.chevron.right");
}

TEST(SettingsSection, GroupsCoverEverySectionOnceInSidebarOrder) {
    QList<S> all;
    // Joins the groups in their own order. The total of 28 together with a count of one per
    // section rules out a missing, a repeated and an extra entry; the total alone would let one
    // repeat hide one omission.
    for (auto group : SettingsSidebarGroups::allCases()) all += SettingsSidebarGroups::sections(group);
    EXPECT_EQ(all.size(), 28);
    for (S s : SettingsSections::allCases()) EXPECT_EQ(all.count(s), 1) << SettingsSections::rawValue(s).toStdString();

    QStringList integrationTitles;
    for (S s : SettingsSidebarGroups::sections(SettingsSidebarGroup::integrations))
        integrationTitles << SettingsSections::title(s);
    // The integrations run alphabetically by their shown title, which is why betterDisplay sits
    // under D as "Display"; the store closes the list outside that order.
    EXPECT_EQ(integrationTitles,
              QStringList({"AI Processing", "Apple Shortcuts", "Display", "GitHub", "Home Assistant", "Keyboard",
                           "Modes", "Mouse", "Obsidian", "Reachy", "Routine", "Tasks", "Text Cleanup", "Time Tracking",
                           "Typing Simulator", "WhatsApp", "YOURLS", "Integration Store"}));
    EXPECT_EQ(SettingsSidebarGroups::sections(SettingsSidebarGroup::essentials), QList<S>({S::general, S::shortcuts, S::search}));
    EXPECT_EQ(SettingsSidebarGroups::header(SettingsSidebarGroup::builtIn), "Built In");
    // An empty header is the expected value for this group, so code that draws headers has to cope
    // with one that has no text.
    EXPECT_TRUE(SettingsSidebarGroups::header(SettingsSidebarGroup::advanced).isEmpty());
    EXPECT_EQ(SettingsSidebarGroups::sections(SettingsSidebarGroup::advanced), QList<S>{S::advanced});
}

// Each flag hides exactly its own section; "shortcuts" is the Apple Shortcuts flag, not the Shortcuts editor's.
TEST(SettingsSection, EachIntegrationFlagDecidesOnlyItsSection) {
    // The registry is shared by the whole test process, and visibleSections depends on what is
    // registered in it. The fake must be in place before the first visibility check and is taken
    // out again at the end.
    PlatformRegistry::shared().set<AppleShortcuts>(std::make_shared<FakeAppleShortcuts>()); // a system that has them
    const struct {
        const char* flag;
        S section;
    } cases[] = {
        {"keyboard", SettingsSections::keyboard}, {"mouse", SettingsSections::mouse}, {"modes", SettingsSections::modes}, {"aiProcessing", SettingsSections::aiProcessing},
        {"github", SettingsSections::github}, {"obsidian", SettingsSections::obsidian}, {"whatsapp", SettingsSections::whatsapp},
        {"betterDisplay", SettingsSections::betterDisplay}, {"homeAssistant", SettingsSections::homeAssistant}, {"reachy", SettingsSections::reachy},
        {"yourls", SettingsSections::yourls}, {"timeTracking", SettingsSections::timeTracking}, {"shortcuts", SettingsSections::appleShortcuts},
        {"tasks", SettingsSections::tasks}, {"routine", SettingsSections::routine}, {"textCleanup", SettingsSections::textCleanup},
        {"typingSimulator", SettingsSections::typingSimulator},
    };
    const HaldenConfig on = allIntegrations(true);
    // The baseline for the loop: with the flags on, the visible list equals the full list, order
    // included.
    EXPECT_EQ(SettingsSections::visibleSections(on), SettingsSections::allCases());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Every pass starts from a new copy of the all-on configuration; otherwise the flags
        // switched off earlier would add up and more than one section would be gone.
        HaldenConfig config = on;
        config.setIntegrationEnabled(QString::fromLatin1(c.flag), false);
        QList<S> expected = SettingsSections::allCases();
        // Removing one entry keeps the order of the rest, so the comparison also catches a section
        // that moved.
        expected.removeAll(c.section);
        EXPECT_EQ(SettingsSections::visibleSections(config), expected);
    }
    const QList<S> off = SettingsSections::visibleSections(allIntegrations(false));
    // 28 sections less the 17 in the table above leaves 11.
    EXPECT_EQ(off.size(), 11);
    EXPECT_TRUE(off.contains(S::shortcuts));
    EXPECT_TRUE(off.contains(S::voiceTranscription));
    EXPECT_TRUE(off.contains(S::integrationStore));
    EXPECT_FALSE(off.contains(SettingsSections::aiProcessing));
    PlatformRegistry::shared().reset<AppleShortcuts>();
}

// This system has no Shortcuts: the Apple Shortcuts section is never listed, whatever its flag says.
TEST(SettingsSection, AppleShortcutsIsNotListedWithoutTheSystemsShortcuts) {
    // The system can lack Shortcuts in two ways, and both must give the same list: a registered
    // tool that reports itself unavailable, and no registered tool, which the null pointer stands
    // for.
    for (const std::shared_ptr<AppleShortcuts>& tool :
         {std::shared_ptr<AppleShortcuts>(std::make_shared<UnavailableAppleShortcuts>()), std::shared_ptr<AppleShortcuts>()}) {
        // The second pass has to clear the registry explicitly, because the tool from the first
        // pass is still registered.
        if (tool) PlatformRegistry::shared().set<AppleShortcuts>(tool);
        else PlatformRegistry::shared().reset<AppleShortcuts>();
        const QList<S> on = SettingsSections::visibleSections(allIntegrations(true));
        EXPECT_FALSE(on.contains(SettingsSections::appleShortcuts));
        EXPECT_EQ(on.size(), 27);
        // The question is asked with an integration identifier, so "shortcuts" means Apple
        // Shortcuts here; "tasks" shows that the other integrations are not affected.
        EXPECT_FALSE(SettingsSections::isOfferedHere(QStringLiteral("shortcuts")));
        EXPECT_TRUE(SettingsSections::isOfferedHere(QStringLiteral("tasks")));
    }
    PlatformRegistry::shared().reset<AppleShortcuts>();
}

} // namespace

TEST(SettingsSections, EverySidebarIconIsARealGlyph) {
    for (SettingsSection section : SettingsSections::allCases()) {
        const QString name = SettingsSections::iconName(section);
        // An icon name may be resolved in either of two ways, from the theme or by a drawing of
        // our own; a name that neither knows fails with its text in the message.
        EXPECT_TRUE(SymbolIcons::isFromTheme(name) || SymbolIcons::hasOwnDrawing(name)) << name.toStdString();
    }
}
