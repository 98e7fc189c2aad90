// The task list on a real small disk that fills up or turns read-only, through the task API. The test runs again in
// a user and mount namespace of its own, where it mounts a 2 MB file system for the data folder.
#include "TaskAPIFixture.h"

#include "Support/ChildTestRun.h"
#include "Support/ExpectedLog.h"
#include "Support/SmallDisk.h"
#include "Support/TestFolders.h"

#include <QSignalSpy>

#include <cerrno>
#include <cstring>

namespace {

using TaskTest::titled;

class TaskFullDiskTest : public TaskAPIFixture {
protected:
    std::unique_ptr<SmallDisk> disk;

    void SetUp() override {
        if (ChildTestRun::role().isEmpty()) {
            if (const auto unavailable = SmallDisk::namespacesUnavailable()) GTEST_SKIP() << unavailable->toStdString();
            return;
        }
        disk = std::make_unique<SmallDisk>(dir.path(), "2m");
        ASSERT_TRUE(disk->mounted()) << disk->error();
        startHost();
    }
    void TearDown() override {
        host.reset(); // before the disk goes
        disk.reset();
    }

    // Waits for the write that takes the list as it is now; whether it failed.
    bool writeFailed() {
        auto ended = std::make_shared<bool>(false);
        host->store().whenSaved([ended] { *ended = true; });
        EXPECT_TRUE(waitUntil([&] { return *ended; }, 10000));
        return host->store().lastSaveError().has_value();
    }
    QStringList storedTitles() {
        QStringList titles;
        TaskStore reread(dir.path());
        for (const QuorlinTask& task : reread.tasks()) titles.append(task.title);
        return titles;
    }
    QStringList servedTitles() {
        QStringList titles;
        for (const QJsonValue& task : json(call("GET", "/v1/tasks")).toArray()) titles.append(task["title"].toString());
        return titles;
    }
};

// Changes through the API that the disk refuses are answered with the reason and undone; changes made in the app
// stay, are told once and reach the disk when it has room again, or at the quit.
TEST_F(TaskFullDiskTest, RefusedChangesAreAnsweredSoAndAppChangesAreWrittenOnceThereIsRoom) {
    if (!ChildTestRun::runsInOwnProcess({}, SmallDisk::namespaceWrapper())) return;
    const ExpectedLog notSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("Could not save tasks"));
    TaskStore& store = host->store();
    QSignalSpy told(&store, &TaskStore::saveFailed);
    for (int i = 1; i <= 3; ++i) createTask(QStringLiteral(R"({"title":"stored %1"})").arg(i).toUtf8());
    const QStringList onDisk{"stored 1", "stored 2", "stored 3"};
    QStringList kept = onDisk;

    // Five posts and one change in the app, on a disk that refuses them in the way given.
    const auto refuse = [&](const char* label, int status, int error) {
        SCOPED_TRACE(label);
        for (int i = 1; i <= 5; ++i) {
            const auto reply = call("POST", "/v1/tasks", QStringLiteral(R"({"title":"refused %1"})").arg(i).toUtf8());
            EXPECT_EQ(reply.status, status) << reply.body.toStdString();
            EXPECT_EQ(errorOf(reply), "Tasks could not be saved: " + QString::fromLocal8Bit(std::strerror(error)));
        }
        EXPECT_EQ(servedTitles(), kept);
        const QString inApp = QStringLiteral("made in the app, %1").arg(label);
        ASSERT_TRUE(store.create(titled(inApp)));
        kept.append(inApp);
        ASSERT_TRUE(writeFailed());
        EXPECT_EQ(servedTitles(), kept) << "in use";
        EXPECT_EQ(storedTitles(), onDisk);
    };
    disk->fill();
    refuse("full", 507, ENOSPC);
    // Read-only, with room: no write runs, and none can start before the remount.
    store.waitForSaves();
    disk->free();
    ASSERT_TRUE(disk->setReadOnly(true)) << disk->error();
    refuse("read-only", 500, EROFS);
    EXPECT_EQ(told.count(), 1) << "told once";

    // Writable again: the retries store both changes made in the app, with no other change.
    ASSERT_TRUE(disk->setReadOnly(false)) << disk->error();
    ASSERT_TRUE(waitUntil([&] { return !store.hasPendingSaves(); }, 10000));
    EXPECT_EQ(storedTitles(), kept);

    // An app change on a full disk, and the quit before a retry comes.
    disk->fill();
    ASSERT_TRUE(store.create(titled("made before the quit")));
    kept.append("made before the quit");
    ASSERT_TRUE(writeFailed());
    disk->free();
    host.reset();
    EXPECT_EQ(storedTitles(), kept);
}

} // namespace
