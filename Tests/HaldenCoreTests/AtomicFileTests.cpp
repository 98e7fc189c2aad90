// The one atomic write every store that promises its write goes through: the file's bytes are synced before the
// rename, and the folder after it, so a power cut right after a success loses neither.
#include "Platform/AtomicFile.h"

#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { umaskBefore = ::umask(022); }
    void TearDown() override { ::umask(umaskBefore); }
    QString file(const QString& name) const { return QFileInfo(dir.filePath(name)).absoluteFilePath(); }
    QString folder() const { return QFileInfo(dir.path()).canonicalFilePath(); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
    mode_t umaskBefore = 0;
};

TEST_F(AtomicFileTest, TheFileIsSyncedBeforeTheRenameAndItsFolderAfterIt) {
    const QString target = folder() + "/tasks.json";
    writeFileBytes(target, "old");
    QList<QByteArray> targetAtSync;
    SyncRecorder recorder([&](const SyncRecorder::Sync&) {
        targetAtSync.append(readFileBytes(target));
        return 0;
    });
    ASSERT_TRUE(AtomicFile::write(target, "new"));

    const auto syncs = recorder.syncs();
    ASSERT_EQ(syncs.size(), 2);
    EXPECT_FALSE(syncs[0].isFolder);
    EXPECT_TRUE(QFileInfo(syncs[0].path).fileName().startsWith(".tasks.json.tmp-")) << syncs[0].path.toStdString();
    EXPECT_EQ(QFileInfo(syncs[0].path).path(), folder()) << "the temporary file sits beside the target";
    EXPECT_EQ(targetAtSync[0], "old") << "the bytes are on disk before they replace the old ones";
    EXPECT_TRUE(syncs[1].isFolder);
    EXPECT_EQ(syncs[1].path, folder());
    EXPECT_EQ(targetAtSync[1], "new") << "the folder is synced once the rename is made";
    EXPECT_EQ(entries(), QStringList{"tasks.json"}) << "no temporary file is left";
}

// A write that may not survive a crash is not a success: its caller must not promise it.
TEST_F(AtomicFileTest, AFailedSyncFailsTheWrite) {
    const QString target = file("config.json");
    writeFileBytes(target, "old");
    {
        SyncRecorder failFile([](const SyncRecorder::Sync& sync) {
            if (sync.isFolder) return 0;
            errno = EIO;
            return -1;
        });
        const auto written = AtomicFile::write(target, "new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), QString::fromLocal8Bit(std::strerror(EIO)));
        EXPECT_EQ(readFileBytes(target), "old");
        EXPECT_EQ(entries(), QStringList{"config.json"}) << "the temporary file is removed";
    }
    {
        SyncRecorder failFolder([](const SyncRecorder::Sync& sync) {
            if (!sync.isFolder) return 0;
            errno = EIO;
            return -1;
        });
        const auto written = AtomicFile::write(target, "new");
        ASSERT_FALSE(written);
        EXPECT_TRUE(written.error().startsWith("the folder could not be synced")) << written.error().toStdString();
        EXPECT_EQ(readFileBytes(target), "new") << "in place, but not known to be kept";
    }
    EXPECT_EQ(AtomicFile::syncFolder(file("missing")), ENOENT);
}

TEST_F(AtomicFileTest, ModesOfNewAndReplacedFiles) {
    using Mode = AtomicFile::Mode;
    const struct {
        Mode mode;
        int before; // -1: no file yet
        int after;
    } cases[] = {
        {Mode::keepElseOwnerOnly, -1, 0600}, {Mode::keepElseOwnerOnly, 0644, 0644}, {Mode::keepElseOwnerOnly, 0640, 0640},
        {Mode::ownerOnly, -1, 0600},         {Mode::ownerOnly, 0644, 0600},         {Mode::ownerOnly, 0664, 0600},
        {Mode::keepElseDefault, -1, 0644},   {Mode::keepElseDefault, 0600, 0600},   {Mode::keepElseDefault, 0664, 0664},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString path = file(QStringLiteral("file-%1").arg(n++));
        if (c.before >= 0) {
            writeFileBytes(path, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.before)), 0);
        }
        ASSERT_TRUE(AtomicFile::write(path, "new", c.mode));
        EXPECT_EQ(fileMode(path), c.after);
        EXPECT_EQ(readFileBytes(path), "new");
    }
}

// A link is followed, so the user's own arrangement (a settings file kept elsewhere) stays as it is.
TEST_F(AtomicFileTest, ALinkIsWrittenThrough) {
    QDir().mkpath(file("elsewhere"));
    writeFileBytes(file("elsewhere/match.yml"), "old");
    ASSERT_TRUE(QFile::link(file("elsewhere/match.yml"), file("match.yml")));
    SyncRecorder recorder;
    ASSERT_TRUE(AtomicFile::write(file("match.yml"), "new"));
    EXPECT_TRUE(QFileInfo(file("match.yml")).isSymLink());
    EXPECT_EQ(readFileBytes(file("elsewhere/match.yml")), "new");
    EXPECT_TRUE(recorder.syncedFolder(QFileInfo(file("elsewhere")).canonicalFilePath()));
}

} // namespace
