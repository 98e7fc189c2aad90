#pragma once

#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Coordinator/ShortcutProblemText.h"
#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Palette/HaldenModule.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CarbonHotkeyManager;
class CheatSheetManager;
class CommandPaletteModule;
class ConfigManager;
class EventTapManager;
class FileActions;
class RemoteControlPassthroughDetector;
class ShortcutRegistry;

// Turns the configuration into a running application: creates the feature modules in the fixed order,
// switches them on from their sections, activates them and registers their shortcuts, starts global hot keys,
// routes executed palette items, and reloads modules when the configuration or the overrides change.
// Main thread only.
class HaldenHUD;

class ModuleCoordinator : public QObject, public ModuleShell {
    Q_OBJECT
public:
    // Makes the module with a given id; nullptr for a module this build does not have.
    using ModuleFactory = std::function<std::shared_ptr<HaldenModule>(const QString& id)>;

    // What the coordinator does to the world outside the application; tests replace parts of it.
    struct Environment {
        std::function<bool(const QUrl&)> openURL;                  // web addresses through the default browser
        std::function<bool(const QString& scheme)> hasSchemeHandler; // an application handles the scheme
        std::function<void(const QString& text)> copyText;         // plain text onto the clipboard
        std::function<void(const QString& name)> recordEvent;      // usage events
        std::function<void(bool enabled)> setKeyboardToolsEnabled; // the keyboard tools' supervisors (Espanso)
        std::function<void()> startFeedback; // the feedback service reads its token and configures the kit
        std::function<void()> applyFeedback; // the feedback service follows a settled configuration change
        std::function<bool()> feedbackAvailable;                        // "Send Feedback…" is offered
        std::function<void(std::function<void()> openSettings)> presentFeedback;
        // Calls `changed` (for as long as `context` lives) whenever the feedback tool becomes available or not.
        std::function<void(QObject* context, std::function<void()> changed)> watchFeedbackAvailability;
        HaldenHUD* hud = nullptr; // the rows' outcomes; none: the shared display
        static Environment standard();
    };

    // The modules of this build (the tasks module and those that later join it).
    static ModuleFactory standardModules();

    ModuleCoordinator(ConfigManager& configManager, ModuleFactory makeModule = standardModules(),
                      Environment environment = Environment::standard(), QObject* parent = nullptr);
    ~ModuleCoordinator() override;

    void start();
    void stop();

    // Opens the settings window (at a section); set by the application delegate.
    std::function<void()> onShowSettings;
    std::function<void(SettingsSection)> onShowSettingsSection;
    // The window at `section`; the plain window when no section handler is set.
    void showSettingsSection(SettingsSection section);
    // The built-in AI actions every configuration carries; installed by the AI text actions when present.
    std::function<QList<AIWiring::BuiltInTemplate>()> builtInAIActions;

    const QList<std::shared_ptr<HaldenModule>>& modules() const { return m_modules; }
    std::shared_ptr<HaldenModule> module(const QString& id) const override;
    // The module with that id as its own type; nullptr when absent or of another type.
    template <class Module> std::shared_ptr<Module> moduleAs(const QString& id) const {
        return std::dynamic_pointer_cast<Module>(module(id));
    }
    ShortcutRegistry& shortcutRegistry() override { return *m_shortcutRegistry; }
    CarbonHotkeyManager* carbonHotkeyManager() const { return m_carbonHotkeyManager.get(); }
    EventTapManager* eventTapManager() const { return m_eventTapManager.get(); }
    CheatSheetManager& cheatSheetManager() { return *m_cheatSheetManager; }

    // The AI text actions' providers, installed at start and at every AI reload.
    AIProviderSlots aiProviders;

    // The palette, which the shell itself drives; every other module is reached through the table.
    std::shared_ptr<CommandPaletteModule> commandPaletteModule;

    // Opens the palette (the menu's "Open Command Palette"); nothing without the palette module.
    void showCommandPalette() override;
    // Hands the tray to every present module's row, in activation order; once, after start.
    void connectTray(ModuleTray& tray);

    // ModuleShell, for the rows of the module table.
    HaldenConfig configuration() const override { return currentConfig(); }
    void notifyPaletteItemsChanged() override { Q_EMIT paletteItemsChanged(); }
    QObject* lifetime() override { return this; }
    qsizetype registerShortcutsOf(const std::shared_ptr<HaldenModule>& module) override { return registerModuleShortcuts(module); }
    void setShortcutsRegistered(const std::shared_ptr<HaldenModule>& module, bool registered) override;
    const HaldenConfig& appliedConfiguration() const override { return m_appliedConfig; }
    bool followEnabledFlag(const std::shared_ptr<HaldenModule>& module, bool enabled) override;
    void showSettings(const QString& section) override;
    bool openURL(const QUrl& url) override { return m_environment.openURL && m_environment.openURL(url); }
    bool hasSchemeHandler(const QString& scheme) override {
        return m_environment.hasSchemeHandler && m_environment.hasSchemeHandler(scheme);
    }
    void copyToClipboard(const QString& text) override {
        if (m_environment.copyText) m_environment.copyText(text);
    }
    void openTerminal(const QString& folder) override;
    HaldenHUD& hud() override;
    void updateConfiguration(const std::function<void(HaldenConfig&)>& change) override;

    // The palette's items of every enabled module plus the application's own items.
    QList<CommandItem> gatherAllItems() const;
    static CommandItem openSettingsItem();
    static CommandItem sendFeedbackItem();
    // The delay between choosing "Send Feedback…" and presenting (the palette closes first).
    static constexpr int feedbackDelayMs = 250;
    // The cheat sheet's group title per module id ("quorlin" is "Quorlin", "webSearch" "Web Search", ...).
    static QHash<QString, QString> cheatSheetModuleNames();

    // One executed palette item ("moduleId", "actionId").
    void handlePaletteExecution(const QVariantMap& userInfo);

    // Debounced entry points of the configuration and overrides reloads.
    void configDidChange();
    void shortcutsDidChange();
    static constexpr int reloadDebounceMs = 400;
    void runConfigReloadPass();
    void runOverridesPass() override;

    // The binding of the open-settings shortcut from the general section.
    static ShortcutBinding openSettingsBinding(const GeneralConfig& general);
    static std::optional<ShortcutBinding> paletteToggleOverride(const GeneralConfig& general);

Q_SIGNALS:
    // A module's palette items changed; the palette gathers its items again.
    void paletteItemsChanged();

private:
    void createModules();
    void applyEnabledFlags(const HaldenConfig& config);
    void applyKeyboardTools(const KeyboardIntegrationConfig& keyboard);
    void runModuleSteps(ModuleRow::Step ModuleRow::*step);
    void activateModules();
    // Registers the module's bindings with handlers that record the use and call the module; gives their number.
    qsizetype registerModuleShortcuts(const std::shared_ptr<HaldenModule>& module);
    void seedBuiltInActionsIfNeeded();
    void connectPalette();
    void refreshPalette();
    void configureAI(const AIProcessingConfig& section);
    void applyPaletteShortcutOverride(const GeneralConfig& general);
    void registerOpenSettingsBinding(const GeneralConfig& general);
    void startHotkeys();
    void startEventTap(const HaldenConfig& config);
    void showCheatSheet(ModifierSet held);
    void startRemoteControlDetector(const GeneralConfig& general);
    void observeNotifications();
    void reportShortcutProblem(const QString& bindingId, ShortcutProblemText::Cause cause);

    // Reload steps.
    void reloadBindingsFollowingEnabled(const QString& moduleId);
    void reloadWebSearchSiteBindings();
    void reloadAIActions();
    void reloadGeneralSettings();

    // Palette routes.
    void openWebURL(const QString& text);
    // A site's stored address opens only as a web address; anything else is refused in the HUD.
    void openSiteAddress(const std::optional<QUrl>& url);
    void copyText(const QString& text);
    // "feedback.send": the overlay a moment later, with the settings window as the fallback target.
    void sendFeedback();
    // The shell's own wiring of the modules it serves: the palette's file actions, the launcher's pass-through
    // and the clipboard history's palette mode.
    void connectFileActions();
    void connectLauncher();
    void connectClipboard();

    HaldenConfig currentConfig() const;

    ConfigManager& m_configManager;
    ModuleFactory m_makeModule;
    Environment m_environment;
    QList<std::shared_ptr<HaldenModule>> m_modules;
    std::unique_ptr<ShortcutRegistry> m_shortcutRegistry;
    std::unique_ptr<EventTapManager> m_eventTapManager;
    std::unique_ptr<CarbonHotkeyManager> m_carbonHotkeyManager;
    std::unique_ptr<RemoteControlPassthroughDetector> m_remoteControlDetector;
    std::unique_ptr<CheatSheetManager> m_cheatSheetManager;
    QTimer m_configReloadTimer;
    QTimer m_shortcutsReloadTimer;
    HaldenConfig m_appliedConfig; // as start-up or the last reload pass applied it
    std::shared_ptr<FileActions> m_fileActions;
};
