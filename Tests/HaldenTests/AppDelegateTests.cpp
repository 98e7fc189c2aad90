/*
 * Drives an AppDelegate through a headless launch and termination, with fakes standing in for the
 * platform services and a ConfigManager on a temporary folder. The fakes go into the process-wide
 * PlatformRegistry before launch and are reset only after the delegate has terminated, so they do
 * not leak into other tests. One test follows a module from activation to the settings saved at
 * quit; the other plays file events by hand to see when the configuration is reloaded.
 */
#include "Halden/App/AppDelegate.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Menu/MenuBarManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeFileEvents.h"
#include "Support/FakeModule.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

TEST(AppDelegate, StartsOnceAndSavesWhatModulesChangeWhileTheyDeactivate) {
    auto trust = std::make_shared<FakeAccessibilityTrust>();
    PlatformRegistry::shared().set<AccessibilityTrust>(trust);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    auto log = std::make_shared<QStringList>();
    AppDelegate delegate(config, [&](const QString& id) -> std::shared_ptr<HaldenModule> {
        // A null result means no module for that id, so the exact log below holds entries of the
        // timer alone.
        if (id != "timer") return nullptr;
        auto timer = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
        // Changes a setting in the middle of shutdown. The value reaches the disk only if saving
        // comes after the modules are deactivated.
        timer->onDeactivate = [&] { config.updateConfig([](HaldenConfig& c) { c.general.cheatSheetHoldDelay = 4.2; }); };
        return timer;
    });
    startHeadless([&] { delegate.applicationDidFinishLaunching(); });
    ASSERT_NE(delegate.moduleCoordinator(), nullptr);
    ASSERT_NE(delegate.menuBarManager(), nullptr);
    EXPECT_EQ(*log, (QStringList{"activate:timer", "shortcuts:timer"}));
    // Accessibility missing: the modules are running before the prompt is shown.
    EXPECT_EQ(trust->prompts, 1);

    delegate.applicationWillTerminate();
    EXPECT_EQ(log->last(), "deactivate:timer");
    // Writes run in the background, so reading the file before this could still show the old
    // content.
    config.waitForBackgroundWrites();
    const QJsonObject saved = QJsonDocument::fromJson(readFileBytes(config.configFileURL())).object();
    EXPECT_EQ(saved.value("general").toObject().value("cheatSheetHoldDelay").toDouble(), 4.2);
    // A second quit does nothing more.
    delegate.applicationWillTerminate();
    EXPECT_EQ(log->count("deactivate:timer"), 1);
    PlatformRegistry::shared().reset<AccessibilityTrust>();
}

// The watcher wakes for the application's own delayed save 0.3 s later; a change made in that time is neither
// replaced in memory nor on disk by the older file, while an edit from outside applies.
TEST(AppDelegate, ReloadFromDiskNeverUndoesANewerChange) {
    auto trust = std::make_shared<FakeAccessibilityTrust>();
    trust->answer = true;
    PlatformRegistry::shared().set<AccessibilityTrust>(trust);
    auto events = std::make_shared<FakeFileEvents>();
    PlatformRegistry::shared().set<FileEvents>(events);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    AppDelegate delegate(config, [](const QString&) -> std::shared_ptr<HaldenModule> { return nullptr; });
    startHeadless([&] { delegate.applicationDidFinishLaunching(); });
    config.save();
    // Reports a change of the config file on demand, so the test decides when the watcher wakes.
    const auto touched = [&] { events->deliver({FileEvent{config.configFileURL()}}); };

    QSignalSpy saved(&config, &ConfigManager::fileSaved);
    config.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    // From here the file holds enableAnalytics but not debugLogging, which makes it the older file
    // once the next change is made.
    ASSERT_TRUE(saved.wait(3000));
    touched(); // our own write
    // 200 ms is less than the watcher's 0.3 s, so the next change lands while the reload is still
    // pending. The later 500 ms bring the total to 700 ms, well past it.
    QTest::qWait(200);
    config.updateConfig([](HaldenConfig& c) { c.general.debugLogging = true; });
    QTest::qWait(500); // the watcher's delay passes and the newer value is written
    config.waitForBackgroundWrites();
    EXPECT_TRUE(config.config().general.enableAnalytics);
    EXPECT_TRUE(config.config().general.debugLogging) << "the newer change was undone";
    EXPECT_TRUE(QJsonDocument::fromJson(readFileBytes(config.configFileURL())).object()
                    .value("general").toObject().value("debugLogging").toBool());

    writeFileBytes(config.configFileURL(), R"({"general": {"cheatSheetHoldDelay": 7}})");
    touched();
    // The reload is delayed, so the value is polled for instead of being checked at once.
    EXPECT_TRUE(waitUntil([&] { return config.config().general.cheatSheetHoldDelay == 7; }, 3000));
    delegate.applicationWillTerminate();
    PlatformRegistry::shared().reset<FileEvents>();
    PlatformRegistry::shared().reset<AccessibilityTrust>();
}
