#include "Halden/Update/UpdateManager.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/SoftwareUpdater.h"

UpdateManager& UpdateManager::shared() {
    static UpdateManager* manager = new UpdateManager(PlatformRegistry::shared().get<SoftwareUpdater>());
    return *manager;
}

UpdateManager::UpdateManager(std::shared_ptr<SoftwareUpdater> updater, QObject* parent)
    : QObject(parent), m_updater(std::move(updater)) {
    refreshPreferences();
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on) {
    if (on == m_automaticallyChecks) return;
    m_automaticallyChecks = on;
    if (m_updater) m_updater->setAutomaticallyChecksForUpdates(on);
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void UpdateManager::setAutomaticallyDownloadsUpdates(bool on) {
    if (on == m_automaticallyDownloads) return;
    m_automaticallyDownloads = on;
    if (m_updater) m_updater->setAutomaticallyDownloadsUpdates(on);
    Q_EMIT automaticallyDownloadsUpdatesChanged();
}

void UpdateManager::refreshPreferences() {
    if (!m_updater) return;
    setAutomaticallyChecksForUpdates(m_updater->automaticallyChecksForUpdates());
    setAutomaticallyDownloadsUpdates(m_updater->automaticallyDownloadsUpdates());
}

Result<void, PlatformError> UpdateManager::checkForUpdates() {
    Result<void, PlatformError> outcome =
        m_updater ? m_updater->checkForUpdates({}) : failure(PlatformError::notAvailable(featureName));
    if (!outcome) HaldenHUD::shared().showError(outcome.error().description());
    return outcome;
}
