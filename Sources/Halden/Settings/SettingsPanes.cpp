#include "Halden/Settings/SettingsPanes.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Advanced/AdvancedPane.h"
#include "Halden/Settings/Apps/ApplicationsPane.h"
#include "Halden/Settings/Display/BetterDisplayPane.h"
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "Halden/Settings/Features/WindowManagementPane.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/Integrations/ObsidianPane.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/ReachyPane.h"
#include "Halden/Settings/Integrations/TimeTrackingPane.h"
#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Modes/ModesPane.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Palette/SearchPane.h"
#include "Halden/Settings/Store/IntegrationStorePane.h"
#include "Halden/Settings/WebSearch/WebSearchPane.h"
#include "Halden/Settings/TasksPane.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"
#include "Halden/Settings/Features/TextCleanupPane.h"
#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/SettingsSearchIndex.h"
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/Routine/RoutinePane.h"
#include "Halden/Update/UpdateManager.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "ClipboardManager/ClipboardManagerModule.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/ReachyModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "CommandPalette/Tools/ShortcutsModule.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "TaskIntegration/TaskIntegrationModule.h"
#include "WritingTools/TextCleanupModule.h"
#include "WritingTools/TypingSimulatorModule.h"

SettingsModules& SettingsModules::shared() {
    static SettingsModules modules;
    return modules;
}

namespace {

using S = SettingsSection;
using Context = SettingsPaneContext;
const SettingsModules& modules() { return SettingsModules::shared(); }

QList<SettingsPaneEntry> makeEntries() {
    return {
        {S::general, [](const Context& c) { return new GeneralPane(c.configManager, UpdateManager::shared(), ApplicationLookup::desktop()); },
         GeneralPane::searchRows},
        {S::shortcuts, [](const Context& c) { return new ShortcutsPane(c.configManager); }, ShortcutsPane::searchRows},
        {S::keyboard, [](const Context&) { return new KeyboardPane(KanataRuntime::shared(), EspansoRuntime::shared()); },
         KeyboardPane::searchRows},
        {S::advanced, [](const Context& c) { return new AdvancedPane(c.configManager); }, AdvancedPane::searchRows},
        {S::windowManagement, [](const Context& c) { return new WindowManagementPane(c.configManager); }, WindowManagementPane::searchRows},
        {S::clipboard, [](const Context& c) { return new ClipboardPane(c.configManager, modules().get<ClipboardManagerModule>(QStringLiteral("clipboardManager"))); },
         ClipboardPane::searchRows},
        {S::finder, [](const Context& c) { return new FinderPane(c.configManager); }, FinderPane::searchRows},
        {S::mouse, [](const Context& c) { return new MousePane(c.configManager); }, MousePane::searchRows},
        {S::modes, [](const Context& c) { return new ModesPane(c.configManager); }, ModesPane::searchRows},
        {S::search, [](const Context& c) { return new SearchPane(c.configManager); }, SearchPane::searchRows},
        {S::applications, [](const Context& c) { return new ApplicationsPane(c.configManager); }, ApplicationsPane::searchRows},
        {S::webSearch, [](const Context& c) { return new WebSearchPane(c.configManager); }, WebSearchPane::searchRows},
        {S::integrationStore,
         [](const Context& c) { return new IntegrationStorePane(c.configManager, KanataRuntime::shared(), c.onNavigateToSettings); },
         IntegrationStorePane::searchRows},
        {S::aiProcessing,
         [](const Context& c) {
             return new AIProcessingPane({c.configManager, KeychainManager::shared(), ChatGPTAccount::shared(), OpenRouterSignIn::shared()});
         },
         AIProcessingPane::searchRows},
        {S::voiceTranscription, [](const Context& c) { return new VoiceTranscriptionPane(c.configManager); },
         VoiceTranscriptionPane::searchRows},
        {S::github, [](const Context& c) { return new GitHubPane(c.configManager, modules().get<GitHubModule>(QStringLiteral("github"))); }, GitHubPane::searchRows},
        {S::obsidian,
         [](const Context& c) { return new ObsidianPane(c.configManager, ObsidianVaultDetector::shared(), ObsidianCLI::shared()); },
         ObsidianPane::searchRows},
        {S::whatsapp, [](const Context& c) { return new WhatsAppPane(c.configManager); }, WhatsAppPane::searchRows},
        {S::betterDisplay, [](const Context& c) { return new BetterDisplayPane(c.configManager, BetterDisplayClient::shared()); },
         BetterDisplayPane::searchRows},
        {S::homeAssistant, [](const Context& c) { return new HomeAssistantPane(c.configManager, modules().get<HomeAssistantModule>(QStringLiteral("homeAssistant"))); },
         HomeAssistantPane::searchRows},
        {S::reachy, [](const Context& c) { return new ReachyPane(c.configManager, modules().get<ReachyModule>(QStringLiteral("reachy"))); }, ReachyPane::searchRows},
        {S::yourls, [](const Context& c) { return new YourlsPane(c.configManager, modules().get<YourlsModule>(QStringLiteral("yourls"))); }, YourlsPane::searchRows},
        {S::timeTracking, [](const Context& c) { return new TimeTrackingPane(c.configManager, modules().get<TimeTrackingModule>(QStringLiteral("timeTracking"))); },
         TimeTrackingPane::searchRows},
        // Its one row is the index's own (the Apple Shortcuts row).
        {S::appleShortcuts, [](const Context&) { return new AppleShortcutsPane(modules().get<ShortcutsModule>(QStringLiteral("shortcuts"))); }, nullptr},
        {S::tasks, [](const Context& c) { return new TasksPane(c.configManager, modules().get<TaskIntegrationModule>(QStringLiteral("tasks"))); }, TasksPane::searchRows},
        {S::routine,
         [](const Context& c) -> QWidget* {
             if (auto routine = modules().get<RoutineModule>(QStringLiteral("routine"))) return new RoutinePane(c.configManager, routine);
             return nullptr;
         },
         RoutinePane::searchRows},
        {S::textCleanup, [](const Context& c) { return new TextCleanupPane(c.configManager, modules().get<TextCleanupModule>(QStringLiteral("textCleanup"))); },
         TextCleanupPane::searchRows},
        {S::typingSimulator,
         [](const Context& c) { return new TypingSimulatorPane(c.configManager, modules().get<TypingSimulatorModule>(QStringLiteral("typingSimulator"))); },
         TypingSimulatorPane::searchRows},
    };
}

} // namespace

const QList<SettingsPaneEntry>& SettingsPanes::entries() {
    static const QList<SettingsPaneEntry> list = makeEntries();
    return list;
}

QWidget* SettingsPanes::detailPane(SettingsSection section, const SettingsPaneContext& context) {
    for (const SettingsPaneEntry& entry : entries())
        if (entry.section == section) return entry.make ? entry.make(context) : nullptr;
    return nullptr;
}
