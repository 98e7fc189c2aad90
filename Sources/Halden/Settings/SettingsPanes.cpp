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
#include "Halden/Settings/ShortcutExplorerView.h"
#include "Halden/Settings/Routine/RoutinePane.h"
#include "Halden/Update/UpdateManager.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Services/KeychainManager.h"

SettingsModules& SettingsModules::shared() {
    static SettingsModules modules;
    return modules;
}

QWidget* SettingsPanes::detailPane(SettingsSection section, const SettingsPaneContext& context) {
    using S = SettingsSection;
    switch (section) {
    case S::general: return new GeneralPane(context.configManager, UpdateManager::shared(), ApplicationLookup::desktop());
    case S::aiProcessing:
        return new AIProcessingPane({context.configManager, KeychainManager::shared(), ChatGPTAccount::shared(), OpenRouterSignIn::shared()});
    case S::tasks: return new TasksPane(context.configManager, SettingsModules::shared().tasks.lock());
    case S::keyboard: return new KeyboardPane(KanataRuntime::shared(), EspansoRuntime::shared());
    case S::shortcuts: return new ShortcutsPane(context.configManager);
    case S::windowManagement: return new WindowManagementPane(context.configManager);
    case S::appleShortcuts: return new AppleShortcutsPane(SettingsModules::shared().appleShortcuts.lock());
    case S::yourls: return new YourlsPane(context.configManager, SettingsModules::shared().yourls.lock());
    case S::timeTracking: return new TimeTrackingPane(context.configManager, SettingsModules::shared().timeTracking.lock());
    case S::reachy: return new ReachyPane(context.configManager, SettingsModules::shared().reachy.lock());
    case S::obsidian: return new ObsidianPane(context.configManager, ObsidianVaultDetector::shared(), ObsidianCLI::shared());
    case S::github: return new GitHubPane(context.configManager, SettingsModules::shared().github.lock());
    case S::homeAssistant: return new HomeAssistantPane(context.configManager, SettingsModules::shared().homeAssistant.lock());
    case S::finder: return new FinderPane(context.configManager);
    case S::search: return new SearchPane(context.configManager);
    case S::integrationStore: return new IntegrationStorePane(context.configManager, KanataRuntime::shared(), context.onNavigateToSettings);
    case S::webSearch: return new WebSearchPane(context.configManager);
    case S::applications: return new ApplicationsPane(context.configManager);
    case S::betterDisplay: return new BetterDisplayPane(context.configManager, BetterDisplayClient::shared());
    case S::clipboard: return new ClipboardPane(context.configManager, SettingsModules::shared().clipboard.lock());
    case S::advanced: return new AdvancedPane(context.configManager);
    case S::whatsapp: return new WhatsAppPane(context.configManager);
    case S::voiceTranscription: return new VoiceTranscriptionPane(context.configManager);
    case S::routine:
        if (auto routine = SettingsModules::shared().routine.lock()) return new RoutinePane(context.configManager, routine);
        return nullptr;
    case S::textCleanup: return new TextCleanupPane(context.configManager, SettingsModules::shared().textCleanup.lock());
    case S::mouse: return new MousePane(context.configManager);
    case S::modes: return new ModesPane(context.configManager);
    case S::typingSimulator:
        return new TypingSimulatorPane(context.configManager, SettingsModules::shared().typingSimulator.lock());
    }
    return nullptr;
}
