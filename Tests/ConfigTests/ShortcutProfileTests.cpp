/*
 * Checks keyboard shortcut profiles both as plain values, which validate, compare and decode from
 * JSON, and as files that a ConfigManager exports, adds, lists, removes and applies. Many value
 * checks alter a copy of valid() or powerLayout() and look at the outcome. The file tests share
 * one fixture whose manager works in a temporary folder, so they can compare the manager's answers
 * with what is left on disk. The same fixture covers the custom AI action files.
 */
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/KeyboardShortcutProfile.h"

#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Profile = KeyboardShortcutProfile;
using Kind = Profile::ValidationError::Kind;

ShortcutBinding binding(const QString& id, quint16 modifiers = 3) {
    return {id, "windowManagement", id, quint16(0), ModifierSet(modifiers), ModifierMatchStrategy::exact};
}

// Returned by value, so a caller can spoil its own copy. It already holds one override, which is
// why appending p.overrides.first() is enough to create a duplicate id.
Profile valid() { return Profile::make("Mine", {49, 16}, {43, 240}, HyperKeyConfig(), {binding("window.leftHalf")}); }

TEST(KeyboardShortcutProfile, ValidationChecksInOrder) {
    struct Case {
        const char* name;
        std::function<void(Profile&)> change;
        // No value means the profile must pass; otherwise the whole message has to match.
        std::optional<QString> error;
    };
    // Cases with two faults pin which one is reported: version 0 with no name gives the version
    // message, and a duplicate together with modifiers 256 gives the duplicate message. The
    // modifier limit lies between 255, which passes, and 256, and it holds for overrides as well
    // as the palette. Surrounding white space does not make a name invalid, but a name of nothing
    // else counts as blank.
    const QList<Case> cases = {
        {"valid", [](Profile&) {}, std::nullopt},
        {"empty overrides", [](Profile& p) { p.overrides.clear(); }, std::nullopt},
        {"name with spaces around", [](Profile& p) { p.name = "  Work  "; }, std::nullopt},
        {"palette modifiers 255", [](Profile& p) { p.palette.modifiers = 255; }, std::nullopt},
        {"version 2", [](Profile& p) { p.version = 2; }, "Unsupported shortcut profile version 2."},
        {"version 0 and no name", [](Profile& p) { p.version = 0; p.name = ""; }, "Unsupported shortcut profile version 0."},
        {"blank name", [](Profile& p) { p.name = " \n "; }, "Shortcut profile has no name."},
        {"duplicate ids", [](Profile& p) { p.overrides.append(p.overrides.first()); },
         "Shortcut profile contains duplicate shortcuts."},
        {"duplicates before bad modifiers", [](Profile& p) { p.overrides.append(p.overrides.first()); p.palette.modifiers = 256; },
         "Shortcut profile contains duplicate shortcuts."},
        {"palette modifiers 256", [](Profile& p) { p.palette.modifiers = 256; }, "Shortcut profile contains invalid modifier keys."},
        {"override modifiers 300", [](Profile& p) { p.overrides.append(binding("window.rightHalf", 300)); },
         "Shortcut profile contains invalid modifier keys."},
    };
    for (const Case& c : cases) {
        Profile p = valid();
        c.change(p);
        const auto result = p.validate();
        if (!c.error) EXPECT_TRUE(result.has_value()) << c.name;
        else {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error().description(), *c.error) << c.name;
        }
    }
    EXPECT_TRUE(Profile::powerLayout().validate().has_value());
}

TEST(KeyboardShortcutProfile, PowerLayoutAndCurrentLayout) {
    const Profile power = Profile::powerLayout();
    EXPECT_EQ(power.name, "Power Shortcuts");
    EXPECT_EQ(power.palette, (Profile::KeyCombination{49, 0x33}));
    EXPECT_EQ(power.settings, (Profile::KeyCombination{49, 243}));
    EXPECT_TRUE(power.hyperKey.enabled);
    ASSERT_EQ(power.overrides.size(), 6);
    EXPECT_EQ(power.overrides[2].id, "window.center");
    // An override may come without a key code, and validate() still accepts the layout that holds
    // it.
    EXPECT_FALSE(power.overrides[2].keyCode.has_value());
    EXPECT_EQ(power.overrides[5].modifiers.rawValue, 255);

    HaldenConfig config;
    const Profile current = Profile::current(config, {binding("a")});
    EXPECT_EQ(current.version, 1);
    EXPECT_EQ(current.name, "My Quorlin Shortcuts");
    EXPECT_EQ(current.palette, (Profile::KeyCombination{49, 0x33}));
    EXPECT_EQ(current.settings, (Profile::KeyCombination{43, 240}));
    // Changes one half of each shortcut. The other half keeps its default, so key 2 goes with
    // modifiers 0x33 and key 43 with modifiers 3: key code and modifiers are resolved separately.
    config.general.paletteShortcutKeyCode = 2;
    config.general.settingsShortcutModifiers = ModifierSet(3);
    const Profile custom = Profile::current(config, {});
    EXPECT_EQ(custom.palette, (Profile::KeyCombination{2, 0x33}));
    EXPECT_EQ(custom.settings, (Profile::KeyCombination{43, 3}));
}

TEST(KeyboardShortcutProfile, EveryKeyIsRequired) {
    const QJsonObject good = Profile::powerLayout().toJson().toObject();
    EXPECT_EQ(Json::decodeValue<Profile>(good).value(), Profile::powerLayout());
    QJsonObject noHyper = good;
    noHyper.remove("hyperKey");
    EXPECT_FALSE(Json::decodeValue<Profile>(noHyper).has_value());
    QJsonObject noModifiers = good;
    noModifiers["palette"] = QJsonObject{{"keyCode", 49}};
    EXPECT_FALSE(Json::decodeValue<Profile>(noModifiers).has_value());
    QJsonObject nullName = good;
    // The key is present but null, which is refused like a missing key instead of becoming a blank
    // name.
    nullName["name"] = QJsonValue::Null;
    EXPECT_FALSE(Json::decodeValue<Profile>(nullName).has_value());
}

// --- profile files and AI action files of the manager ---------------------------------------------

class ConfigSideFilesTest : public ::testing::Test {
protected:
    // Saves without validating, so tests can also produce files that the manager must refuse. The
    // file lands beside the manager's app folder, not inside it.
    QString write(const QString& name, const Profile& profile) {
        const QString path = dir.filePath(name);
        writeFileBytes(path, Json::prettyPrinted(profile.toJson()));
        return path;
    }
    QStringList storedFiles() const { return QDir(manager.keyboardProfilesDirectory()).entryList(QDir::Files); }

    // Must stay above manager: members are initialised in order, and the manager's path comes from
    // dir. Destruction runs in reverse, so the folder outlives the manager.
    QTemporaryDir dir;
    ConfigManager manager{dir.filePath("app")};
};

TEST_F(ConfigSideFilesTest, ExportWritesTheCurrentLayout) {
    const QString file = dir.filePath("quorlin-shortcuts.json");
    ASSERT_TRUE(manager.exportKeyboardProfile(file).has_value());
    const auto loaded = manager.loadKeyboardProfile(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, Profile::current(manager.config(), manager.shortcutOverrides()));
}

TEST_F(ConfigSideFilesTest, AddingStoresFreshCopiesUnderNewNamesAndListsThemByName) {
    Profile beta = valid();
    beta.name = "beta";
    const QString file = write("beta.json", beta);
    ASSERT_TRUE(manager.addKeyboardProfile(file).has_value());
    ASSERT_TRUE(manager.addKeyboardProfile(file).has_value());
    EXPECT_EQ(storedFiles().size(), 2);
    // The stored name is a new UUID, not the source name, so adding beta.json twice gives two
    // files instead of one overwriting the other.
    for (const QString& name : storedFiles()) EXPECT_TRUE(Json::parseUuid(QFileInfo(name).completeBaseName()).has_value());

    Profile upper = valid();
    upper.name = "Alpha";
    Profile lower = valid();
    lower.name = "alpha";
    // Added before a.json is written, so both sources are read correctly even where A.json and
    // a.json name the same file.
    ASSERT_TRUE(manager.addKeyboardProfile(write("A.json", upper)).has_value());
    ASSERT_TRUE(manager.addKeyboardProfile(write("a.json", lower)).has_value());
    QStringList names;
    for (const StoredKeyboardShortcutProfile& s : manager.savedKeyboardProfiles()) names << s.profile.name;
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.mid(2), (QStringList{"beta", "beta"}));
    // Lower-cased because the order between Alpha and alpha is left open; both only have to come
    // ahead of the two beta entries.
    EXPECT_EQ(names.mid(0, 2).join(',').toLower(), "alpha,alpha");

    // Invalid files are refused and nothing is stored.
    Profile invalid = valid();
    invalid.version = 3;
    const auto refused = manager.addKeyboardProfile(write("bad.json", invalid));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().description(), "Unsupported shortcut profile version 3.");
    EXPECT_EQ(storedFiles().size(), 4);
}

TEST_F(ConfigSideFilesTest, ListingSkipsFilesThatAreNotValidProfiles) {
    const QString folder = manager.keyboardProfilesDirectory();
    const QString uuid = "0A0B0C0D-1111-2222-3333-444455556666";
    // A blank name still decodes as a string, so this file is skipped by validation. The others
    // fail earlier: a base name that is no UUID, a .txt suffix, and text that is not JSON.
    Profile unnamed = valid();
    unnamed.name = " ";
    writeFileBytes(folder + "/not-a-uuid.json", Json::prettyPrinted(valid().toJson()));
    writeFileBytes(folder + "/" + uuid + ".txt", Json::prettyPrinted(valid().toJson()));
    writeFileBytes(folder + "/" + uuid + ".json", Json::prettyPrinted(unnamed.toJson()));
    writeFileBytes(folder + "/1A0B0C0D-1111-2222-3333-444455556666.json", "{broken");
    EXPECT_TRUE(manager.savedKeyboardProfiles().isEmpty());
}

// Files named with a lower-case UUID are listed under the upper-case form, and removing by that id must find them
// on a file system where case matters.
TEST_F(ConfigSideFilesTest, RemovalFindsTheFileWhateverTheCaseOfItsName) {
    const QString lower = "0a0b0c0d-1111-2222-3333-444455556666";
    writeFileBytes(manager.keyboardProfilesDirectory() + "/" + lower + ".json", Json::prettyPrinted(valid().toJson()));
    const auto listed = manager.savedKeyboardProfiles();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, lower.toUpper());
    ASSERT_TRUE(manager.removeKeyboardProfile(listed[0].id).has_value());
    EXPECT_TRUE(storedFiles().isEmpty());

    // Text that is no UUID reports success and removes nothing, whereas a well-formed id without a
    // file is an error. The id in lower names the file removed just above.
    EXPECT_TRUE(manager.removeKeyboardProfile("not a uuid").has_value()) << "quietly nothing";
    const auto missing = manager.removeKeyboardProfile(lower);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ConfigStoreError::Kind::remove);
}

TEST_F(ConfigSideFilesTest, ApplyingMakesTheProfileTheCurrentLayout) {
    // Set before the recorder exists, so this change is not among the recorded names. It also
    // gives the apply something to replace: an empty override list must clear it, not merge with
    // it.
    manager.setShortcutOverrides({binding("old.one")});
    NotificationRecorder notifications;
    Profile empty = Profile::powerLayout();
    empty.overrides.clear();
    ASSERT_TRUE(manager.applyKeyboardProfile(empty).has_value());
    const HaldenConfig c = manager.config();
    EXPECT_EQ(c.general.paletteShortcutKeyCode, std::optional<quint16>(49));
    EXPECT_EQ(c.general.paletteShortcutModifiers, std::optional<ModifierSet>(ModifierSet(0x33)));
    EXPECT_EQ(c.general.settingsShortcutModifiers, std::optional<ModifierSet>(ModifierSet(243)));
    EXPECT_TRUE(c.hyperKey.enabled);
    EXPECT_TRUE(manager.shortcutOverrides().isEmpty());
    EXPECT_EQ(notifications.names, (QStringList{Notifications::configChanged, Notifications::shortcutsChanged}));

    notifications.names.clear();
    // Validation has to come before any change: after the refusal nothing was announced and the
    // config equals the copy taken earlier.
    Profile bad = valid();
    bad.name = "";
    EXPECT_FALSE(manager.applyKeyboardProfile(bad).has_value());
    EXPECT_TRUE(notifications.names.isEmpty());
    EXPECT_EQ(manager.config(), c);
}

CustomAIAction action(const QString& id, const QString& name) {
    CustomAIAction a;
    a.id = id;
    a.displayName = name;
    return a;
}

TEST_F(ConfigSideFilesTest, AIActionFilesAreWrittenListedByDisplayNameAndDeleted) {
    ASSERT_TRUE(manager.saveCustomAIAction(action("z-first", "beta")).has_value());
    ASSERT_TRUE(manager.saveCustomAIAction(action("a-second", "Alpha")).has_value());
    writeFileBytes(manager.aiActionsDirectory() + "/broken.json", "{");
    writeFileBytes(manager.aiActionsDirectory() + "/notes.txt", "x");
    QStringList names;
    for (const CustomAIAction& a : manager.loadCustomAIActions()) names << a.displayName;
    EXPECT_EQ(names, (QStringList{"Alpha", "beta"}));

    // An id becomes a file name, as z-first becomes z-first.json, so dots alone or a slash would
    // point at something other than a file in the actions folder.
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("../escape"), QString("a/b")})
        EXPECT_FALSE(manager.saveCustomAIAction(action(bad, "x")).has_value()) << bad.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("app/escape.json")));

    // Deleting an unknown id must not disturb the rest; once z-first is gone, a-second is still
    // listed.
    manager.deleteCustomAIAction("no-such-action");
    manager.deleteCustomAIAction("../config");
    manager.deleteCustomAIAction("z-first");
    EXPECT_FALSE(QFile::exists(manager.aiActionsDirectory() + "/z-first.json"));
    EXPECT_EQ(manager.loadCustomAIActions().size(), 1);
}

} // namespace
