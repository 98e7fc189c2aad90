// The coordinator's reaction to configuration and override changes.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "Halden/App/AppearanceManager.h"
#include "HaldenCore/Core/Logging.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "Halden/Coordinator/LauncherWiring.h"
#include "CommandPalette/Integrations/ReachyModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/EventTapManager.h"
#include "HotkeyEngine/RemoteControlPassthroughDetector.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcCoordinator)

void ModuleCoordinator::configDidChange() { m_configReloadTimer.start(); }

void ModuleCoordinator::shortcutsDidChange() { m_shortcutsReloadTimer.start(); }

void ModuleCoordinator::runOverridesPass() {
    m_shortcutRegistry->replaceOverrides(m_configManager.shortcutOverrides());
    applyPaletteShortcutOverride(currentConfig().general);
}

void ModuleCoordinator::runConfigReloadPass() {
    qCInfo(lcCoordinator) << "Configuration reload pass";
    reloadBindingsFollowingEnabled(QStringLiteral("windowManagement"));
    if (applicationLauncherModule)
        applicationLauncherModule->bindings = LauncherWiring::bindings(currentConfig(), QDir::homePath());
    reloadBindingsFollowingEnabled(QStringLiteral("applicationLauncher"));
    reloadWebSearchSiteBindings();
    reloadAIActions();
    reloadGeneralSettings();
    runOverridesPass();
    reloadWhatsAppModule();
    reloadReachyModule();
    reloadYourlsModule();
    reloadTimeTrackingModule();
    reloadShortcutsModule();
    reloadTaskIntegrationModule();
    applyKeyboardTools(currentConfig().keyboard);
    runModuleSteps(&ModuleRow::reload);
    refreshPalette();
    if (m_environment.applyFeedback) m_environment.applyFeedback();
}

// A module's bindings are live only while the module is enabled; the module's own flag is not changed here.
void ModuleCoordinator::reloadBindingsFollowingEnabled(const QString& moduleId) {
    const auto m = module(moduleId);
    if (!m) return;
    m_shortcutRegistry->unregisterAll(moduleId);
    if (m->isEnabled()) registerModuleShortcuts(m);
}

void ModuleCoordinator::reloadWebSearchSiteBindings() {
    m_shortcutRegistry->unregisterAll(QStringLiteral("webSearch"));
    for (const WebSearchSite& site : currentConfig().webSearch.sites) {
        if (!site.keyCode) continue;
        const ShortcutBinding binding{QStringLiteral("webSearch.") + site.id, QStringLiteral("webSearch"),
                                      site.displayName, site.keyCode, site.effectiveModifiers(),
                                      ModifierMatchStrategy::sideAgnostic};
        QPointer<ModuleCoordinator> self = this;
        m_shortcutRegistry->registerBinding(binding, [self, site] {
            if (self) self->openSiteAddress(site.url(QString()));
        });
    }
}

void ModuleCoordinator::reloadAIActions() {
    if (module(QStringLiteral("aiTextProcessing"))) seedBuiltInActionsIfNeeded();
    configureAI(currentConfig().aiProcessing);
    if (!module(QStringLiteral("aiTextProcessing"))) return;
    reloadBindingsFollowingEnabled(QStringLiteral("aiTextProcessing"));
}

void ModuleCoordinator::reloadGeneralSettings() {
    const HaldenConfig config = currentConfig();
    if (m_eventTapManager) m_eventTapManager->setHoldDelay(config.general.cheatSheetHoldDelay);
    if (m_remoteControlDetector) m_remoteControlDetector->setEnabled(config.general.remoteControlPassthrough);
    AppearanceManager::apply(config.general.appearance);
    Logging::setDebugLogging(config.general.debugLogging);
    if (m_eventTapManager) m_eventTapManager->setHyperKeyConfig(config.hyperKey.enabled, config.hyperKey.triggerKey);
    // The palette override is laid again by the overrides pass that follows.
    m_shortcutRegistry->unregister(QStringLiteral("quorlin.openSettings"));
    registerOpenSettingsBinding(config.general);
}

void ModuleCoordinator::reloadReachyModule() {
    if (!reachyModule) return;
    const bool was = reachyModule->isEnabled();
    const bool now = currentConfig().reachy.enabled;
    reachyModule->setEnabled(now);
    if (was && now) reachyModule->reloadConfig();
    else if (was) reachyModule->deactivate(); // gives an owned volume duck back at once
    Q_EMIT paletteItemsChanged();
}

void ModuleCoordinator::reloadWhatsAppModule() {
    const auto m = module(QStringLiteral("whatsapp"));
    if (!m) return;
    const bool was = m->isEnabled();
    const bool now = currentConfig().whatsapp.enabled;
    m->setEnabled(now);
    if (!was && now) m->activate();
}

void ModuleCoordinator::reloadYourlsModule() {
    const auto m = module(QStringLiteral("yourls"));
    if (!m) return;
    const bool now = currentConfig().yourls.enabled;
    m->setEnabled(now);
    // The registry lays the stored overrides over what is registered afresh.
    if (now) reRegister(m->id());
    else m_shortcutRegistry->unregisterAll(m->id());
    Q_EMIT paletteItemsChanged();
}

void ModuleCoordinator::reloadTimeTrackingModule() {
    const auto m = module(QStringLiteral("timeTracking"));
    if (!m) return;
    const TimeTrackingConfig section = currentConfig().timeTracking;
    if (m_lastAppliedTimeTrackingConfig && *m_lastAppliedTimeTrackingConfig == section) return;
    m_lastAppliedTimeTrackingConfig = section;
    const bool was = m->isEnabled();
    m->setEnabled(section.enabled);
    if (was) m->deactivate();
    if (section.enabled) m->activate();
}

void ModuleCoordinator::reloadShortcutsModule() {
    const auto m = module(QStringLiteral("shortcuts"));
    if (!m) return;
    const bool was = m->isEnabled();
    const bool now = currentConfig().shortcuts.enabled;
    m->setEnabled(now);
    if (!was && now) m->activate();
    if (was && !now) m->deactivate();
}

bool ModuleCoordinator::followEnabledFlag(const std::shared_ptr<HaldenModule>& m, bool enabled) {
    if (m->isEnabled() == enabled) return false;
    m->setEnabled(enabled);
    m_shortcutRegistry->unregisterAll(m->id());
    if (!enabled) {
        m->deactivate();
        return true;
    }
    registerModuleShortcuts(m);
    return true;
}

void ModuleCoordinator::reloadTaskIntegrationModule() {
    if (!taskIntegrationModule) return;
    const TaskIntegrationConfig section = currentConfig().tasks;
    if (m_lastAppliedTaskConfig && *m_lastAppliedTaskConfig == section) return;
    m_lastAppliedTaskConfig = section;
    const bool was = taskIntegrationModule->isEnabled();
    taskIntegrationModule->setEnabled(section.enabled);
    taskIntegrationModule->apply(section);
    if (!was && section.enabled) taskIntegrationModule->activate();
    if (was && !section.enabled) taskIntegrationModule->deactivate();
}
