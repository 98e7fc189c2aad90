/*
 * Checks where the kanata layout and the Espanso folder are looked for, which keyboards are
 * remembered, and when a file counts as changed. Temporary folders stand in for the home
 * directory, and the tests create files step by step to see the answer move. KeyboardFileIdentity
 * describes a file's state, and KanataFileFacts recomputes its answer when that state differs.
 */
#include "HaldenCore/Keyboard/KanataFileFacts.h"
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"
#include "KeyboardTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(KeyboardConfigLocations, KanataFileCandidates) {
    QTemporaryDir home;
    // With neither file present the .config path is still returned, as the default place for a
    // layout.
    EXPECT_EQ(KeyboardConfigLocations::detect(home.path()).kanataFile, home.filePath(".config/kanata/kanata.kbd"));
    writeFileBytes(home.filePath("Library/Application Support/kanata/kanata.kbd"), "x");
    EXPECT_EQ(KeyboardConfigLocations::detect(home.path()).kanataFile, home.filePath("Library/Application Support/kanata/kanata.kbd"));
    // Both files exist now, and .config takes precedence over the Library folder.
    writeFileBytes(home.filePath(".config/kanata/kanata.kbd"), "x");
    const auto both = KeyboardConfigLocations::detect(home.path());
    EXPECT_EQ(both.kanataFile, home.filePath(".config/kanata/kanata.kbd"));
    EXPECT_TRUE(both.hasKanataConfig());
}

TEST(KeyboardConfigLocations, EspansoFolderPasses) {
    struct Case {
        const char* name;
        QStringList files; // relative to home; a trailing "/" makes a folder
        QString expected;
    };
    const QString linuxDir = ".config/espanso", otherDir = "Library/Application Support/espanso";
    // A folder with a match file beats one with only settings, and settings beat an empty folder.
    // On a tie .config/espanso wins, as in the last case where both have matches.
    const Case cases[] = {
        {"neither", {}, linuxDir},
        {"both empty", {linuxDir + "/", otherDir + "/"}, linuxDir},
        {"only the other exists", {otherDir + "/"}, otherDir},
        {"matches beat settings", {linuxDir + "/config/default.yml", otherDir + "/match/base.yml"}, otherDir},
        {"settings beat a bare folder", {linuxDir + "/", otherDir + "/config/default.yml"}, otherDir},
        {"both with matches", {linuxDir + "/match/base.yml", otherDir + "/match/base.yml"}, linuxDir},
    };
    for (const Case& c : cases) {
        // A new home for each case, so files from an earlier one cannot influence the choice.
        QTemporaryDir home;
        for (const QString& file : c.files) {
            if (file.endsWith('/')) QDir().mkpath(home.filePath(file));
            else writeFileBytes(home.filePath(file), "x");
        }
        const auto locations = KeyboardConfigLocations::detect(home.path());
        EXPECT_EQ(locations.espansoDirectory, home.filePath(c.expected)) << c.name;
        EXPECT_EQ(locations.espansoMatchesFile(), home.filePath(c.expected) + "/match/base.yml");
        EXPECT_EQ(locations.espansoSettingsFile(), home.filePath(c.expected) + "/config/default.yml");
    }
}

TEST(KeyboardConnectionHistory, RemembersNamedKeyboards) {
    KeyboardConnectionHistory history;
    EXPECT_TRUE(history.insert(12, 34, QString("Office Keyboard")));
    EXPECT_FALSE(history.insert(12, 34, QString("Office Keyboard")));
    // One differing number makes it another keyboard even under the same name.
    EXPECT_TRUE(history.insert(12, 35, QString("Office Keyboard")));
    // A missing name, an empty name and the virtual keyboard's name are not recorded. Each is
    // inserted twice to show that false here means refused, not already known.
    for (const std::optional<QString>& name : {std::optional<QString>(), std::optional<QString>(""),
                                               std::optional<QString>("Karabiner DriverKit VirtualHIDKeyboard")}) {
        EXPECT_FALSE(history.insert(1, 2, name));
        EXPECT_FALSE(history.insert(1, 2, name));
    }
    EXPECT_EQ(history.seen, (QSet<QString>{"12:34:Office Keyboard", "12:35:Office Keyboard"}));
}

TEST(KeyboardFileIdentity, TracksTheFileState) {
    QTemporaryDir dir;
    // The folder a does not exist, so the path must be cleaned as text without asking the file
    // system.
    const KeyboardFileIdentity missing(dir.filePath("a/../none.kbd"));
    EXPECT_EQ(missing.path, dir.filePath("none.kbd"));
    // For a missing file these fields stay empty, and two such identities with the same path are
    // equal.
    EXPECT_FALSE(missing.size || missing.inode || missing.modified || missing.changed);
    EXPECT_EQ(missing, KeyboardFileIdentity(dir.filePath("none.kbd")));

    const QString file = dir.filePath("real.kbd");
    writeFileBytes(file, "one");
    const KeyboardFileIdentity first(file);
    ASSERT_TRUE(first.size);
    EXPECT_EQ(*first.size, 3);
    EXPECT_EQ(first, KeyboardFileIdentity(file));

    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Moves only the modification time, 100 seconds back; content and size stay the same, yet the
    // identity must differ.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime);
    touched.close();
    const KeyboardFileIdentity second(file);
    EXPECT_NE(second.modified, first.modified);
    EXPECT_NE(second, first);

    const QString link = dir.filePath("link.kbd");
    ASSERT_TRUE(QFile::link(file, link));
    const KeyboardFileIdentity viaLink(link);
    // The path stays as given while the inode is the target's, so a change of the target is
    // noticed through the link.
    EXPECT_EQ(viaLink.path, link);
    EXPECT_EQ(viaLink.resolvedPath, QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(viaLink.inode, second.inode);
}

TEST(KanataFileFacts, ComputesOncePerFileState) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kanata");
    writeFileBytes(file, "v1");
    // The cached type is itself optional, so a remembered empty answer must be kept apart from one
    // not yet computed.
    KanataFileFacts<std::optional<QString>> facts;
    int runs = 0;
    auto compute = [&]() -> std::optional<QString> {
        ++runs;
        // Answers differently from the second run on, so an unwanted recomputation shows in the
        // value as well as in the count.
        return runs == 1 ? std::optional<QString>() : std::optional<QString>("second");
    };
    EXPECT_EQ(facts.value({file}, compute), std::nullopt);
    EXPECT_EQ(facts.value({file}, compute), std::nullopt); // an absent answer is remembered too
    EXPECT_EQ(runs, 1);
    // Grows the file from 2 to 11 bytes, so its state differs even if both writes get the same
    // timestamp.
    writeFileBytes(file, "version two");
    EXPECT_EQ(facts.value({file}, compute), QString("second"));
    EXPECT_EQ(runs, 2);
}
