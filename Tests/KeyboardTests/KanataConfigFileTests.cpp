/*
 * Exercises saving, checking and include scanning of a Kanata config, with a shell script playing
 * the kanata program, and the bookkeeping of autosave on its own. The fixture points
 * XDG_RUNTIME_DIR into a temporary folder and lets the script record what it was asked to check,
 * so tests can compare the saved file with the checked copy. A save is expected to check before it
 * backs up or replaces anything, so a refusal leaves the old file and no backup.
 */
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "KeyboardTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A kanata stand-in: rejects any layout holding "nope" with kanata's kind of report, accepts the rest, and logs
// the file it checked.
class KanataConfigFileTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the old value is kept for TearDown. The
    // folder must exist before a save uses it, and it is limited to its owner, as is required of
    // an XDG runtime folder.
    void SetUp() override {
        runtime = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(dir.filePath("run"));
        QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toLocal8Bit());
        // The script logs its arguments and the file's content before judging them, so a rejected
        // check leaves a trace too. The file is the third argument because the expected call is
        // --check --cfg FILE; any other form exits with 9. The rejection is coloured and has a
        // help line, so a save must dig the useful part out of it.
        kanata = writeScript(dir.filePath("bin/kanata"),
                             "echo \"$*\" >> '" + dir.filePath("checks.txt") + "'\n"
                             "cat \"$3\" >> '" + dir.filePath("checked.txt") + "'\n"
                             "[ \"$1\" = --check ] && [ \"$2\" = --cfg ] || exit 9\n"
                             "if grep -q nope \"$3\"; then\n"
                             "  printf '\\033[31m[ERROR]\\033[0m Error in configuration\\n  help: unknown key nope\\n'; exit 1\n"
                             "fi\nexit 0\n");
    }
    // Looks in both places where a checked copy could be left: beside the target and in the
    // runtime folder. QDir::Hidden is needed because names that start with a dot are otherwise
    // skipped.
    QStringList leftovers(const QString& folder) const {
        return QDir(folder).entryList({".kanata-check-*"}, QDir::Files | QDir::Hidden) +
               QDir(dir.filePath("run/quorlin")).entryList(QDir::Files | QDir::Hidden);
    }

    void TearDown() override {
        // A null array means the variable was not set at all; one that was set but empty is put
        // back as empty.
        if (runtime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", runtime);
    }

    QTemporaryDir dir;
    TemporaryAppFolder app;
    QString kanata;
    QByteArray runtime;
};

} // namespace

TEST_F(KanataConfigFileTest, SaveChecksBacksUpAndReplaces) {
    const QString path = dir.filePath("cfg/kanata.kbd");
    writeFileBytes(path, "old\n");
    // The third argument is the text the caller last read from the file. It matches the disk here,
    // so the save goes through.
    ASSERT_TRUE(KanataConfigFile::save("new ✨\n", path, "old\n", kanata, true));
    EXPECT_EQ(readFileBytes(path), "new ✨\n");
    const QStringList backups = QDir(app.file("Backups/Kanata")).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups.first().endsWith("-kanata.kbd"));
    EXPECT_EQ(readFileBytes(app.file("Backups/Kanata/" + backups.first())), "old\n");
    EXPECT_TRUE(leftovers(dir.filePath("cfg")).isEmpty());
    // kanata checked a file of our own runtime folder, never one in the user's kanata folder; it is gone.
    EXPECT_TRUE(readFileBytes(dir.filePath("checks.txt")).contains(dir.filePath("run/quorlin/kanata-check-").toUtf8()));
    EXPECT_TRUE(QDir(dir.filePath("run/quorlin")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QFile::permissions(dir.filePath("run/quorlin")) & 0077, 0);
}

// Checked away from the target's folder, relative includes must still name the files beside the target.
TEST_F(KanataConfigFileTest, TheCheckedCopyNamesIncludedFilesAbsolutely) {
    const QString folder = dir.filePath("cfg");
    // Covers a bare name, a quoted name with a space, an absolute path and both comment styles.
    // The two relative names must become absolute, and the bare one gains quotes; the absolute
    // path and the commented includes stay as written.
    const QString text = "(include keys.kbd)\n"
                         "(include \"my layers.kbd\") ;; (include commented.kbd)\n"
                         "(include /abs/x.kbd)\n"
                         "#| (include hidden.kbd) |#\n"
                         "(defsrc a)\n";
    ASSERT_TRUE(KanataConfigFile::save(text, folder + "/kanata.kbd", "", kanata, false));
    EXPECT_EQ(readFileBytes(folder + "/kanata.kbd"), text.toUtf8()) << "the saved file keeps what was written";
    const QString expected = "(include \"" + folder + "/keys.kbd\")\n"
                             "(include \"" + folder + "/my layers.kbd\") ;; (include commented.kbd)\n"
                             "(include /abs/x.kbd)\n"
                             "#| (include hidden.kbd) |#\n"
                             "(defsrc a)\n";
    // The script appends to this file, so equality also shows that the save ran the check once.
    EXPECT_EQ(QString::fromUtf8(readFileBytes(dir.filePath("checked.txt"))), expected);
}

TEST_F(KanataConfigFileTest, RefusalsLeaveTheFileAsItWas) {
    const QString path = dir.filePath("cfg/kanata.kbd");
    struct Case {
        const char* name;
        QString text, replacing;
        std::optional<QString> binary;
        KanataConfigError error;
    };
    // The conflict row fails because its expected text differs from the "old" on disk, though its
    // new text would pass the check. The rejected row expects just the words after "help:",
    // without colours or the line above.
    const Case cases[] = {
        {"no kanata", "x", "old\n", std::nullopt, KanataConfigError::of(KanataConfigError::Kind::noBinary)},
        {"rejected", "nope\n", "old\n", kanata, KanataConfigError::invalid("unknown key nope")},
        {"edited outside", "x", "what I read\n", kanata, KanataConfigError::of(KanataConfigError::Kind::conflict)},
    };
    for (const Case& c : cases) {
        // Restores the file for each case, so a case that wrongly writes can't spoil the next one.
        writeFileBytes(path, "old\n");
        const auto result = KanataConfigFile::save(c.text, path, c.replacing, c.binary, true);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        EXPECT_EQ(readFileBytes(path), "old\n") << c.name;
        EXPECT_TRUE(leftovers(dir.filePath("cfg")).isEmpty()) << c.name;
    }
    // The cases asked for a backup, so this shows that a refusal comes before the backup is made.
    EXPECT_FALSE(QFileInfo::exists(app.file("Backups/Kanata")));
    EXPECT_EQ(KanataConfigError::of(KanataConfigError::Kind::conflict).description(), "The config changed outside Quorlin.");
    EXPECT_EQ(KanataConfigError::of(KanataConfigError::Kind::noBinary).description(), "Install Kanata so the layout can be checked.");
}

TEST_F(KanataConfigFileTest, NewFileIsCreatedWithItsFolderAndWithoutBackup) {
    const QString path = dir.filePath("a/b/kanata.kbd");
    // The text to replace matches nothing, yet this is no conflict: there is no file that could
    // have been changed. For the same reason there is nothing to back up, although a backup is
    // requested.
    ASSERT_TRUE(KanataConfigFile::save("fresh\n", path, "ignored", kanata, true));
    EXPECT_EQ(readFileBytes(path), "fresh\n");
    EXPECT_FALSE(QFileInfo::exists(app.file("Backups/Kanata")));
}

TEST_F(KanataConfigFileTest, SavingThroughALinkKeepsTheLink) {
    const QString target = dir.filePath("real/kanata.kbd");
    writeFileBytes(target, "old\n");
    QDir().mkpath(dir.filePath("home"));
    const QString link = dir.filePath("home/kanata.kbd");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(KanataConfigFile::save("new\n", link, "old\n", kanata, false));
    // Renaming a new file over the link's own path would turn the link into a plain file and leave
    // the target old. Both checks together rule that out.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFileBytes(target), "new\n");
    EXPECT_TRUE(leftovers(dir.filePath("real")).isEmpty());
}

TEST_F(KanataConfigFileTest, CheckThatCannotRunFails) {
    // An empty optional means the config was accepted. A program that can't be started must
    // therefore give a message, or an unchecked layout would pass as good.
    const auto missing = KanataConfigFile::check(dir.filePath("x.kbd"), dir.filePath("none"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->isEmpty());
    const QString path = dir.filePath("cfg/kanata.kbd");
    writeFileBytes(path, "old\n");
    const auto saved = KanataConfigFile::save("x", path, "old\n", dir.filePath("none"), false);
    ASSERT_FALSE(saved);
    // A path was given, so this counts as a failed check and not as noBinary, which stands for no
    // path at all.
    EXPECT_EQ(saved.error().kind, KanataConfigError::Kind::invalid);
    EXPECT_EQ(readFileBytes(path), "old\n");
    writeFileBytes(dir.filePath("x.kbd"), "fine");
    EXPECT_EQ(KanataConfigFile::check(dir.filePath("x.kbd"), kanata), std::nullopt);
}

TEST(KanataIncludes, PathsOutsideComments) {
    const QString text = "(include \"my file.kbd\")\n"
                         "( include   bare/path.kbd )\n"
                         "#| (include hidden.kbd) |#\n"
                         "x ;; (include commented.kbd)\n"
                         "(INCLUDE upper.kbd)\n"
                         "(defsrc (include \"\"))\n"
                         "(include /abs/one.kbd)(include my file.kbd)\n";
    // Seven lines give four paths. The commented includes and the upper-case INCLUDE are skipped,
    // an empty quoted path is kept as an empty entry, and the unquoted name with a space at the
    // end does not count.
    EXPECT_EQ(KanataConfigFile::includePaths(text),
              (QStringList{"my file.kbd", "bare/path.kbd", "", "/abs/one.kbd"}));
    // A block comment that is never closed hides nothing, so the include after it is still found.
    EXPECT_EQ(KanataConfigFile::includePaths("#| unclosed (include a.kbd)"), QStringList{"a.kbd"});

    QTemporaryDir dir;
    writeFileBytes(dir.filePath("cfg/main.kbd"), "(include /abs/x.kbd)(include sub/y.kbd)(include ~/z.kbd)");
    // Relative paths are resolved against the folder of the config file, not the working folder.
    // "~" is not expanded but taken as an ordinary folder name. A file that doesn't exist gives an
    // empty list.
    EXPECT_EQ(KanataConfigFile::includes(dir.filePath("cfg/main.kbd")),
              (QStringList{"/abs/x.kbd", dir.filePath("cfg/sub/y.kbd"), dir.filePath("cfg/~/z.kbd")}));
    EXPECT_TRUE(KanataConfigFile::includes(dir.filePath("missing.kbd")).isEmpty());
}

TEST(KanataAutosave, WritesTheNewestEditOnce) {
    KanataAutosave autosave("saved");
    // An edit equal to the saved text leaves nothing to write.
    autosave.update("saved");
    EXPECT_EQ(autosave.startWrite(), std::nullopt);
    EXPECT_FALSE(autosave.unsavedText);

    autosave.update("one");
    EXPECT_EQ(autosave.startWrite(), QString("one"));
    EXPECT_EQ(autosave.startWrite(), std::nullopt); // a write is under way
    // Both edits arrive while "one" is being written. The later replaces the earlier, so after
    // "one" is finished the next write is "three" and "two" is never written.
    autosave.update("two");
    autosave.update("three");
    EXPECT_EQ(autosave.currentText(), "three");
    autosave.finishWrite("one", true);
    EXPECT_EQ(autosave.savedText, "one");
    EXPECT_EQ(autosave.startWrite(), QString("three"));
    autosave.finishWrite("three", true);
    EXPECT_EQ(autosave.startWrite(), std::nullopt);

    autosave.update("lost");
    ASSERT_EQ(autosave.startWrite(), QString("lost"));
    // A failed write gives up its text: the current text falls back to the last saved one,
    // "three", and the writing mark is cleared so that later edits can be written.
    autosave.finishWrite("lost", false);
    EXPECT_EQ(autosave.currentText(), "three");
    EXPECT_FALSE(autosave.isWriting);
}
