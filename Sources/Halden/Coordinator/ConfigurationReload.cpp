// The coordinator's reaction to configuration and override changes.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "Halden/App/AppearanceManager.h"
#include "HaldenCore/Core/Logging.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "Halden/Coordinator/LauncherWiring.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/EventTapManager.h"
#include "HotkeyEngine/RemoteControlPassthroughDetector.h"
#include "HotkeyEngine/ShortcutRegistry.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcCoordinator)

void ModuleCoordinator::configDidChange() { m_configReloadTimer.start(); }

// Only starts a timer, as configDidChange() does with its own; no binding changes inside this
// call.
void ModuleCoordinator::shortcutsDidChange() { m_shortcutsReloadTimer.start(); }

void ModuleCoordinator::runOverridesPass() {
    // Replaces the whole set, so an override removed from the configuration goes too. The
    // palette's own override is applied after it.
    m_shortcutRegistry->replaceOverrides(m_configManager.shortcutOverrides());
    applyPaletteShortcutOverride(currentConfig().general);
}

void ModuleCoordinator::runConfigReloadPass() {
    qCInfo(lcCoordinator) << "Configuration reload pass";
    // Copied before the first step: if the configuration changes while the pass runs, the applied
    // copy still differs from the current one.
    const HaldenConfig seen = currentConfig(); // becomes the applied one: a later change is seen by the next pass
    reloadBindingsFollowingEnabled(QStringLiteral("windowManagement"));
    // The launcher gets its new bindings before its shortcuts are registered again below.
    if (const auto launcher = moduleAs<ApplicationLauncherModule>(ApplicationLauncherModule::moduleId))
        launcher->bindings = LauncherWiring::bindings(currentConfig(), QDir::homePath());
    reloadBindingsFollowingEnabled(QStringLiteral("applicationLauncher"));
    reloadWebSearchSiteBindings();
    reloadAIActions();
    reloadGeneralSettings();
    // Follows the steps above that register bindings again, so the overrides are laid over the new
    // ones.
    runOverridesPass();
    applyKeyboardTools(currentConfig().keyboard);
    // A row's reload may register bindings after the overrides pass above; the dictation row
    // therefore runs that pass again itself.
    runModuleSteps(&ModuleRow::reload);
    // Set only now, so during the steps above m_appliedConfig still holds the configuration
    // applied before.
    m_appliedConfig = seen;
    refreshPalette();
    if (m_environment.applyFeedback) m_environment.applyFeedback();
}

// A module's bindings are live only while the module is enabled; the module's own flag is not changed here.
void ModuleCoordinator::reloadBindingsFollowingEnabled(const QString& moduleId) {
    const auto m = module(moduleId);
    if (!m) return;
    // Done before the enabled check, so a module that was switched off loses its bindings and one
    // that is on does not get them twice.
    m_shortcutRegistry->unregisterAll(moduleId);
    if (m->isEnabled()) registerModuleShortcuts(m);
}

void ModuleCoordinator::reloadWebSearchSiteBindings() {
    // Clears the bindings of all sites first, so those of sites that were removed or no longer
    // have a key do not stay behind.
    m_shortcutRegistry->unregisterAll(QStringLiteral("webSearch"));
    for (const WebSearchSite& site : currentConfig().webSearch.sites) {
        if (!site.keyCode) continue;
        const ShortcutBinding binding{QStringLiteral("webSearch.") + site.id, QStringLiteral("webSearch"),
                                      site.displayName, site.keyCode, site.effectiveModifiers(),
                                      ModifierMatchStrategy::sideAgnostic};
        QPointer<ModuleCoordinator> self = this;
        // The handler holds its own copy of the site; an edited address takes effect when this
        // function registers the site again.
        m_shortcutRegistry->registerBinding(binding, [self, site] {
            if (self) self->openSiteAddress(site.url(QString()));
        });
    }
}

void ModuleCoordinator::reloadAIActions() {
    // Seeding comes first because both the provider setup and the bindings below read the
    // configuration afterwards. The provider setup runs even without the text module.
    if (module(QStringLiteral("aiTextProcessing"))) seedBuiltInActionsIfNeeded();
    configureAI(currentConfig().aiProcessing);
    if (!module(QStringLiteral("aiTextProcessing"))) return;
    reloadBindingsFollowingEnabled(QStringLiteral("aiTextProcessing"));
}

void ModuleCoordinator::reloadGeneralSettings() {
    // One copy for all the settings below, so they come from the same state of the configuration.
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

bool ModuleCoordinator::followEnabledFlag(const std::shared_ptr<HaldenModule>& m, bool enabled) {
    // False means the flag already matched and nothing was touched; true tells the caller that the
    // module was switched.
    if (m->isEnabled() == enabled) return false;
    m->setEnabled(enabled);
    // Bindings go before deactivate(), so no shortcut reaches a module that has been shut down.
    m_shortcutRegistry->unregisterAll(m->id());
    if (!enabled) {
        m->deactivate();
        return true;
    }
    registerModuleShortcuts(m);
    return true;
}
