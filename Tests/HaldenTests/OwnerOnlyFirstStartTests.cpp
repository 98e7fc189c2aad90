/*
 * Reads back the permission bits that a first start leaves on disk, with the umask fixed at 022.
 * The first test points the application folder at a missing path, runs the log, config and palette
 * writers there, and expects 0700 for folders and 0600 for files. The second starts from paths
 * with wider modes and expects those to survive.
 */
#include "CommandPalette/PaletteFiles.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    // A failed stat gives -1, which equals no mode, so a missing path fails its comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    // st_mode also holds the file type: a folder's 040700 becomes 0700 under this mask.
    return int(info.st_mode & 07777);
}

class UnderUmask022 : public ::testing::Test {
protected:
    // Plain creation under 022 gives 0755 and 0644, so the stricter modes must come from the code
    // under test.
    void SetUp() override { previous = ::umask(022); }
    void TearDown() override { ::umask(previous); }
    mode_t previous = 0;
};

} // namespace

// A first start under the usual umask: the folders and files we make are owner-only from the start, not only
// after the next start tightens them.
TEST_F(UnderUmask022, FirstStartFoldersAndPaletteFilesAreOwnerOnly) {
    QTemporaryDir home;
    const QString folder = home.filePath("data/Quorlin");
    AppPaths::setApplicationFolderOverride(folder);
    Logging::installFileLog(AppPaths::logFile());
    Logging::uninstallFileLog();
    { ConfigManager config(folder); }
    ASSERT_TRUE(PaletteFiles::writeAtomically(folder + "/frecency.json", "{}"));
    ASSERT_TRUE(PaletteFiles::writeAtomically(folder + "/palette/palette-history.json", "[]"));
    AppPaths::setApplicationFolderOverride({});

    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(folder + "/Logs"), 0700);
    EXPECT_EQ(modeOf(folder + "/Logs/quorlin.log"), 0600);
    EXPECT_EQ(modeOf(folder + "/ai_actions"), 0700);
    EXPECT_EQ(modeOf(folder + "/frecency.json"), 0600);
    EXPECT_EQ(modeOf(folder + "/palette"), 0700);
    EXPECT_EQ(modeOf(folder + "/palette/palette-history.json"), 0600);
}

// Only what we make is restricted: an existing folder and an existing file keep their modes.
TEST_F(UnderUmask022, ExistingFoldersAndFilesKeepTheirModes) {
    QTemporaryDir home;
    const QString shared = home.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    writeFileBytes(shared + "/existing.json", "old");
    ::chmod(QFile::encodeName(shared + "/existing.json").constData(), 0644);

    ASSERT_TRUE(AppPaths::makeOwnerOnlyPath(shared + "/a/b"));
    EXPECT_EQ(modeOf(shared), 0755);
    EXPECT_EQ(modeOf(shared + "/a"), 0700);
    EXPECT_EQ(modeOf(shared + "/a/b"), 0700);

    // Replacing a file by a new one would bring the new one's mode; the old 0644 has to be carried
    // over.
    ASSERT_TRUE(PaletteFiles::writeAtomically(shared + "/existing.json", "new"));
    EXPECT_EQ(readFileBytes(shared + "/existing.json"), "new");
    EXPECT_EQ(modeOf(shared + "/existing.json"), 0644);

    ASSERT_TRUE(PaletteFiles::writeAtomically(shared + "/a/fresh.json", "x"));
    EXPECT_EQ(modeOf(shared + "/a/fresh.json"), 0600);

    // A regular file cannot hold a folder, so the call has to report failure.
    writeFileBytes(home.filePath("plain"), "x");
    EXPECT_FALSE(AppPaths::makeOwnerOnlyPath(home.filePath("plain/sub")));
}
