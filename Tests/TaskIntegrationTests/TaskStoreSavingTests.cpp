// What becomes of a change whose write of "tasks.json" fails: an answered change is undone and told why, a change
// made in the app stays in use, is told once and is written again.
#include "TaskIntegration/TaskStore.h"

#include "Support/ExpectedLog.h"
#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

using TaskTest::titled;

class TaskStoreSavingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TaskTest::ManualClock time;
    FailingSyncs disk;
    QList<TaskChange> changes;
    const ExpectedLog notSaved{QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("Could not save tasks")};
    std::unique_ptr<TaskStore> store = makeStore(); // the clock's times are whole seconds, as in the file

    std::unique_ptr<TaskStore> makeStore() {
        auto made = std::make_unique<TaskStore>(dir.path(), time.clock(), TaskTest::calendar());
        made->onChange = [this](const TaskChange& change) { changes.append(change); };
        return made;
    }
    // The list in the file.
    QList<QuorlinTask> stored() const {
        const auto list = decodeTaskList(readFileBytes(dir.filePath("tasks.json")));
        return list ? *list : QList<QuorlinTask>();
    }

    // Runs `change` as a change that is answered once stored, and waits for the answer.
    std::optional<TaskSaveFailure> answered(const std::function<void()>& change) {
        auto outcome = std::make_shared<std::optional<std::optional<TaskSaveFailure>>>();
        store->storeOrUndo(change, [outcome](const std::optional<TaskSaveFailure>& failure) { *outcome = failure; });
        EXPECT_TRUE(waitUntil([&] { return outcome->has_value(); }, 10000)) << "never answered";
        return outcome->value_or(std::nullopt);
    }
    QUuid createStored(const TaskInput& input) {
        const auto created = store->create(input);
        store->waitForSaves();
        return created->id;
    }
};

// A change whose write fails is answered with the system's reason, 507-worthy when the disk is full; the list goes
// back to what the file holds, nothing is told in the app, and the next change does not reuse its revision.
TEST_F(TaskStoreSavingTest, AnAnsweredChangeWhoseWriteFailsIsUndoneAndToldWhy) {
    createStored(titled("kept"));
    QSignalSpy told(store.get(), &TaskStore::saveFailed);
    struct Case {
        int error;
        bool noSpace;
    };
    for (const Case& c : {Case{ENOSPC, true}, Case{EDQUOT, true}, Case{EROFS, false}, Case{EIO, false}}) {
        SCOPED_TRACE(std::strerror(c.error));
        disk.failWith(c.error);
        const quint64 revision = store->currentRevision();
        const auto failure = answered([&] { ASSERT_TRUE(store->create(titled("lost"))); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_EQ(failure->noSpace, c.noSpace);
        EXPECT_EQ(failure->description(), "Tasks could not be saved: " + failure->reason);
        EXPECT_EQ(store->tasks(), stored());
        EXPECT_EQ(store->tasks().size(), 1);
        EXPECT_FALSE(store->holds(changes.last()));
        EXPECT_FALSE(store->hasPendingSaves());
        EXPECT_EQ(store->currentRevision(), revision + 1) << "the undone change's revision is not handed out again";
    }
    EXPECT_EQ(told.count(), 0) << "the caller is told, not the app";

    disk.failWith(0);
    EXPECT_FALSE(answered([&] { ASSERT_TRUE(store->create(titled("second"))); }));
    EXPECT_EQ(store->tasks().last().revision, 6u);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_TRUE(store->holds(changes.last()));
}

// Every task the change touched goes back: a deletion's detached dependents, an upsert's merged task, a completion.
TEST_F(TaskStoreSavingTest, AnUndoneChangeLeavesEveryTaskItTouchedAsTheFileHasIt) {
    TaskInput fromServer = titled("blocker");
    fromServer.source = QStringLiteral("varnel");
    fromServer.externalId = QStringLiteral("7");
    const QUuid blocker = createStored(fromServer);
    TaskInput waiting = titled("waits");
    waiting.blockedByTaskId = blocker;
    const QUuid dependent = createStored(waiting);
    const QUuid other = createStored(titled("other"));
    const QList<QuorlinTask> before = stored();
    ASSERT_EQ(before.size(), 3);
    const auto openBefore = store->openTasks();

    disk.failWith(ENOSPC);
    TaskPatch complete;
    complete.completed = true;
    const QList<std::pair<const char*, std::function<void()>>> changesToUndo{
        {"delete, detaching its dependent", [&] { ASSERT_TRUE(store->deleteTask(blocker)); }},
        {"upsert onto a stored task", [&] { fromServer.title = QStringLiteral("renamed"); ASSERT_TRUE(store->create(fromServer)); }},
        {"completion", [&] { ASSERT_TRUE(store->update(other, complete)); }},
        {"two changes in one call", [&] {
             ASSERT_TRUE(store->create(titled("new")));
             ASSERT_TRUE(store->deleteTask(other));
         }},
    };
    for (const auto& [label, change] : changesToUndo) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(answered(change));
        EXPECT_EQ(store->tasks(), before);
        EXPECT_EQ(store->task(dependent)->blockedByTaskId, blocker);
        EXPECT_EQ(store->openTasks(), openBefore);
        EXPECT_EQ(store->completedCount(), 0);
        EXPECT_EQ(stored(), before);
    }
    disk.failWith(0);
    ASSERT_TRUE(store->create(fromServer)); // the source index found the merged task again
    store->waitForSaves();
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(store->task(blocker)->title, "renamed");
}

// Changes made in the app stay in use when they cannot be stored, are told once, and reach the file when the disk
// takes them again, without another change; an answered change made meanwhile is undone and leaves them alone.
TEST_F(TaskStoreSavingTest, AppChangesThatCannotBeStoredStayAreToldOnceAndAreWrittenAgain) {
    store->setRetryInterval(50);
    QSignalSpy told(store.get(), &TaskStore::saveFailed);
    disk.failWith(ENOSPC);
    ASSERT_TRUE(store->create(titled("one")));
    ASSERT_TRUE(store->create(titled("two")));
    const int attempts = disk.attempts();
    ASSERT_TRUE(waitUntil([&] { return disk.attempts() >= attempts + 3; }, 10000)) << "failed writes are tried again";
    EXPECT_EQ(told.count(), 1);
    EXPECT_TRUE(told[0][0].toString().contains("No space left on device")) << told[0][0].toString().toStdString();
    EXPECT_EQ(store->tasks().size(), 2);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(store->hasPendingSaves());

    EXPECT_TRUE(answered([&] { ASSERT_TRUE(store->create(titled("answered"))); }));
    ASSERT_EQ(store->tasks().size(), 2);
    EXPECT_EQ(store->tasks()[1].title, "two");

    disk.failWith(0);
    ASSERT_TRUE(waitUntil([&] { return !store->hasPendingSaves(); }, 10000)) << "written once the disk takes it";
    EXPECT_EQ(stored().size(), 2);
    EXPECT_FALSE(store->lastSaveError());
    EXPECT_EQ(told.count(), 1);

    disk.failWith(EROFS);
    ASSERT_TRUE(store->create(titled("three")));
    ASSERT_TRUE(waitUntil([&] { return told.count() == 2; }, 10000)) << "told again after a write worked in between";
}

// An app change to a task that an answered change made, before that write failed, keeps the answered change too:
// it is answered once a later write stores both.
TEST_F(TaskStoreSavingTest, AnAnsweredChangeThatAnAppChangeBuildsOnIsKeptAndAnsweredOnceStored) {
    store->setRetryInterval(50);
    disk.failWith(ENOSPC);
    auto outcome = std::make_shared<std::optional<std::optional<TaskSaveFailure>>>();
    QUuid id;
    store->storeOrUndo([&] { id = store->create(titled("from the API"))->id; },
                       [outcome](const std::optional<TaskSaveFailure>& failure) { *outcome = failure; });
    std::optional<QUuid> undone;
    store->storeOrUndo([&] { undone = store->create(titled("alone"))->id; }, [](const auto&) {});
    TaskPatch rename;
    rename.title = QStringLiteral("renamed in the panel");
    ASSERT_TRUE(store->update(id, rename)); // before the write ended
    EXPECT_TRUE(waitUntil([&] { return !store->task(*undone); }, 10000)) << "an answered change nothing builds on is undone";
    const int attempts = disk.attempts();
    ASSERT_TRUE(waitUntil([&] { return disk.attempts() >= attempts + 2; }, 10000)) << "tried again";
    EXPECT_FALSE(outcome->has_value()) << "neither stored nor undone";
    EXPECT_TRUE(store->task(id));

    disk.failWith(0);
    ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }, 10000));
    EXPECT_FALSE(**outcome);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].title, "renamed in the panel");
}

// Quitting (the module's deactivation, the store's end) writes once more what a failed write left in memory.
TEST_F(TaskStoreSavingTest, TheQuitWritesWhatAFailedWriteLeftInMemory) {
    store->setRetryInterval(3'600'000);
    QSignalSpy told(store.get(), &TaskStore::saveFailed);
    disk.failWith(ENOSPC);
    ASSERT_TRUE(store->create(titled("at deactivation")));
    ASSERT_TRUE(waitUntil([&] { return told.count() == 1; }, 10000));
    disk.failWith(0);
    store->waitForSaves();
    EXPECT_FALSE(store->hasPendingSaves());
    EXPECT_EQ(stored().size(), 1);

    disk.failWith(ENOSPC);
    ASSERT_TRUE(store->create(titled("at the end")));
    ASSERT_TRUE(waitUntil([&] { return store->lastSaveError().has_value(); }, 10000));
    disk.failWith(0);
    store.reset();
    EXPECT_EQ(stored().size(), 2);
}

} // namespace
