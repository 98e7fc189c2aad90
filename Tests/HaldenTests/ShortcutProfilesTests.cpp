// The shortcut profiles card through a scripted dialog interface on a temporary configuration.
#include "Halden/Settings/ShortcutProfilesCard.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

namespace {

// Answers told by the test; records what was asked.
class ScriptedDialogs : public ShortcutProfileDialogs {
public:
    // The message joins a list, so a test can check the order and number of questions, while the
    // informative text keeps just the latest value.
    bool confirm(QWidget*, const QString& message, const QString& informative) override {
        confirms << message;
        lastInformative = informative;
        return confirmAnswer;
    }
    std::optional<QString> openFile(QWidget*, const QString& title) override {
        titles << title;
        return openAnswer;
    }
    std::optional<QString> saveFile(QWidget*, const QString& title, const QString& proposed) override {
        titles << title;
        proposedName = proposed;
        return saveAnswer;
    }
    void showError(QWidget*, const QString& message) override { errors << message; }

    bool confirmAnswer = true;
    // An empty answer stands for a cancelled panel, which is how both start. Once a path is set,
    // it is returned for later calls too, until the test changes it.
    std::optional<QString> openAnswer, saveAnswer;
    QStringList confirms, titles, errors;
    QString lastInformative, proposedName;
};

// Declaration order matters: config needs the folder's path, and the card is built from config,
// dialogs and permissions, so it comes last and is destroyed first. The shared pointers let a test
// change answers while the card and the permission manager use the same objects.
struct Fixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<FakeAccessibilityTrust> trust = std::make_shared<FakeAccessibilityTrust>();
    PermissionManager permissions{trust};
    ShortcutProfilesCard card{config, dialogs, &permissions};

    // Takes raw JSON so that a test can also write a file that is no profile. The QFile closes on
    // return, which flushes the text before the card reads the path.
    QString writeProfile(const QString& name, const QString& json) {
        const QString path = folder.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json.toUtf8());
        return path;
    }
    QString writeProfile(const QString& file, const KeyboardShortcutProfile& profile) {
        return writeProfile(file, QString::fromUtf8(QJsonDocument(profile.toJson().toObject()).toJson()));
    }
};

TEST(ShortcutProfiles, ApplyAsksFirstAndPromptsOnlyForTheHyperKey) {
    Fixture f;
    const KeyboardShortcutProfile power = KeyboardShortcutProfile::powerLayout();
    // The prompt counts below depend on this layout turning the hyper key on.
    ASSERT_TRUE(power.hyperKey.enabled);
    const HaldenConfig before = f.config.config();

    f.dialogs->confirmAnswer = false;
    f.card.confirmAndApply(power);
    EXPECT_EQ(f.dialogs->confirms, QStringList{"Use Power Shortcuts?"});
    EXPECT_EQ(f.config.config(), before);
    EXPECT_TRUE(f.config.shortcutOverrides().isEmpty());
    EXPECT_EQ(f.trust->prompts, 0);

    f.dialogs->confirmAnswer = true;
    f.card.confirmAndApply(power);
    EXPECT_EQ(f.config.shortcutOverrides(), power.overrides);
    EXPECT_TRUE(f.config.config().hyperKey.enabled);
    EXPECT_EQ(f.trust->prompts, 1); // after applying, access missing

    // With access granted, or without the hyper key, nothing prompts.
    f.trust->answer = true;
    f.card.confirmAndApply(power);
    KeyboardShortcutProfile plain = power;
    plain.name = "Plain";
    plain.hyperKey.enabled = false;
    // Access is missing again, so the disabled hyper key is what has to keep this apply from
    // prompting.
    f.trust->answer = false;
    f.card.confirmAndApply(plain);
    // The count runs over the whole test: none from the declined apply, one from the accepted one,
    // none with access granted and none from the plain profile.
    EXPECT_EQ(f.trust->prompts, 1);
    EXPECT_FALSE(f.config.config().hyperKey.enabled);

    // An invalid profile shows its validation message and changes nothing.
    KeyboardShortcutProfile blank = power;
    // Copied from the power layout, this profile has the hyper key on while the configuration now
    // has it off, so the last check would notice a profile applied in part.
    blank.name = "  ";
    const auto overrides = f.config.shortcutOverrides();
    f.card.confirmAndApply(blank);
    ASSERT_EQ(f.dialogs->errors.size(), 1);
    EXPECT_FALSE(f.dialogs->errors[0].isEmpty());
    EXPECT_EQ(f.config.shortcutOverrides(), overrides);
    EXPECT_FALSE(f.config.config().hyperKey.enabled);
}

TEST(ShortcutProfiles, ImportExportAndRemove) {
    Fixture f;
    EXPECT_TRUE(f.card.savedProfiles().isEmpty());

    // Cancelled panels do nothing.
    f.card.importProfile();
    f.card.exportProfile();
    EXPECT_EQ(f.dialogs->titles, (QStringList{"Add Shortcut Profile", "Download Current Shortcuts"}));
    EXPECT_EQ(f.dialogs->proposedName, "quorlin-shortcuts.json");
    EXPECT_TRUE(f.dialogs->errors.isEmpty());

    // A file that is no profile: the error shows, the list stays.
    f.dialogs->openAnswer = f.writeProfile("bad.json", QStringLiteral("{\"name\": 3}"));
    f.card.importProfile();
    EXPECT_EQ(f.dialogs->errors.size(), 1);
    EXPECT_TRUE(f.card.savedProfiles().isEmpty());

    // Export the current shortcuts, then add that file twice under two names: both listed, sorted by name.
    f.dialogs->saveAnswer = f.folder.path() + "/quorlin-shortcuts.json";
    f.card.exportProfile();
    ASSERT_TRUE(QFile::exists(*f.dialogs->saveAnswer));
    KeyboardShortcutProfile zed = KeyboardShortcutProfile::powerLayout();
    zed.name = "zed";
    KeyboardShortcutProfile alpha = zed;
    alpha.name = "Alpha";
    f.dialogs->openAnswer = f.writeProfile("zed.json", zed);
    f.card.importProfile();
    f.dialogs->openAnswer = f.writeProfile("alpha.json", alpha);
    f.card.importProfile();
    // The exported file goes in last, yet with Alpha first and zed third it must sit between them:
    // the list follows names, not the order of import.
    f.dialogs->openAnswer = *f.dialogs->saveAnswer;
    f.card.importProfile();
    ASSERT_EQ(f.card.savedProfiles().size(), 3);
    EXPECT_EQ(f.card.savedProfiles()[0].profile.name, "Alpha");
    EXPECT_EQ(f.card.savedProfiles()[2].profile.name, "zed");
    // Still the one error from bad.json, so none of the three imports reported anything.
    EXPECT_EQ(f.dialogs->errors.size(), 1);

    // Applying a saved profile leaves the list; removing takes its row at once.
    f.card.confirmAndApply(f.card.savedProfiles()[0].profile);
    EXPECT_EQ(f.card.savedProfiles().size(), 3);
    // A copy, because the row leaves the list while its id is still needed for the comparison and
    // the second removal.
    const StoredKeyboardShortcutProfile gone = f.card.savedProfiles()[0];
    f.card.removeProfile(gone);
    ASSERT_EQ(f.card.savedProfiles().size(), 2);
    EXPECT_NE(f.card.savedProfiles()[0].id, gone.id);
    // Removing it again fails and is reported.
    f.card.removeProfile(gone);
    EXPECT_EQ(f.dialogs->errors.size(), 2);
}

} // namespace
