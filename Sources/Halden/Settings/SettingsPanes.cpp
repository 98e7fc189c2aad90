/*
 * Holds the table that ties each settings section to its title, icon, sidebar group, pane factory
 * and search rows. The table is built once, on first use, and callers reach it whole through
 * `entries` or by section through `entry`. Entries store functions instead of widgets, so a pane
 * comes into being only when `detailPane` calls its factory with a context. Factories that need a
 * running module get it from the shared `SettingsModules`.
 */
#include "Halden/Settings/SettingsPanes.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/Advanced/AdvancedPane.h"
#include "Halden/Settings/Apps/ApplicationsPane.h"
#include "Halden/Settings/Display/BetterDisplayPane.h"
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "Halden/Settings/Features/TextCleanupPane.h"
#include "Halden/Settings/Features/WindowManagementPane.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/ObsidianPane.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/Integrations/TimeTrackingPane.h"
#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Modes/ModesPane.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Palette/SearchPane.h"
#include "Halden/Settings/Routine/RoutinePane.h"
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/Store/IntegrationStorePane.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"
#include "Halden/Settings/WebSearch/WebSearchPane.h"
#include "Halden/Update/UpdateManager.h"
#include "ClipboardManager/ClipboardManagerModule.h"

SettingsModules& SettingsModules::shared() {
    // Made on the first call and shared from then on. Its `find` starts empty, and until it is set
    // `get` returns null for any id.
    static SettingsModules modules;
    return modules;
}

namespace {

using S = SettingsSection;
using G = SettingsSidebarGroup;
using Context = SettingsPaneContext;

// The sections in case order: the shell's own here, each module's from beside its pane.
QList<SettingsPaneEntry> makeEntries() {
    // The order of the rows is behaviour: the settings search gathers pane rows in this order, and
    // `entry` returns the first match, so a section should appear once. Fields are filled by
    // position: section, title, icon, integration id, group, factory, search rows. The two after
    // them, `shortcuts` and `samples`, stay empty for the entries written out here. The factories
    // written here capture nothing and give the new pane no parent, so whoever calls one has to
    // place the widget or delete it.
    return {
        {S::general, "General", "gearshape", nullptr, G::essentials,
         [](const Context& c) { return new GeneralPane(c.configManager, UpdateManager::shared(), ApplicationLookup::desktop()); },
         GeneralPane::searchRows},
        {S::shortcuts, "Shortcuts", "keyboard", nullptr, G::essentials,
         [](const Context& c) { return new ShortcutsPane(c.configManager); }, ShortcutsPane::searchRows},
        KeyboardPane::entry(),
        {S::advanced, "Advanced", "wrench.and.screwdriver", nullptr, G::advanced,
         [](const Context& c) { return new AdvancedPane(c.configManager); }, AdvancedPane::searchRows},
        {S::windowManagement, "Windows", "macwindow.on.rectangle", nullptr, G::builtIn,
         [](const Context& c) { return new WindowManagementPane(c.configManager); }, WindowManagementPane::searchRows},
        {S::clipboard, "Clipboard", "doc.on.clipboard", nullptr, G::builtIn,
         [](const Context& c) {
             // The module is looked up when the pane is built, not when this table is, so one
             // registered after the table was made is still found. An absent module, or one of
             // another type, reaches the pane as a null pointer.
             return new ClipboardPane(c.configManager,
                                      SettingsModules::shared().get<ClipboardManagerModule>(QStringLiteral("clipboardManager")));
         },
         ClipboardPane::searchRows},
        {S::finder, "File Manager", "folder.badge.gearshape", nullptr, G::builtIn,
         [](const Context& c) { return new FinderPane(c.configManager); }, FinderPane::searchRows},
        MousePane::entry(),
        ModesPane::entry(),
        {S::search, "Search Palette", "magnifyingglass", nullptr, G::essentials,
         [](const Context& c) { return new SearchPane(c.configManager); }, SearchPane::searchRows},
        {S::applications, "Applications", "app.badge.checkmark", nullptr, G::builtIn,
         [](const Context& c) { return new ApplicationsPane(c.configManager); }, ApplicationsPane::searchRows},
        {S::webSearch, "Web Search", "globe", nullptr, G::builtIn,
         [](const Context& c) { return new WebSearchPane(c.configManager); }, WebSearchPane::searchRows},
        {S::integrationStore, "Integration Store", "puzzlepiece.extension", nullptr, G::integrations,
         [](const Context& c) { return new IntegrationStorePane(c.configManager, KanataRuntime::shared(), c.onNavigateToSettings); },
         IntegrationStorePane::searchRows},
        AIProcessingPane::entry(),
        {S::voiceTranscription, "Voice Transcription", "mic.fill", nullptr, G::builtIn,
         [](const Context& c) { return new VoiceTranscriptionPane(c.configManager); }, VoiceTranscriptionPane::searchRows},
        GitHubPane::entry(),
        ObsidianPane::entry(),
        WhatsAppPane::entry(),
        BetterDisplayPane::entry(),
        HomeAssistantPane::entry(),
        ReachyPane::entry(),
        YourlsPane::entry(),
        TimeTrackingPane::entry(),
        AppleShortcutsPane::entry(),
        TasksPane::entry(),
        RoutinePane::entry(),
        TextCleanupPane::entry(),
        TypingSimulatorPane::entry(),
    };
}

} // namespace

const QList<SettingsPaneEntry>& SettingsPanes::entries() {
    // Built on the first call and never changed afterwards, which is why `entry` can hand out
    // pointers into it that stay valid. Building it runs the modules' `entry()` functions but none
    // of the factories written above.
    static const QList<SettingsPaneEntry> list = makeEntries();
    return list;
}

const SettingsPaneEntry* SettingsPanes::entry(SettingsSection section) {
    // Binds by reference: the address returned must be that of the stored entry, not of a loop
    // copy.
    for (const SettingsPaneEntry& e : entries())
        if (e.section == section) return &e;
    // Callers have to allow for null, as `detailPane` does.
    return nullptr;
}

QWidget* SettingsPanes::detailPane(SettingsSection section, const SettingsPaneContext& context) {
    const SettingsPaneEntry* e = entry(section);
    // Null comes back in two cases: no entry names the section, or its entry has no factory. The
    // second test is needed because calling an empty `std::function` throws. Nothing is cached
    // here, so each call runs the factory again.
    return e && e->make ? e->make(context) : nullptr;
}
