#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QObject>

#include <memory>

class SoftwareUpdater;
class UserDefaults;

// The application's one contact with the self-updater: mirrors its two preferences for the General pane and
// starts a check the user asked for. Without an updater on this system a check reports the typed
// "not available" error through the heads-up display, and the two preferences are kept in the user defaults
// instead, so the switches keep what the user chose. Main thread only.
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
public:
    // The updater installed in the platform registry, if any.
    static UpdateManager& shared();
    explicit UpdateManager(std::shared_ptr<SoftwareUpdater> updater, UserDefaults* defaults = nullptr,
                           QObject* parent = nullptr);

    static inline const QString featureName = QStringLiteral("Software update");
    // Where the preferences live without an updater.
    static inline const QString checksKey = QStringLiteral("updates.automaticallyChecks");
    static inline const QString downloadsKey = QStringLiteral("updates.automaticallyDownloads");

    bool isAvailable() const { return m_updater != nullptr; }

    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const { return m_automaticallyDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on);

    // Reads both preferences from the updater again.
    void refreshPreferences();

    // A check started by the user; failures (no updater here) are shown as a heads-up error and returned.
    Result<void, PlatformError> checkForUpdates();

Q_SIGNALS:
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();

private:
    std::shared_ptr<SoftwareUpdater> m_updater;
    UserDefaults* m_defaults = nullptr;
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
};
