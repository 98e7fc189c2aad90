/*
 * Keeps a cached copy of the two update preferences in step with one store: the updater when there
 * is one, otherwise the user defaults. The constructor fills the cache through
 * refreshPreferences(), which uses the public setters, so a change signal fires only when a value
 * differs from the cache.
 */
#include "Halden/Update/UpdateManager.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/SoftwareUpdater.h"

UpdateManager& UpdateManager::shared() {
    // Never deleted, so its destructor does not run during static teardown.
    static UpdateManager* manager =
        new UpdateManager(PlatformRegistry::shared().get<SoftwareUpdater>(), &UserDefaults::shared());
    return *manager;
}

UpdateManager::UpdateManager(std::shared_ptr<SoftwareUpdater> updater, UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_updater(std::move(updater)), m_defaults(defaults) {
    refreshPreferences();
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on) {
    if (on == m_automaticallyChecks) return;
    m_automaticallyChecks = on;
    if (m_updater) m_updater->setAutomaticallyChecksForUpdates(on);
    else if (m_defaults) m_defaults->setValue(checksKey, on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void UpdateManager::setAutomaticallyDownloadsUpdates(bool on) {
    if (on == m_automaticallyDownloads) return;
    m_automaticallyDownloads = on;
    if (m_updater) m_updater->setAutomaticallyDownloadsUpdates(on);
    else if (m_defaults) m_defaults->setValue(downloadsKey, on);
    Q_EMIT automaticallyDownloadsUpdatesChanged();
}

void UpdateManager::refreshPreferences() {
    if (!m_updater) {
        if (!m_defaults) return;
        // With nothing stored both values read false, which equals the initial cache, so the
        // setters return early and write nothing. A stored true updates the cache, is written back
        // unchanged and emits the signal.
        setAutomaticallyChecksForUpdates(m_defaults->value(checksKey, false).toBool());
        setAutomaticallyDownloadsUpdates(m_defaults->value(downloadsKey, false).toBool());
        return;
    }
    setAutomaticallyChecksForUpdates(m_updater->automaticallyChecksForUpdates());
    setAutomaticallyDownloadsUpdates(m_updater->automaticallyDownloadsUpdates());
}

Result<void, PlatformError> UpdateManager::checkForUpdates() {
    Result<void, PlatformError> outcome =
        m_updater ? m_updater->checkForUpdates({}) : failure(PlatformError::notAvailable(featureName));
    if (!outcome) HaldenHUD::shared().showError(outcome.error().description());
    return outcome;
}
