#include "Halden/Update/UpdateManager.h"

#include "Support/FakeSoftwareUpdater.h"
#include "Support/RecordingHUDPresenter.h"

#include <gtest/gtest.h>

TEST(UpdateManager, WithoutAnUpdaterAChecksReportsTheTypedUnavailableError) {
    RecordingHUDPresenter hud;
    UpdateManager manager(nullptr);
    EXPECT_FALSE(manager.isAvailable());
    const auto outcome = manager.checkForUpdates();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_EQ(hud.messages, QStringList{"Software updates is not available on this system."});
}

TEST(UpdateManager, MirrorsThePreferencesAndWritesOnlyChanges) {
    auto updater = std::make_shared<FakeSoftwareUpdater>();
    updater->checks = true;
    UpdateManager manager(updater);
    EXPECT_TRUE(manager.automaticallyChecksForUpdates());
    EXPECT_FALSE(manager.automaticallyDownloadsUpdates());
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
