/*
 * Checks how settings are exported to a file and imported back, either merged into the present
 * ones or replacing them. Two file shapes are accepted: an envelope with "config" and
 * "shortcutOverrides", and a bare file with the sections at the top level. Each test starts from
 * the settings and two overrides that the fixture stores, imports bytes written to a temporary
 * file, and compares settings, overrides and posted notifications. A failed import has to leave
 * all three untouched.
 */
#include "HaldenCore/Config/ConfigManager.h"

#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// The id doubles as the display name, since the tests tell bindings apart by id and key code.
ShortcutBinding binding(const QString& id, std::optional<quint16> key, quint16 modifiers) {
    return {id, "windowManagement", id, key, ModifierSet(modifiers), ModifierMatchStrategy::sideAgnostic};
}

class ConfigExportImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<ConfigManager>(dir.filePath("app"));
        manager->updateConfig([](HaldenConfig& c) {
            c.general.enableAnalytics = true;
            c.tasks.apiPort = 18001;
            c.homeAssistant.enabled = true;
        });
        // These two ids in this order are the starting point of the merge tests, which expect new
        // ones to be appended after them.
        manager->setShortcutOverrides({binding("window.leftHalf", 0, 3), binding("window.center", 8, 3)});
        // The setup posts notifications of its own; dropping them lets a test compare the list
        // with exactly what its import posted.
        notifications.names.clear();
    }
    // The same path is written again on each call, so a file is to be imported before the next one
    // is made.
    QString importFile(const QByteArray& bytes) {
        const QString path = dir.filePath("import.json");
        writeFileBytes(path, bytes);
        return path;
    }
    void expectUnchanged(const HaldenConfig& config, const QList<ShortcutBinding>& overrides) {
        EXPECT_EQ(manager->config(), config);
        EXPECT_EQ(manager->shortcutOverrides(), overrides);
        // Works only while nothing was posted since the fixture cleared the list, so it fits tests
        // in which no import succeeds.
        EXPECT_TRUE(notifications.names.isEmpty());
    }

    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> manager;
    NotificationRecorder notifications;
};

TEST_F(ConfigExportImportTest, ExportThenReplacingImportGivesTheSameSettings) {
    const HaldenConfig config = manager->config();
    const auto overrides = manager->shortcutOverrides();
    const QString file = dir.filePath("export/quorlin.json");
    ASSERT_TRUE(manager->exportConfig(file).has_value());
    const QJsonObject written = QJsonDocument::fromJson(readFileBytes(file)).object();
    EXPECT_EQ(written.keys(), (QStringList{"config", "shortcutOverrides"}));

    // Without the reset the comparison below would hold even if the import did nothing.
    manager->resetToDefaults();
    ASSERT_TRUE(manager->importConfig(file, false).has_value());
    EXPECT_EQ(manager->config(), config);
    EXPECT_EQ(manager->shortcutOverrides(), overrides);
}

TEST_F(ConfigExportImportTest, MergingAnEnvelopeTakesOnlyItsSectionsAndMergesOverridesById) {
    const HaldenConfig before = manager->config();
    // One override has a known id, one is new, and one has the retired id that is expected to be
    // left out. The tasks section is there to show that a merge passes it by.
    const QByteArray envelope = R"({"config": {"general": {"debugLogging": true}, "tasks": {"apiPort": 9}},
        "shortcutOverrides": [
          {"id": "window.center", "moduleId": "windowManagement", "displayName": "Center", "keyCode": 9,
           "modifiers": 3, "matchStrategy": {"exact": {}}},
          {"id": "window.restore", "moduleId": "windowManagement", "displayName": "Restore", "keyCode": 15,
           "modifiers": 3, "matchStrategy": {"exact": {}}},
          {"id": "voiceTranscription.recordLiveTyping", "moduleId": "voiceTranscription", "displayName": "Live",
           "keyCode": 2, "modifiers": 3, "matchStrategy": {"exact": {}}}]})";
    ASSERT_TRUE(manager->importConfig(importFile(envelope), true).has_value());

    const HaldenConfig after = manager->config();
    EXPECT_TRUE(after.general.debugLogging);
    // The fixture had set this to true. The file's general section does not mention it, so it
    // falls back to the default instead of keeping the old value.
    EXPECT_FALSE(after.general.enableAnalytics) << "the general section is taken whole";
    EXPECT_EQ(after.tasks, before.tasks) << "tasks are never merged";
    EXPECT_EQ(after.windowManagement, before.windowManagement);
    QStringList ids;
    for (const ShortcutBinding& b : manager->shortcutOverrides()) ids << b.id;
    // A known id is replaced where it stands and a new one goes to the end. The retired recording
    // override does not appear at all.
    EXPECT_EQ(ids, (QStringList{"window.leftHalf", "window.center", "window.restore"}));
    // The key code of window.center went from 8 to 9, so the file's binding wins over the stored
    // one.
    EXPECT_EQ(manager->shortcutOverrides()[1].keyCode, std::optional<quint16>(9));
    EXPECT_EQ(notifications.names, (QStringList{Notifications::configChanged, Notifications::shortcutsChanged}));
}

TEST_F(ConfigExportImportTest, BareFilesMergeWithoutTheProtectedSectionsAndReplaceWithThem) {
    const QByteArray bare = R"({"homeAssistant": {"enabled": false}, "reachy": null, "yourls": {}, "tasks": {"apiPort": 9},
                                "general": {"enableAnalytics": false}})";
    const auto overrides = manager->shortcutOverrides();
    const HaldenConfig before = manager->config();

    ASSERT_TRUE(manager->importConfig(importFile(bare), true).has_value());
    // The file says false and port 9, yet the merge keeps true and 18001: both sections are
    // protected. The general section is not, so its value is taken.
    EXPECT_TRUE(manager->config().homeAssistant.enabled);
    EXPECT_EQ(manager->config().tasks.apiPort, 18001);
    EXPECT_FALSE(manager->config().general.enableAnalytics);
    EXPECT_EQ(manager->shortcutOverrides(), overrides);
    EXPECT_EQ(notifications.names, QStringList{Notifications::configChanged}) << "bare files leave overrides alone";

    // Puts the settings back, so that the second half shows what replacing does by itself with the
    // same file.
    manager->setConfig(before);
    ASSERT_TRUE(manager->importConfig(importFile(bare), false).has_value());
    EXPECT_FALSE(manager->config().homeAssistant.enabled);
    EXPECT_EQ(manager->config().tasks.apiPort, 9);
    EXPECT_TRUE(manager->shortcutOverrides().isEmpty()) << "replacing with a bare file removes every override";
}

TEST_F(ConfigExportImportTest, EmptyObjectAndNullSections) {
    const auto overrides = manager->shortcutOverrides();
    const HaldenConfig before = manager->config();
    ASSERT_TRUE(manager->importConfig(importFile("{}"), true).has_value());
    EXPECT_EQ(manager->config(), before);
    // A merge that changes nothing still announces the configuration once.
    EXPECT_EQ(notifications.names, QStringList{Notifications::configChanged});

    // A merged section given as null counts as present: it takes the default.
    ASSERT_TRUE(manager->importConfig(importFile(R"({"general": null})"), true).has_value());
    EXPECT_EQ(manager->config().general, GeneralConfig());

    // Replacing with an empty object means no section was given, so all of them return to their
    // defaults and the overrides go as well.
    ASSERT_TRUE(manager->importConfig(importFile("{}"), false).has_value());
    EXPECT_EQ(manager->config(), HaldenConfig::defaultConfig());
    EXPECT_TRUE(manager->shortcutOverrides().isEmpty());
}

TEST_F(ConfigExportImportTest, FailuresChangeNothing) {
    const HaldenConfig config = manager->config();
    const auto overrides = manager->shortcutOverrides();
    // In order: no JSON at all, a config of the wrong type, an envelope without its overrides, an
    // override without its required fields, an array at the top, and a bare file whose one section
    // is rejected.
    const QByteArray cases[] = {
        "not json",
        R"({"config": "x", "shortcutOverrides": []})",
        R"({"config": {}})",
        R"({"config": {}, "shortcutOverrides": [{"id": "x"}]})",
        R"([1, 2])",
        R"({"finder": {}})",
    };
    for (const QByteArray& bytes : cases) {
        // Decoding has to fail before anything is applied in both modes, so each input is tried
        // with each.
        for (const bool merge : {true, false}) {
            const auto result = manager->importConfig(importFile(bytes), merge);
            EXPECT_FALSE(result.has_value()) << bytes.toStdString();
            expectUnchanged(config, overrides);
        }
    }
    // A missing file is reported as a read error, apart from the content errors above.
    EXPECT_EQ(manager->importConfig(dir.filePath("missing.json"), false).error().kind, ConfigStoreError::Kind::read);
    expectUnchanged(config, overrides);
}

TEST_F(ConfigExportImportTest, ImportedLoneModifierOverridesAreRemovedAgain) {
    const QByteArray envelope = R"({"config": {}, "shortcutOverrides": [
        {"id": "x", "moduleId": "m", "displayName": "X", "keyCode": 55, "modifiers": 192, "matchStrategy": {"exact": {}}}]})";
    ASSERT_TRUE(manager->importConfig(importFile(envelope), true).has_value());
    // Only the two overrides from the fixture are left; the imported one is gone.
    EXPECT_EQ(manager->shortcutOverrides().size(), 2);
    // One import posts the notification twice here, against once in the merge test above, where no
    // imported override had to be taken out again.
    EXPECT_EQ(notifications.count(Notifications::shortcutsChanged), 2);
}

} // namespace
