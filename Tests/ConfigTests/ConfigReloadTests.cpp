#include "HaldenCore/Config/ConfigManager.h"

#include "Support/ExpectedLog.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDateTime>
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
    ASSERT_TRUE(makeUnreadableFile(file("config.json"))); // exists, cannot be read
    ConfigManager manager(dir.path());
    QFile::remove(file("config.json"));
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

// An edit that does not decode, made while the application runs, is set aside under the name a load gives it and
// the user is told, as at start; the values in use stay and are written back, and the edit is never written over.
TEST_F(ConfigReloadTest, AnUndecodableEditIsSetAsideAndTheValuesInUseStay) {
    const ExpectedLog backedUp(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"), QStringLiteral("Backed up corrupt"));
    RecordingHUDPresenter hud;
    ConfigManager manager(dir.path());
    manager.updateConfig([](HaldenConfig& c) { c.general.cheatSheetHoldDelay = 2.75; });
    manager.updateShortcutOverrides([](QList<ShortcutBinding>& o) { o = Json::decode<QList<ShortcutBinding>>("[" + leftHalf + "]").value(); });
    manager.save();
    const HaldenConfig config = manager.config();
    const QList<ShortcutBinding> overrides = manager.shortcutOverrides();

    const struct {
        const char* file;
        QByteArray edit;
    } cases[] = {
        {"config.json", R"({"general": {"debugLogging": true, "cheatSheetHoldDelay": "slow"}})"},
        {"shortcuts.json", R"([{"id": "window.leftHalf", "keyCode": "A"}])"},
        {"config.json", R"({"general": {"debugLogging": true,})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString label = QString::fromLatin1(c.file);
        writeFileBytes(file(label), c.edit);
        manager.reloadFromDisk();
        const QStringList aside = QDir(dir.path()).entryList({label + ".corrupt-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFileBytes(file(aside[0])), c.edit);
        EXPECT_EQ(hud.messages.value(hud.messages.size() - 1),
                  QStringLiteral("%1 could not be read and was set aside as %2; the settings in use are kept.").arg(label, aside[0]));
        EXPECT_EQ(manager.config(), config);
        EXPECT_EQ(manager.shortcutOverrides(), overrides);

        waitForSave(manager);
        EXPECT_EQ(readFileBytes(file(aside[0])), c.edit) << "the edit is kept as it was";
        manager.reloadFromDisk(); // woken by our own write
        if (label == "config.json") EXPECT_EQ(Json::decode<HaldenConfig>(readFileBytes(file(label))).value(), config);
        else EXPECT_EQ(Json::decode<QList<ShortcutBinding>>(readFileBytes(file(label))).value(), overrides);
        QFile::remove(file(aside[0])); // a second set-aside within the same second takes the same name
    }
    EXPECT_EQ(hud.messages.size(), 3);
}

// When the edit cannot be set aside it stays where it is and nothing is saved over it until it reads again.
TEST_F(ConfigReloadTest, AnUndecodableEditThatCannotBeSetAsideIsNotWrittenOver) {
    const ExpectedLog notBackedUp(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                  QStringLiteral("Failed to back up corrupt"));
    const ExpectedLog cannotBeRead(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                   QStringLiteral("cannot be read, keeping it"));
    const ExpectedLog kept(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                           QStringLiteral("Failed to save config.json: the file on disk could not be read and is kept"));
    RecordingHUDPresenter hud;
    ConfigManager manager(dir.path());
    manager.save();
    // The move aside fails when the name it would take is already a non-empty folder.
    for (qint64 t = QDateTime::currentSecsSinceEpoch(); t < QDateTime::currentSecsSinceEpoch() + 5; ++t)
        writeFileBytes(file(QStringLiteral("config.json.corrupt-%1/keep").arg(t)), "x");
    const QByteArray edit = R"({"general": {"cheatSheetHoldDelay": "slow"}})";
    writeFileBytes(file("config.json"), edit);
    manager.reloadFromDisk();
    EXPECT_EQ(hud.messages.value(hud.messages.size() - 1),
              "Quorlin could not read config.json. Settings changes are not saved until it can be read.");
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    manager.save();
    EXPECT_EQ(readFileBytes(file("config.json")), edit);

    writeFileBytes(file("config.json"), R"({"general": {"cheatSheetHoldDelay": 3}})");
    manager.reloadFromDisk();
    EXPECT_EQ(manager.config().general.cheatSheetHoldDelay, 3);
    manager.save();
    EXPECT_EQ(Json::decode<HaldenConfig>(readFileBytes(file("config.json")))->general.cheatSheetHoldDelay, 3);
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
