/*
 * Exercises UpdateManager with a fake updater and with none. With one, the manager mirrors its two
 * preferences, forwards real changes and passes checks on; without one, a check fails with a
 * notAvailable error and the switches live in UserDefaults.
 */
#include "Halden/Update/UpdateManager.h"

#include "Support/FakeSoftwareUpdater.h"
#include "Support/RecordingHUDPresenter.h"

#include "HaldenCore/Core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(UpdateManager, WithoutAnUpdaterAChecksReportsTheTypedUnavailableError) {
    // The manager is never handed this recorder, yet its message arrives here, so the recorder
    // must exist before the check runs.
    RecordingHUDPresenter hud;
    UpdateManager manager(nullptr);
    EXPECT_FALSE(manager.isAvailable());
    const auto outcome = manager.checkForUpdates();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_EQ(hud.messages, QStringList{"Software update is not available on this system."});
}

TEST(UpdateManager, MirrorsThePreferencesAndWritesOnlyChanges) {
    auto updater = std::make_shared<FakeSoftwareUpdater>();
    updater->checks = true;
    UpdateManager manager(updater);
    EXPECT_TRUE(manager.automaticallyChecksForUpdates());
    EXPECT_FALSE(manager.automaticallyDownloadsUpdates());
    // Drops whatever construction recorded. Setting true over true then leaves the list empty,
    // while downloads going from false to true adds one entry.
    updater->calls.clear();
    manager.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->calls.isEmpty());
    manager.setAutomaticallyDownloadsUpdates(true);
    EXPECT_EQ(updater->calls, QStringList{"downloads=1"});
    updater->checks = false;
    manager.refreshPreferences();
    EXPECT_FALSE(manager.automaticallyChecksForUpdates());
    EXPECT_TRUE(manager.checkForUpdates().has_value());
    EXPECT_EQ(updater->calls.last(), "check");
}

// Without an updater the two switches keep the user's choice across restarts.
TEST(UpdateManager, WithoutAnUpdaterThePreferencesPersistInTheUserDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath("defaults.ini");
    {
        // The inner scope destroys the first manager and its defaults after the sync, so the
        // second pair starts from what the file holds.
        UserDefaults defaults(file);
        UpdateManager manager(nullptr, &defaults);
        EXPECT_FALSE(manager.automaticallyChecksForUpdates());
        manager.setAutomaticallyChecksForUpdates(true);
        manager.setAutomaticallyDownloadsUpdates(true);
        manager.setAutomaticallyDownloadsUpdates(false);
        defaults.sync();
    }
    UserDefaults defaults(file);
    UpdateManager restarted(nullptr, &defaults);
    EXPECT_TRUE(restarted.automaticallyChecksForUpdates());
    EXPECT_FALSE(restarted.automaticallyDownloadsUpdates());
}
