#include "HaldenCore/Config/ConfigManager.h"

#include "Support/ExpectedLog.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Edits of config.json and shortcuts.json made outside the application, applied while it runs.

namespace {

const QByteArray leftHalf = R"({"id": "window.leftHalf", "moduleId": "windowManagement", "displayName": "Left Half",
    "keyCode": 0, "modifiers": 3, "matchStrategy": {"sideAgnostic": {}}})";
const QByteArray retired = R"({"id": "voiceTranscription.recordLiveTyping", "moduleId": "voiceTranscription",
    "displayName": "Live", "keyCode": 2, "modifiers": 3, "matchStrategy": {"exact": {}}})";
const QByteArray loneShift = R"({"id": "window.rightHalf", "moduleId": "windowManagement", "displayName": "Right Half",
    "keyCode": 56, "modifiers": 0, "matchStrategy": {"sideAgnostic": {}}})";

class ConfigReloadTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // Waits until the delayed write of the last change is on disk.
    void waitForSave(ConfigManager& manager) {
        QSignalSpy saved(&manager, &ConfigManager::fileSaved);
        ASSERT_TRUE(saved.wait(3000));
        manager.waitForBackgroundWrites();
    }

    QTemporaryDir dir;
};

// The watcher wakes for our own delayed save; a change made meanwhile must survive, in memory and on disk.
TEST_F(ConfigReloadTest, OwnWritesNeverUndoANewerChange) {
    ConfigManager manager(dir.path());
    manager.save();
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    waitForSave(manager);
    manager.updateConfig([](HaldenConfig& c) { c.general.debugLogging = true; }); // waiting to be written
    manager.reloadFromDisk();
    EXPECT_TRUE(manager.config().general.debugLogging);
    waitForSave(manager);
    EXPECT_TRUE(Json::decode<HaldenConfig>(readFileBytes(file("config.json")))->general.debugLogging);

    // Woken for the write that just landed: the bytes are ours, nothing is published.
    QSignalSpy changed(&manager, &ConfigManager::configChanged);
    manager.reloadFromDisk();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ConfigReloadTest, OutsideEditsFollowTheLoadRules) {
    ConfigManager manager(dir.path());
    manager.save();
    writeFileBytes(file("config.json"), R"({"general": {"cheatSheetHoldDelay": 4},
        "applicationLauncher": {"enabled": true, "bindings": [{"id": "site", "bundleId": "", "displayName": "Site",
            "websiteURL": "https://example.org/search?q={query}"}]}})");
    writeFileBytes(file("shortcuts.json"), "[" + retired + "," + leftHalf + "," + loneShift + "]");
    manager.reloadFromDisk();

    EXPECT_EQ(manager.config().general.cheatSheetHoldDelay, 4);
    // Migrations ran: the web site binding moved to the web search sites.
    EXPECT_TRUE(manager.config().applicationLauncher.bindings.isEmpty());
    ASSERT_FALSE(manager.config().webSearch.sites.isEmpty());
    EXPECT_EQ(manager.config().webSearch.sites.last().urlTemplate, "https://example.org/search?q={query}");
    // The retired id and the override on a lone modifier are gone.
    ASSERT_EQ(manager.shortcutOverrides().size(), 1);
    EXPECT_EQ(manager.shortcutOverrides()[0].id, "window.leftHalf");

    // Half-written (undecodable) or removed files leave the running values alone.
    writeFileBytes(file("config.json"), R"({"general": {"cheatSheetHold)");
    QFile::remove(file("shortcuts.json"));
    manager.reloadFromDisk();
    EXPECT_EQ(manager.config().general.cheatSheetHoldDelay, 4);
    EXPECT_EQ(manager.shortcutOverrides().size(), 1);
}

TEST_F(ConfigReloadTest, FileUnreadableAtStartUnblocksSavingOnceItIsRead) {
    const ExpectedLog cannotBeRead(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                   QStringLiteral("cannot be read, keeping it"));
    QDir().mkpath(file("config.json/inside")); // exists, cannot be read as a file
    ConfigManager manager(dir.path());
    QDir(file("config.json")).removeRecursively();
    writeFileBytes(file("config.json"), R"({"general": {"cheatSheetHoldDelay": 2.5}})");
    manager.reloadFromDisk();
    EXPECT_EQ(manager.config().general.cheatSheetHoldDelay, 2.5);

    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    waitForSave(manager);
    const auto onDisk = Json::decode<HaldenConfig>(readFileBytes(file("config.json")));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_TRUE(onDisk->general.enableAnalytics);
    EXPECT_EQ(onDisk->general.cheatSheetHoldDelay, 2.5);
}

// Ids that differ only in letter case name different actions.
TEST_F(ConfigReloadTest, DeletingAnAIActionRemovesExactlyItsFile) {
    ConfigManager manager(dir.path());
    const QString folder = manager.aiActionsDirectory();
    writeFileBytes(folder + "/Summary.json", "{}");
    writeFileBytes(folder + "/summary.json", "{}");
    manager.deleteCustomAIAction("SUMMARY");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"Summary.json", "summary.json"}));
    manager.deleteCustomAIAction("summary");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"Summary.json"}));
}

} // namespace
