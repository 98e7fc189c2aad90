/*
 * Runs the configuration manager on temporary folders and checks what it loads, announces and
 * writes. Loading happens in the constructor, while changes are announced at once and written
 * after a delay that save() cuts short. The tests therefore look at the files at three moments:
 * right after construction, after the delay has passed, and after save(). Many of them cover files
 * that are damaged, unreadable or impossible to write, where the user's data has to survive and be
 * reported once. Expected log messages and the message recorder are set up before the manager,
 * since the load already uses them.
 */
#include "HaldenCore/Config/ConfigManager.h"

#include "Support/ExpectedLog.h"
#include "Support/NotificationRecorder.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace {

class ConfigManagerTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    // Hidden files are included because the manager's temporary files begin with a dot; the list
    // comes sorted by name.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Decodes the file itself, so a test sees what was written and not what the manager holds in
    // memory.
    Result<HaldenConfig, Json::CodingError> onDisk() const { return Json::decode<HaldenConfig>(readFileBytes(file("config.json"))); }

    QTemporaryDir dir;
    NotificationRecorder notifications;
};

TEST_F(ConfigManagerTest, FirstStartCreatesFoldersUsesDefaultsAndSavesTheMigrationFlagsLater) {
    // Neither folder of this path exists yet, so the manager has to create the parents as well.
    const QString base = file("fresh/Quorlin");
    ConfigManager manager(base);
    EXPECT_TRUE(QFileInfo(base).isDir());
    EXPECT_TRUE(QFileInfo(base + "/ai_actions").isDir());
    EXPECT_FALSE(QFile::exists(base + "/config.json")) << "loading itself writes nothing";

    // A fresh start is not quite the plain defaults: the two one-time migrations run on them and
    // set their flags.
    HaldenConfig expected = HaldenConfig::defaultConfig();
    expected.aiProcessing.didUpgradeTerminalCommandsOutput = true;
    expected.aiProcessing.didUpgradeExplainInput = true;
    EXPECT_EQ(manager.config(), expected);
    EXPECT_TRUE(manager.shortcutOverrides().isEmpty());
    // Loading posts each notification once; the two one-time migrations post one more each.
    EXPECT_EQ(notifications.count(Notifications::configChanged), 3);
    EXPECT_EQ(notifications.count(Notifications::shortcutsChanged), 1);

    // The migrations changed the configuration, so its delayed write comes without any change by
    // the test. Waiting also runs the event loop that the timer needs.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(base + "/config.json"); }, 3000));
    EXPECT_EQ(Json::decode<HaldenConfig>(readFileBytes(base + "/config.json")).value(), expected);
    EXPECT_FALSE(QFile::exists(base + "/shortcuts.json")) << "only a change or save() writes the overrides";
    manager.save();
    EXPECT_EQ(readFileBytes(base + "/shortcuts.json").simplified(), "[ ]");
}

TEST_F(ConfigManagerTest, FilesAreWrittenPrettyWithSortedKeys) {
    ConfigManager manager(dir.path());
    manager.save();
    const QByteArray text = readFileBytes(file("config.json"));
    // The section that sorts first also comes first in the file, and the line is indented by four
    // spaces.
    EXPECT_TRUE(text.startsWith("{\n    \"aiProcessing\": {")) << text.left(60).toStdString();
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(object.keys().size(), 28);
}

// The files may hold what the user keeps to themselves: written owner-only even over a file they made readable.
TEST_F(ConfigManagerTest, TheFilesAreWrittenOwnerOnlyWhateverModeTheyHad) {
    // With this umask a newly created file could be readable by all, so a mode of 0600 has to come
    // from the writer. The destructor puts the old mask back even when a failed assertion leaves
    // the test early.
    const struct UmaskScope {
        mode_t before = ::umask(022);
        ~UmaskScope() { ::umask(before); }
    } umaskScope;
    const auto mode = [&](const QString& name) {
        struct stat info {};
        // Keeps the permission bits and drops the file type; -1 for a missing file can match none
        // of the expected modes.
        return ::stat(QFile::encodeName(file(name)).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    writeFileBytes(file("config.json"), R"({"general": {"debugLogging": true}})");
    writeFileBytes(file("shortcuts.json"), "[]");
    ::chmod(QFile::encodeName(file("config.json")).constData(), 0644);
    ::chmod(QFile::encodeName(file("shortcuts.json")).constData(), 0664);
    {
        ConfigManager manager(dir.path());
        // The copy of the last good configuration is already there when the constructor returns,
        // because config.json decoded.
        EXPECT_EQ(mode("config.last-good.json"), 0600);
        manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
        // The spy may be made after the change: the write waits for a timer, which cannot fire
        // before wait() runs the event loop.
        QSignalSpy saved(&manager, &ConfigManager::fileSaved);
        ASSERT_TRUE(saved.wait(3000)) << "the delayed write";
        EXPECT_EQ(mode("config.json"), 0600);
        // Covers the second way of writing, and is also what rewrites shortcuts.json, which
        // nothing had changed so far.
        manager.save();
    }
    EXPECT_EQ(mode("config.json"), 0600);
    EXPECT_EQ(mode("shortcuts.json"), 0600);
    EXPECT_TRUE(onDisk()->general.enableAnalytics);
}

TEST_F(ConfigManagerTest, UndecodableFilesAreMovedAsideAndTheOtherFileStillLoads) {
    // Both messages are logged while the manager is being constructed, so they have to be expected
    // before that.
    const ExpectedLog backedUpCorrupt(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                      QStringLiteral("Backed up corrupt"));
    const ExpectedLog failedToDecode(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("failed to decode, resetting to defaults"));
    const QByteArray broken = "{oops";
    writeFileBytes(file("config.json"), broken);
    writeFileBytes(file("shortcuts.json"), R"([{"id": "window.leftHalf", "moduleId": "windowManagement",
        "displayName": "Left Half", "keyCode": 0, "modifiers": 3, "matchStrategy": {"sideAgnostic": {}}}])");
    ConfigManager manager(dir.path());

    // The set-aside name ends in the time in seconds, which has ten digits. Exactly one such file
    // may appear.
    QStringList corrupt = entries().filter(QRegularExpression("^config\\.json\\.corrupt-\\d{10}$"));
    ASSERT_EQ(corrupt.size(), 1) << entries().join(", ").toStdString();
    EXPECT_EQ(readFileBytes(file(corrupt.first())), broken);
    // The binding from the intact shortcuts.json is there, so damage in one file does not reset
    // the other.
    EXPECT_EQ(manager.shortcutOverrides().size(), 1);
    HaldenConfig defaultsAfterMigration = HaldenConfig::defaultConfig();
    defaultsAfterMigration.aiProcessing.didUpgradeTerminalCommandsOutput = true;
    defaultsAfterMigration.aiProcessing.didUpgradeExplainInput = true;
    // The migrations also run on defaults that stand in for a damaged file, so their flags are set
    // here too.
    EXPECT_EQ(manager.config(), defaultsAfterMigration);

    // A strict section that fails makes the whole file undecodable too.
    QTemporaryDir other;
    // This is valid JSON, but the section lacks what it requires, and that alone rejects the whole
    // configuration.
    writeFileBytes(other.filePath("config.json"), R"({"applicationLauncher": {}})");
    ConfigManager strict(other.path());
    // Either no config.json is there yet or it has been written anew; the rejected content must
    // not be in it.
    EXPECT_FALSE(QFile::exists(other.filePath("config.json")) && readFileBytes(other.filePath("config.json")).contains("applicationLauncher\": {}"));
    EXPECT_EQ(QDir(other.path()).entryList({"config.json.corrupt-*"}, QDir::Files).size(), 1);
}

// Each configuration that loads is kept beside it. When a later file does not decode (one field of the wrong
// type), it is set aside, the message says which copy holds the last settings that loaded, and that copy still
// holds them starts later, after the defaults that took the file's place have loaded and been kept in turn.
TEST_F(ConfigManagerTest, TheLastConfigurationThatLoadedIsKeptForImportAfterASetAside) {
    const ExpectedLog backedUpCorrupt(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                      QStringLiteral("Backed up corrupt"));
    const ExpectedLog failedToDecode(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("failed to decode, resetting to defaults"));
    RecordingHUDPresenter hud;
    const QString lastGood = file("config.last-good.json");
    // One run of the application: load, save as at quitting, and hand back a copy of the settings
    // in use. The manager is gone when this returns.
    const auto start = [&] {
        ConfigManager manager(dir.path());
        manager.save(); // quit
        return manager.config();
    };
    {
        ConfigManager first(dir.path());
        EXPECT_FALSE(QFile::exists(lastGood)) << "defaults are no configuration that loaded";
    }
    const QByteArray users = R"({"general":{"debugLogging":true,"cheatSheetHoldDelay":2.75}})";
    writeFileBytes(file("config.json"), users);
    start();
    // The copy has the user's exact bytes, although save() has meanwhile rewritten config.json in
    // full. It is taken from the file as read, not from the settings encoded again.
    EXPECT_EQ(readFileBytes(lastGood), users);

    // Starts from the complete file that the last run saved and spoils a single field, putting
    // text where a number belongs.
    QJsonObject root = QJsonDocument::fromJson(readFileBytes(file("config.json"))).object();
    QJsonObject general = root.value("general").toObject();
    general.insert("cheatSheetHoldDelay", "slow");
    root.insert("general", general);
    writeFileBytes(file("config.json"), QJsonDocument(root).toJson());
    const HaldenConfig inUse = start();
    // The default of 1.5 is in use and not the user's 2.75, as one wrong field sets the whole file
    // aside.
    EXPECT_EQ(inUse.general.cheatSheetHoldDelay, 1.5);
    const QString corrupt = entries().filter(QRegularExpression("^config\\.json\\.corrupt-\\d+$")).value(0);
    ASSERT_FALSE(corrupt.isEmpty()) << entries().join(", ").toStdString();
    // Both names share the time at their end: a file set aside as config.json.corrupt-1700000000
    // goes with config.last-good-1700000000.json.
    const QString kept = file("config.last-good-" + corrupt.section('-', -1) + ".json");
    ASSERT_EQ(hud.messages.size(), 1);
    EXPECT_EQ(hud.messages[0], QStringLiteral("config.json could not be read and was set aside as %1; default settings are in "
                                              "use. The last settings that loaded can be restored with Settings > Advanced > "
                                              "Import from %2.").arg(corrupt, kept));

    // In these runs the saved defaults load without trouble and become the new last good
    // configuration. The copy under the dated name must not be replaced along with it.
    for (int later = 1; later <= 3; ++later) {
        SCOPED_TRACE(later);
        start();
        EXPECT_EQ(readFileBytes(kept), users) << "the copy the message named";
        EXPECT_EQ(Json::decode<HaldenConfig>(readFileBytes(lastGood)).value(), inUse) << "the last that loaded";
    }
    // Later starts found a readable file, so they had nothing more to tell.
    EXPECT_EQ(hud.messages.size(), 1);

    // Follows the advice in the message: replacing the settings with the named copy brings 2.75
    // back.
    ConfigManager restored(dir.path());
    ASSERT_TRUE(restored.importConfig(kept, false));
    EXPECT_EQ(restored.config().general.cheatSheetHoldDelay, 2.75);
    EXPECT_TRUE(restored.config().general.debugLogging);
}

TEST_F(ConfigManagerTest, RetiredOverridesAreDroppedOnReadButStayInTheFileUntilSaved) {
    const QByteArray overrides = R"([
        {"id": "voiceTranscription.recordLiveTyping", "moduleId": "voiceTranscription", "displayName": "Live",
         "keyCode": 2, "modifiers": 3, "matchStrategy": {"exact": {}}},
        {"id": "window.leftHalf", "moduleId": "windowManagement", "displayName": "Left Half",
         "keyCode": 0, "modifiers": 3, "matchStrategy": {"sideAgnostic": {}}},
        {"id": "window.rightHalf", "moduleId": "windowManagement", "displayName": "Right Half",
         "keyCode": 2, "modifiers": 3, "matchStrategy": {"sideAgnostic": {}}}])";
    writeFileBytes(file("shortcuts.json"), overrides);
    ConfigManager manager(dir.path());
    // Two of the three overrides are left, in the order of the file.
    ASSERT_EQ(manager.shortcutOverrides().size(), 2);
    EXPECT_EQ(manager.shortcutOverrides()[0].id, "window.leftHalf");
    EXPECT_EQ(manager.shortcutOverrides()[1].id, "window.rightHalf");
    manager.waitForBackgroundWrites();
    // Goes past the delay, so a write scheduled by dropping the override would have landed by now.
    // The file is still byte for byte the same.
    QTest::qWait(ConfigManager::saveDelayMs + 150);
    EXPECT_EQ(readFileBytes(file("shortcuts.json")), overrides);
    // An explicit save writes what is in memory, and only then does the retired entry leave the
    // file.
    manager.save();
    EXPECT_FALSE(readFileBytes(file("shortcuts.json")).contains("recordLiveTyping"));
}

TEST_F(ConfigManagerTest, BurstOfAssignmentsGivesOneWriteOfTheLastValue) {
    ConfigManager manager(dir.path());
    manager.save(); // what the load itself scheduled is written now: the burst starts from a settled file
    QSignalSpy saved(&manager, &ConfigManager::fileSaved);
    notifications.names.clear();
    // The main thread sleeps between the assignments instead of running its events, so however busy the machine,
    // no timer fires inside the burst; a delay that did not start again at each change would be overdue when the
    // burst ends, and write at once.
    QElapsedTimer sinceLast;
    // Ten changes with nine pauses of 50 ms make a burst of at least 450 ms, with the values 1 to
    // 10.
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        manager.updateConfig([i](HaldenConfig& c) { c.general.cheatSheetHoldDelay = i; });
        // Started again after each change, so that in the end it measures the time since the last
        // one.
        sinceLast.start();
    }
    // Each change is announced by itself; only the writing is gathered into one.
    EXPECT_EQ(notifications.count(Notifications::configChanged), 10);
    ASSERT_TRUE(waitUntil([&] { return saved.count() >= 1; }, 30000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(sinceLast.elapsed(), ConfigManager::saveDelayMs * 95 / 100);
    manager.waitForBackgroundWrites();
    QTest::qWait(ConfigManager::saveDelayMs + 100); // no second write follows
    EXPECT_EQ(saved.count(), 1);
    // The single write holds 10, the last value, and not the one that first started the timer.
    EXPECT_EQ(onDisk()->general.cheatSheetHoldDelay, 10);
}

TEST_F(ConfigManagerTest, AssigningAnEqualValueStillNotifiesAndSaves) {
    ConfigManager manager(dir.path());
    // Writes what the load scheduled, so that the one write counted below can only come from the
    // assignment.
    manager.save();
    QSignalSpy willChange(&manager, &ConfigManager::configWillChange);
    QSignalSpy saved(&manager, &ConfigManager::fileSaved);
    notifications.names.clear();
    // No comparison with the old value takes place: an equal configuration goes through the
    // signal, the notification and the write like a new one.
    manager.setConfig(manager.config());
    EXPECT_EQ(willChange.count(), 1);
    EXPECT_EQ(notifications.names, QStringList{Notifications::configChanged});
    EXPECT_TRUE(waitUntil([&] { return saved.count() == 1; }, 3000));
}

TEST_F(ConfigManagerTest, ObserversHearBeforeTheChangeAndTheNotificationAfterIt) {
    ConfigManager manager(dir.path());
    QStringList order;
    // Reads the manager inside the callback, so the recorded digit shows which value was in force
    // at that moment.
    QObject::connect(&manager, &ConfigManager::configWillChange, [&] {
        order << QStringLiteral("will:%1").arg(manager.config().general.enableAnalytics);
    });
    NotificationCenter::shared().observe(Notifications::configChanged, &manager, [&](const QVariantMap&) {
        order << QStringLiteral("posted:%1").arg(manager.config().general.enableAnalytics);
    });
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    // The signal still sees the old value and the notification the new one, and each comes exactly
    // once.
    EXPECT_EQ(order, (QStringList{"will:0", "posted:1"}));
}

TEST_F(ConfigManagerTest, SaveRightAfterAnAssignmentWritesAtOnceAndNoLateWriteFollows) {
    ConfigManager manager(dir.path());
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    manager.setShortcutOverrides({ShortcutBinding{"window.center", "windowManagement", "Center", 8, ModifierSet(3),
                                                  ModifierMatchStrategy::exact}});
    QSignalSpy saved(&manager, &ConfigManager::fileSaved);
    manager.save();
    // One signal for each of the two files, counted without running the event loop, so save() has
    // written both before it returns.
    EXPECT_EQ(saved.count(), 2);
    EXPECT_TRUE(onDisk()->general.enableAnalytics);
    // The two changes had started the delay. Waiting beyond it shows that save() also cancelled
    // the writes still due.
    QTest::qWait(ConfigManager::saveDelayMs + 300);
    EXPECT_EQ(saved.count(), 2);
}

// The quit-time save is the last word: a delayed write of an older value that is already queued or running never
// lands after it.
TEST_F(ConfigManagerTest, OlderDelayedWritesNeverLandAfterNewerOnes) {
    ConfigManager manager(dir.path());
    HaldenConfig heavy = manager.config();
    // 300 actions with prompts of 2000 characters make 600,000 characters, so that encoding and
    // writing take long enough for an older write to be under way when save() is called.
    for (int i = 0; i < 300; ++i) {
        CustomAIAction action;
        action.id = QStringLiteral("action.%1").arg(i);
        action.systemPrompt = QString(2000, QLatin1Char('x'));
        heavy.aiProcessing.customActions.append(action);
    }
    for (int round = 0; round < 20; ++round) {
        heavy.general.cheatSheetHoldDelay = round;
        manager.setConfig(heavy);
        // Shifts the moment by 0 to 3 ms from round to round, so save() meets the delayed write at
        // different stages.
        QTest::qWait(ConfigManager::saveDelayMs + (round % 4)); // the delayed write is starting now
        manager.updateConfig([round](HaldenConfig& c) { c.general.cheatSheetHoldDelay = 1000 + round; });
        manager.save();
        manager.waitForBackgroundWrites();
        // In round 7 the delayed write carries 7 and the save 1007. Whichever ends last, the file
        // has to read 1007 once the background writes are done.
        ASSERT_EQ(onDisk()->general.cheatSheetHoldDelay, 1000 + round) << "round " << round;
    }
}

TEST_F(ConfigManagerTest, ResetPostsConfigurationThenShortcutsAndRewritesBoth) {
    ConfigManager manager(dir.path());
    manager.updateConfig([](HaldenConfig& c) { c.tasks.enabled = true; });
    // Settles both files with tasks enabled, so the reset below has something on disk to
    // overwrite.
    manager.save();
    QSignalSpy saved(&manager, &ConfigManager::fileSaved);
    notifications.names.clear();
    manager.resetToDefaults();
    EXPECT_EQ(notifications.names, (QStringList{Notifications::configChanged, Notifications::shortcutsChanged}));
    // Compared with the plain defaults: a reset does not run the load's migrations, whose flags a
    // fresh start would show.
    EXPECT_EQ(manager.config(), HaldenConfig::defaultConfig());
    // Both files are written after a reset, the shortcuts too, though no override had been set.
    EXPECT_TRUE(waitUntil([&] { return saved.count() == 2; }, 3000));
    EXPECT_FALSE(onDisk()->tasks.enabled);
}

TEST_F(ConfigManagerTest, ReadOnlyFolderKeepsTheValuesInMemory) {
    const ExpectedLog configNotSaved(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("Failed to save config.json"));
    QTemporaryDir locked;
    ConfigManager manager(locked.path());
    manager.save();
    // A folder where config.json belongs: every write fails, whatever rights the test runs with.
    QFile::remove(locked.filePath("config.json"));
    // The file had to be removed first, since a folder cannot be created under a name that a file
    // holds.
    QDir().mkpath(locked.filePath("config.json"));
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    manager.save();
    // The failed save must not roll back the change: memory keeps the value although the disk
    // never got it.
    EXPECT_TRUE(manager.config().general.enableAnalytics);
    EXPECT_TRUE(QFileInfo(locked.filePath("config.json")).isDir());
}

// Only a missing file means defaults. A file that exists but cannot be read is never replaced until a later load
// reads it, and the user hears of it once.
TEST_F(ConfigManagerTest, UnreadableFileIsLeftAloneAndNotOverwritten) {
    const ExpectedLog configNotSaved(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("Failed to save config.json"));
    const ExpectedLog cannotBeRead(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                   QStringLiteral("cannot be read, keeping it"));
    RecordingHUDPresenter hud;
    // The path becomes a link to the process's own memory. It exists and can be opened, but a read
    // from offset 0 hits an unmapped address and fails, whatever the permissions.
    ASSERT_TRUE(makeUnreadableFile(file("config.json"))); // exists, cannot be read
    ConfigManager manager(dir.path());
    // The message is already there after construction, because the load is what finds the file
    // unreadable.
    EXPECT_EQ(hud.messages.size(), 1);
    EXPECT_TRUE(hud.messages.value(0).contains("config.json"));

    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    // Lets the delayed write have its try before save() makes another, so both ways of writing are
    // seen to leave the file alone.
    QTest::qWait(ConfigManager::saveDelayMs + 200);
    manager.save();
    manager.waitForBackgroundWrites();
    EXPECT_EQ(QFileInfo(file("config.json")).symLinkTarget(), "/proc/self/mem") << "nothing was written over it";
    EXPECT_TRUE(QFile::exists(file("shortcuts.json"))) << "the other file is saved as usual";
    EXPECT_EQ(hud.messages.size(), 1) << "told once";

    // Once the file reads again, saving resumes.
    QFile::remove(file("config.json"));
    writeFileBytes(file("config.json"), R"({"general": {"enableAnalytics": false}})");
    // Replacing the file is not enough by itself: it is a load that reads the file successfully
    // which allows writing again.
    manager.load();
    manager.updateConfig([](HaldenConfig& c) { c.general.debugLogging = true; });
    manager.save();
    // The value on disk comes from the change made after the reload, so config.json is being
    // written once more.
    EXPECT_TRUE(onDisk()->general.debugLogging);
}

TEST_F(ConfigManagerTest, UndecodableFileThatCannotBeMovedIsNotOverwritten) {
    const ExpectedLog notBackedUp(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                  QStringLiteral("Failed to back up corrupt"));
    const ExpectedLog configNotSaved(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("Failed to save config.json"));
    const ExpectedLog failedToDecode(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("failed to decode, resetting to defaults"));
    QTemporaryDir folder;
    // The name for the set-aside file depends on the second in which the load runs, so the names
    // for this second and the four after it are all taken.
    writeFileBytes(folder.filePath("config.json"), "{oops");
    // The move aside fails when the name it would take is already a non-empty folder.
    for (qint64 t = QDateTime::currentSecsSinceEpoch(); t < QDateTime::currentSecsSinceEpoch() + 5; ++t)
        writeFileBytes(folder.filePath(QStringLiteral("config.json.corrupt-%1/keep").arg(t)), "x");
    ConfigManager manager(folder.path());
    manager.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    manager.save();
    // With no copy set aside, this file is the only one that holds the user's text, so neither the
    // change nor the save may replace it.
    EXPECT_EQ(readFileBytes(folder.filePath("config.json")), "{oops");
}

TEST_F(ConfigManagerTest, LoadRemovesOnlyTemporaryFilesThatAreCertainlyOurs) {
    // The manager's own leftovers start with a dot and have ".tmp-" and six letters after the file
    // name. All of these marks count, since the names below share some of them.
    writeFileBytes(file(".config.json.tmp-ERnfEx"), "{}");
    writeFileBytes(file(".shortcuts.json.tmp-qWxYzA"), "[]");
    // Names a person may give a copy of their own, including six letters after the name.
    const QStringList kept = {"config.json.backup", "config.json.Backup", "config.json.Backup1",
                              "config.json.corrupt-1700000000", "shortcuts.json.OldOne", "notes.json.ABcdEF"};
    for (const QString& name : kept) writeFileBytes(file(name), "mine");
    ConfigManager manager(dir.path());
    QStringList expected = kept;
    expected.sort();
    // Checked straight after construction, before the delayed write could add a config.json. Both
    // temporary files are gone and the rest is complete.
    EXPECT_EQ(entries(), expected);
}

TEST_F(ConfigManagerTest, FileWithAByteOrderMarkIsRead) {
    // The three leading bytes are the UTF-8 byte order mark, which some editors put before the
    // text and which is not part of the JSON.
    writeFileBytes(file("config.json"), "\xEF\xBB\xBF{\"general\": {\"enableAnalytics\": true}}");
    ConfigManager manager(dir.path());
    EXPECT_TRUE(manager.config().general.enableAnalytics);
    // The value alone would not show it, but no file was set aside, so the mark was skipped and
    // not taken for damage.
    EXPECT_TRUE(entries().filter("corrupt").isEmpty()) << entries().join(", ").toStdString();
}

// A corrupt file set aside, and saves that fail, are told through the heads-up display once per cause.
TEST_F(ConfigManagerTest, SetAsideAndFailedSavesAreTold) {
    const ExpectedLog backedUpCorrupt(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                      QStringLiteral("Backed up corrupt"));
    const ExpectedLog configNotSaved(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("Failed to save config.json"));
    const ExpectedLog failedToDecode(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                     QStringLiteral("failed to decode, resetting to defaults"));
    RecordingHUDPresenter hud;
    writeFileBytes(file("config.json"), "{oops");
    ConfigManager manager(dir.path());
    const QString corrupt = entries().filter("corrupt").value(0);
    ASSERT_FALSE(corrupt.isEmpty());
    ASSERT_EQ(hud.messages.size(), 1);
    // No configuration had ever loaded in this folder, so there is no copy to offer and the
    // message ends without the advice to import one.
    EXPECT_EQ(hud.messages[0], QStringLiteral("config.json could not be read and was set aside as %1; default settings are "
                                              "in use.").arg(corrupt));
    // Writes out what the load had scheduled, so later failures come only from the changes made
    // below.
    manager.save();

    // Puts a folder with something in it where the file belongs, so that a write cannot take its
    // place.
    const auto blockConfigFile = [&] { QFile::remove(file("config.json")), QDir().mkpath(file("config.json/x")); };
    // Adds one each time, so the value differs from the one before at every call.
    const auto change = [&] { manager.updateConfig([](HaldenConfig& c) { c.general.cheatSheetHoldDelay += 1; }); };
    blockConfigFile();
    change();
    manager.save();
    // The second message overall, and the first about saving; the one before it was about the file
    // set aside.
    ASSERT_EQ(hud.messages.size(), 2);
    EXPECT_TRUE(hud.messages[1].startsWith("config.json could not be saved")) << hud.messages[1].toStdString();
    change();
    // This failure comes from the delayed write, the one before from save(). Both share a cause,
    // so the user hears of it only once.
    QTest::qWait(ConfigManager::saveDelayMs + 200);
    manager.waitForBackgroundWrites();
    // Delivers whatever the background write has queued for this thread, so that a late message
    // would still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(hud.messages.size(), 2) << "the same failure is told once";

    QDir(file("config.json")).removeRecursively();
    change();
    // This save succeeds and says nothing, but it ends the run of failures, so the next one counts
    // as new.
    manager.save();
    EXPECT_EQ(hud.messages.size(), 2);
    blockConfigFile();
    change();
    QTest::qWait(ConfigManager::saveDelayMs + 200);
    manager.waitForBackgroundWrites();
    // The result of a background write may reach this thread only later, so the third message is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return hud.messages.size() == 3; }, 2000)) << "failing again after a success is told again";
}

// Covers the static loader, which reports its outcome as a value: defaults for a missing file,
// settings for a good one and an error for a damaged one. The folder is the same after each call.
TEST(ConfigManagerShared, TheReadOnlyLoaderNeverWrites) {
    QTemporaryDir dir;
    const auto missing = ConfigManager::readConfiguration(dir.path());
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, HaldenConfig::defaultConfig());
    // The constructor would have created a subfolder here; the loader leaves the folder empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    writeFileBytes(dir.filePath("config.json"), R"({"tasks": {"enabled": true, "apiPort": 18000}})");
    const auto read = ConfigManager::readConfiguration(dir.path());
    ASSERT_TRUE(read.has_value()) << read.error().description().toStdString();
    EXPECT_EQ(read->tasks.apiPort, 18000);

    writeFileBytes(dir.filePath("config.json"), "{oops");
    const auto broken = ConfigManager::readConfiguration(dir.path());
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, ConfigStoreError::Kind::decode);
    // A manager would have moved this file aside. Here the error is all the caller gets, and the
    // file keeps its name and content.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.json"}) << "nothing moved or written";
    EXPECT_EQ(readFileBytes(dir.filePath("config.json")), "{oops");
}

// A notification observer that asks for the shared manager while it is still loading gets that same manager.
TEST(ConfigManagerShared, ObserversDuringTheFirstLoadReachTheSameManager) {
    // Has to exist before the first call of shared(), which takes its base directory from it.
    TemporaryAppFolder app;
    QObject context;
    QList<ConfigManager*> seen;
    // The callback asks for the shared manager from inside the very call that is creating it. A
    // plain static local variable could not serve that, as entering its initialisation again is
    // undefined in C++.
    NotificationCenter::shared().observe(Notifications::configChanged, &context,
                                         [&](const QVariantMap&) { seen.append(&ConfigManager::shared()); });
    ConfigManager& manager = ConfigManager::shared();
    // Shows that the callback did run during the load; with an empty list the loop below would
    // check nothing.
    ASSERT_FALSE(seen.isEmpty());
    for (ConfigManager* m : seen) EXPECT_EQ(m, &manager);
    EXPECT_EQ(manager.baseDirectory(), app.path());
    // Let the migrations' delayed write land while the folder still exists.
    QTest::qWait(ConfigManager::saveDelayMs + 200);
    manager.waitForBackgroundWrites();
}

} // namespace
