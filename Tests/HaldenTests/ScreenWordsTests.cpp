// Every text the shell puts on screen speaks the Linux desktop's words: no macOS places, no glyph key caps,
// no Command/Option titles ("Command Palette" is the feature's name). Stored values (key codes, identifiers, file names) are not texts on screen.
#include "BetterDisplayIntegration/BetterDisplayTray.h"
#include "CommandPalette/Tools/TimerTray.h"
#include "Halden/Coordinator/DictationWiring.h"
#include "TaskIntegration/TaskTray.h"
#include "HaldenCore/Config/SearchSources.h"
#include "RazidodOruzuvudi/RoutineTray.h"
#include "ApplicationLauncher/FinderActions.h"
#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "CommandPalette/FilterMode.h"
#include "CommandPalette/Integrations/GitHubPaletteMode.h"
#include "CommandPalette/PaletteShortcuts.h"
#include "CommandPalette/Tools/QuickToggles.h"
#include "CommandPalette/Tools/SystemSettingsIndex.h"
#include "CommandPalette/Tools/SystemSettingsModule.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ShortcutProblemText.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Platform/Linux/LinuxSystemSwitches.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Menu/MenuModel.h"
#include "Halden/Settings/Display/BetterDisplayPaneModel.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/SettingsSection.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSystemSwitches.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Collects the texts that catalogues, tables, panes and the tray menu would show, and fails on any
// that matches one pattern of macOS words and key glyphs. Each test gathers strings from the code
// that makes them, flattens them into a list and passes it to expectLinuxWords with a name for the
// failure message. Several tests also require a known text in the list, since a walk that found
// nothing would pass unnoticed. Tests that need platform parts register fakes in the shared
// registry and remove them at the end.
const QRegularExpression foreignWords(QStringLiteral(
    R"re(\bmacOS\b|\bFinder\b|System Settings|System Preferences|[⌘⌥⌃⇧↩↵]|\b(?:Command|Option|Control)-|\bCommand\b(?! [Pp]alette)|\bOption\b|menu bar|menu-bar|\b[Kk]eychain\b|\bDock\b|\bSpotlight\b|\bMac\b|\bSafari\b|Night Shift|\bTrackpad\b|Desktop & Dock|\bBetterDisplay\b|across spaces|Quick Look|\bKitty\b)re"));

// Uses EXPECT, so one bad text does not hide the others. The message gives the place, the first
// matching word and the full text.
void expectLinuxWords(const QString& where, const QStringList& texts) {
    for (const QString& text : texts) {
        // Whole words count: "Option" is caught but "Options" is not. "Command Palette" passes
        // because of the lookahead, while "Command" before any other word fails. "Control" is
        // caught only with a hyphen, as in "Control-C".
        const QRegularExpressionMatch m = foreignWords.match(text);
        EXPECT_FALSE(m.hasMatch()) << where.toStdString() << ": \"" << m.captured().toStdString() << "\" in: " << text.toStdString();
    }
}

// Flattens a help document to every string it can show: title, summary, then each section's title,
// body, bullets and examples. A missing example label becomes an empty string, which the pattern
// cannot match.
QStringList textsOf(const HelpDocument& d) {
    QStringList texts{d.title, d.summary};
    for (const HelpSection& s : d.sections) {
        texts << s.title << s.body << s.bullets;
        for (const HelpExample& e : s.examples) texts << e.value << e.label.value_or(QString());
    }
    return texts;
}

TEST(ScreenWords, CataloguesHelpAndModuleNames) {
    for (const IntegrationDescriptor& d : HaldenConfig::integrations()) {
        expectLinuxWords(d.id, {d.name, d.description});
        if (d.helpDocument) expectLinuxWords(d.id + " help", textsOf(*d.helpDocument));
    }
    for (const ModuleTable::Row& row : ModuleTable::rows()) expectLinuxWords("module table", {row.displayName});
    for (const GeneralSearchSourceEntry& s : HaldenConfig::searchSources())
        expectLinuxWords("search sources", {displayName(s.source), offHint(s.source)});
    const CommandItem settings = ModuleCoordinator::openSettingsItem();
    expectLinuxWords("palette item", QStringList{settings.title, settings.shortcutHint.value_or(QString())});
    // Fixes the exact key names as well, because the pattern can only say which words are wrong,
    // not that the hint is present.
    EXPECT_EQ(settings.shortcutHint.value_or(QString()), "Alt+Super+,");
}

// What the catalogues and tables put on screen, read where they are made: the Shortcuts section's rows and
// chips, the quick toggles in every state, the settings index, the palette of a fresh start and its messages.
TEST(ScreenWords, CataloguesAndTablesOnScreen) {
    // Built from a default HaldenConfig, so these are the shortcuts as they stand before a user
    // edits them.
    QStringList rows;
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(HaldenConfig()))
        rows << e.action << e.module << e.note.value_or(QString());
    for (ShortcutCategory c : ShortcutCategories::allCases()) rows << ShortcutCategories::title(c);
    EXPECT_TRUE(rows.contains("Close All File Manager Windows")) << "the walk reaches the file manager rows";
    expectLinuxWords("Shortcuts section", rows);

    QStringList toggles;
    for (QuickToggle t : QuickToggles::allCases()) {
        if (!LinuxSystemSwitches::hasService(t)) continue; // never offered here
        toggles << SystemSettingsModule::displayName(t);
        // Unknown, on and off. Title and state text may differ for each, so all three are
        // collected.
        for (std::optional<bool> state : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)})
            toggles << QuickToggles::title(t, state) << QuickToggles::stateText(t, state);
    }
    // Shows that the filter above did not skip every toggle.
    EXPECT_TRUE(toggles.contains("Keep Computer Awake"));
    expectLinuxWords("quick toggles", toggles);

    QStringList panes;
    for (const SystemSettingsIndex::Pane& pane : SystemSettingsIndex::panes()) panes << pane.title << pane.alias.value_or(QString());
    expectLinuxWords("settings index", panes);

    // The palette on this desktop's switches: a switch without a service here is not offered.
    auto switches = std::make_shared<FakeSystemSwitches>();
    // The fake gets its list of missing switches before it is registered and before the
    // coordinator starts, so the palette is built with the same set that the loop above kept.
    for (QuickToggle t : QuickToggles::allCases())
        if (!LinuxSystemSwitches::hasService(t)) switches->withoutBackend.append(t);
    PlatformRegistry::shared().set<SystemSwitches>(switches);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    ModuleCoordinator coordinator(config);
    startHeadless([&] { coordinator.start(); });
    QStringList palette;
    // The items are reduced to strings here, so the check below still works after the coordinator
    // has stopped.
    for (const CommandItem& item : coordinator.gatherAllItems()) palette << item.title << item.subtitle.value_or(QString());
    // The coordinator stops before its switches leave the registry, so it does not run without
    // them.
    coordinator.stop();
    PlatformRegistry::shared().reset<SystemSwitches>();
    // Each item adds two strings, title and subtitle, so more than 40 strings means at least 21
    // items.
    EXPECT_GT(palette.size(), 40);
    expectLinuxWords("palette of a fresh start", palette);

    // Bound with ModifierSet::option on purpose: a message that spelled the modifier that way
    // would be caught by the pattern.
    const ShortcutBinding toggle{"palette.toggle", "commandPalette", "Toggle Command Palette", quint16(49),
                                 ModifierSet::option, ModifierMatchStrategy::sideAgnostic};
    // Two fixed texts and one sentence for each of two causes, a shortcut held elsewhere and one
    // used by the desktop.
    expectLinuxWords("messages", {FinderActions::selectionUnavailable, SystemSettingsModule::unavailableText,
                                  ShortcutProblemText::sentence(toggle, ShortcutProblemText::Cause::heldElsewhere, "GNOME"),
                                  ShortcutProblemText::sentence(toggle, ShortcutProblemText::Cause::usedByDesktop, "")});
}

// The display control's names, the sidebar, the palette's filters and key help, the Tasks pane and the AI chat's
// default prompt.
TEST(ScreenWords, SectionsFiltersHelpAndDefaults) {
    QStringList texts;
    for (SettingsSection s : SettingsSections::allCases()) texts << SettingsSections::title(s);
    EXPECT_TRUE(texts.contains("Display"));
    for (FilterMode mode : FilterModes::all()) texts << FilterModes::displayName(mode) << FilterModes::placeholder(mode);
    // Both accessors return references to tables of the same type, so the loop goes over their
    // addresses and copies neither table.
    for (const auto* table : {&PaletteShortcuts::clipboardShortcuts(), &GitHubPaletteMode::shortcuts()})
        for (const auto& e : *table) texts << e.label;
    // The file shortcuts come from a function that takes an optional argument, so they get their
    // own loop; here they are asked for without a value.
    for (const auto& e : PaletteShortcuts::fileShortcuts(std::nullopt)) texts << e.label;
    EXPECT_TRUE(texts.contains("Preview"));
    // The module and the settings pane each word a profile's summary in their own function, so
    // both are collected for every default profile.
    for (const DisplayProfile& p : DisplayProfile::defaults())
        texts << BetterDisplayModule::profileSummary(p) << BetterDisplayPaneModel::profileSummary(p);
    // Adds the summary of a profile that holds nothing but its initial values.
    texts << BetterDisplayModule::profileSummary(DisplayProfile{});
    // Pins one complete summary, including "Night Light", the Linux counterpart of a name that the
    // pattern rejects.
    EXPECT_TRUE(texts.contains("Brightness 60% · Temp 4500K · Night Light on · Dark"));
    texts << AIProcessingConfig::defaultPaletteChatSystemPrompt();
    expectLinuxWords("sections, filters, key help, profiles, prompt", texts);

    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // The pane is never shown. findChildren goes through the whole widget tree and returns hidden
    // labels too.
    TasksPane pane(config, nullptr, std::make_shared<FakePasteboard>());
    QStringList tasks;
    for (const QLabel* label : pane.findChildren<QLabel*>()) tasks << label->text();
    // Shows that the labels were really there to be read.
    EXPECT_TRUE(tasks.contains("Keep a movable task counter on every workspace."));
    expectLinuxWords("Tasks pane", tasks);
}

TEST(ScreenWords, TrayMenuInEveryState) {
    MenuState state;
    state.accessibilityGranted = false; // the grant entry and its tooltip show too
    // Entries come from the same functions that build them for the tray, filled with sample
    // values, so no module has to run.
    state.status = {TimerTray::item({}), DictationWiring::stopItem()};
    state.modules = {BetterDisplayTray::item({{{"p", "Desk"}}, true, false}), TaskTray::item(false),
                     RoutineTray::item({"Next break in 20 min", false, "Today: 2 breaks"})};
    QStringList texts;
    // A std::function and not auto, because the lambda calls itself through the captured name.
    std::function<void(const QList<MenuEntry>&)> walk = [&](const QList<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            texts << e.title << e.toolTip;
            // Goes down into submenus, where many of the module entries sit.
            walk(e.submenu);
        }
    };
    // The menu is built from the state alone, so the walk needs no tray icon or window.
    walk(MenuModel::build(state));
    expectLinuxWords("tray menu", texts);
}

TEST(ScreenWords, GeneralPane) {
    auto trust = std::make_shared<FakeAccessibilityTrust>(); // not granted: the permission card shows
    // Has to be in the registry before the pane is built, or the pane would not find the ungranted
    // state.
    PlatformRegistry::shared().set<AccessibilityTrust>(trust);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    // Both lookups answer with nothing, so the texts do not depend on which applications the test
    // machine has installed.
    const ApplicationLookup none{[](const QString&) { return std::optional<InstalledApplication>(); },
                                 [] { return std::optional<InstalledApplication>(); }};
    GeneralPane pane(config, updates, none);
    pane.appearanceRow()->click(); // the Appearance page too
    QStringList texts;
    // Runs after the click above, so labels of the Appearance page are included. Tooltips count as
    // screen text too.
    for (const QLabel* label : pane.findChildren<QLabel*>()) texts << label->text() << label->toolTip();
    // A button paints its own text without a QLabel, so the loop over labels would miss it.
    for (const QAbstractButton* button : pane.findChildren<QAbstractButton*>()) texts << button->text() << button->toolTip();
    // The walk reaches the texts that once named macOS places.
    EXPECT_TRUE(texts.contains("Show in File Manager"));
    EXPECT_TRUE(texts.contains("Follow the system appearance."));
    expectLinuxWords("General pane", texts);
    // Reached even after a failed check, since the checks above are EXPECT and do not leave the
    // test. Otherwise the fake would stay registered for later tests.
    PlatformRegistry::shared().reset<AccessibilityTrust>();
}

} // namespace
