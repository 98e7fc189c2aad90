// Modes of the files we write, under the common umask 022: new files and folders of ours are owner-only, files we
// replace keep the mode they had, and start-up changes only the application folder itself.
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Services/ConfigBackup.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void setMode(const QString& path, int m) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(m)), 0); }

class FileModes : public ::testing::Test {
protected:
    void SetUp() override { previous = ::umask(022); }
    void TearDown() override { ::umask(previous); }
    mode_t previous = 0;
    TemporaryAppFolder app;
};

} // namespace

TEST_F(FileModes, AnAtomicWriteKeepsTheModeOfTheFileItReplaces) {
    struct Case {
        int before; // -1: no file yet
        int after;
    };
    for (const Case c : {Case{-1, 0600}, Case{0644, 0644}, Case{0640, 0640}, Case{0600, 0600}, Case{0664, 0664}}) {
        SCOPED_TRACE(c.before);
        const QString path = app.file(QStringLiteral("mode-%1.json").arg(c.before));
        if (c.before >= 0) {
            writeFileBytes(path, "{}");
            setMode(path, c.before);
        }
        ASSERT_TRUE(Json::writeFileAtomically(path, "{\"a\":1}"));
        EXPECT_EQ(mode(path), c.after);
        EXPECT_EQ(readFileBytes(path), "{\"a\":1}");
    }
}

TEST_F(FileModes, FoldersWeCreateAreOwnerOnlyAndOthersKeepTheirMode) {
    QDir().mkpath(app.file("shared"));
    setMode(app.file("shared"), 0755);
    ASSERT_TRUE(Json::writeFileAtomically(app.file("shared/new/deeper/file.json"), "{}"));
    EXPECT_EQ(mode(app.file("shared")), 0755);
    EXPECT_EQ(mode(app.file("shared/new")), 0700);
    EXPECT_EQ(mode(app.file("shared/new/deeper")), 0700);
    EXPECT_EQ(mode(app.file("shared/new/deeper/file.json")), 0600);

    ASSERT_TRUE(AppPaths::makeOwnerOnlyPath(app.file("made/here")));
    EXPECT_EQ(mode(app.file("made")), 0700);
    EXPECT_EQ(mode(app.file("made/here")), 0700);
    writeFileBytes(app.file("plain"), "x");
    EXPECT_FALSE(AppPaths::makeOwnerOnlyPath(app.file("plain"))) << "a file is not a folder";
}

// Start-up makes the application folder owner-only and leaves what it holds as it is.
TEST_F(FileModes, StartUpChangesOnlyTheApplicationFolderItself) {
    const QString folder = app.file("Quorlin");
    writeFileBytes(folder + "/config.json", "{}");
    writeFileBytes(folder + "/Shared/notes.txt", "x");
    setMode(folder, 0755);
    setMode(folder + "/config.json", 0644);
    setMode(folder + "/Shared", 0775);
    setMode(folder + "/Shared/notes.txt", 0664);
    AppPaths::setApplicationFolderOverride(folder);
    AppPaths::secureApplicationFolder();
    AppPaths::setApplicationFolderOverride(app.path());
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(folder + "/config.json"), 0644);
    EXPECT_EQ(mode(folder + "/Shared"), 0775);
    EXPECT_EQ(mode(folder + "/Shared/notes.txt"), 0664);

    const QString fresh = app.file("Fresh/Quorlin");
    AppPaths::setApplicationFolderOverride(fresh);
    AppPaths::secureApplicationFolder();
    AppPaths::setApplicationFolderOverride(app.path());
    EXPECT_EQ(mode(fresh), 0700);
    EXPECT_EQ(mode(app.file("Fresh")), 0700);
}

TEST_F(FileModes, AFullLogMovesAsideAndTheNewOneIsOwnerOnly) {
    const QString log = app.file("Logs/quorlin.log");
    Logging::installFileLog(log, 4096);
    QLoggingCategory category("com.quorlin.HaldenCore.RotationTest");
    for (int i = 0; i < 100; ++i) qCInfo(category, "line %d of a log that outgrows its limit", i);
    Logging::uninstallFileLog();
    const QString rotated = Logging::rotatedFile(log);
    ASSERT_TRUE(QFile::exists(rotated));
    EXPECT_EQ(mode(rotated), 0600);
    EXPECT_EQ(mode(log), 0600);
    EXPECT_LT(QFileInfo(log).size(), 4096);
    EXPECT_GE(QFileInfo(rotated).size(), 4096);
    EXPECT_LT(QFileInfo(rotated).size(), 4096 + 200) << "only one rotated file, the last full one";
    // The newest line is in the current file, the one before the last rotation in the rotated one.
    EXPECT_TRUE(readFileBytes(log).contains("line 99 of")) << readFileBytes(log).toStdString();
    EXPECT_FALSE(readFileBytes(rotated).contains("line 99 of"));
    EXPECT_FALSE(QFile::exists(log + ".2"));
}

TEST_F(FileModes, LogsAndBackupsAreOwnerOnlyWhenNewAndKeptAfter) {
    const QString log = app.file("Logs/quorlin.log");
    Logging::installFileLog(log);
    Logging::uninstallFileLog();
    EXPECT_EQ(mode(log), 0600);
    EXPECT_EQ(mode(app.file("Logs")), 0700);
    setMode(log, 0640);
    Logging::installFileLog(log);
    Logging::uninstallFileLog();
    EXPECT_EQ(mode(log), 0640);

    writeFileBytes(app.file("config.json"), "{}");
    setMode(app.file("config.json"), 0644);
    const auto copy = ConfigBackup::save(app.file("config.json"), "Config");
    ASSERT_TRUE(copy && *copy);
    EXPECT_EQ(mode(**copy), 0600) << "a copy of user content";
    EXPECT_EQ(mode(app.file("Backups/Config")), 0700);
    EXPECT_EQ(mode(app.file("config.json")), 0644);
}
