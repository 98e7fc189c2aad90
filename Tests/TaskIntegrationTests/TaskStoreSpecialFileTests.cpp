// A FIFO, a link to an endless device or a file larger than any task list in place of tasks.json: the load answers
// at once without reading it, sets it aside as a list that does not decode, and the store starts empty. The task
// server's sync state in such a place starts anew.
#include "TaskIntegration/TaskStore.h"
#include "TaskIntegration/VarnelSyncState.h"

#include "Support/ExpectedLog.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Each case puts its obstacle at tasks.json before the store is built, because the constructor
// does the loading. The size case is 129 MB against a limit of 128 MB, so it is refused for its
// size although it is a regular file.
TEST(TaskStoreSpecialFile, IsSetAsideUnreadAndTheStoreStartsEmpty) {
    const ExpectedLog notLoaded(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("Could not load tasks"));
    const ExpectedLog setAside(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("The task list could not be read"));
    const struct {
        const char* label;
        std::function<bool(const QString&)> place;
        // The text the failure message must carry in its brackets; a folder and a device link
        // share one reason.
        const char* reason;
    } cases[] = {
        {"a link to a zero device", makeEndlessFile, "not a regular file"},
        {"a file of 129 MB", [](const QString& path) { return makeSparseFile(path, 129 * 1024 * 1024); }, "larger than 128 MB"},
        {"a folder", [](const QString& path) { return QDir().mkpath(path); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case keeps the file set aside by one case out of the next.
        QTemporaryDir dir;
        TaskTest::ManualClock time;
        const QString path = dir.filePath("tasks.json");
        ASSERT_TRUE(c.place(path));
        TaskStore store(dir.path(), time.clock(), TaskTest::calendar());
        EXPECT_TRUE(store.tasks().isEmpty());
        // The name ends in the seconds of the manual clock, so the test can know it exactly.
        const QString aside = QStringLiteral("tasks.json.corrupt-%1").arg(time.now.toSecsSinceEpoch());
        ASSERT_TRUE(store.loadFailure());
        EXPECT_EQ(*store.loadFailure(), QStringLiteral("The task list could not be read (tasks.json is %1); it was kept as %2.")
                                            .arg(c.reason, aside));
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(aside)));
        EXPECT_FALSE(QFileInfo::exists(path));

        // The save has to produce a regular file under the old name, which works only if the
        // obstacle was moved away and not just skipped.
        ASSERT_TRUE(store.create(TaskTest::titled("fresh")));
        store.waitForSaves();
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(readFileBytes(path).contains("fresh"));
    }
}

// The FIFO stands at tasks.json while the constructor loads. An untouched released() afterwards
// shows that the load came back without help from the other end.
TEST(TaskStoreSpecialFile, AFifoIsNeverWaitedOn) {
    const ExpectedLog notLoaded(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("Could not load tasks"));
    const ExpectedLog setAside(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("The task list could not be read"));
    QTemporaryDir dir;
    TaskTest::ManualClock time;
    HeldFifo fifo(dir.filePath("tasks.json"));
    ASSERT_TRUE(fifo.made());
    TaskStore store(dir.path(), time.clock(), TaskTest::calendar());
    EXPECT_FALSE(fifo.released()) << "the load waited on the FIFO";
    ASSERT_TRUE(store.loadFailure());
    EXPECT_TRUE(store.loadFailure()->startsWith("The task list could not be read (tasks.json is not a regular file); it was "
                                                "kept as tasks.json.corrupt-"));
}

// Unlike the task list, the sync state is not moved aside: load returns a default state and the
// FIFO is still at its path afterwards.
TEST(TaskStoreSpecialFile, TheSyncStateStartsAnewUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("varnel-sync.json");
    {
        HeldFifo fifo(path);
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(VarnelSyncState::load(path), VarnelSyncState());
        EXPECT_FALSE(fifo.released()) << "the load waited on the FIFO";
    }
    // The remove must succeed, which proves that the load left the entry in place, and it frees
    // the name for the endless file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeEndlessFile(path));
    EXPECT_EQ(VarnelSyncState::load(path), VarnelSyncState());
}

} // namespace
