/*
 * Exercises the task store through its public calls and checks the returned task, the reported
 * changes and the bytes on disk. A shared fixture supplies a temporary folder, a clock that moves
 * only when a test sets it, and a list that collects the changes. Saves run in the background, so
 * a test calls waitForSaves or lets the store go out of scope before it reads the file. Restarts
 * are played by building a second store on the same folder. One test drives the file encoder
 * directly, without a store.
 */
#include "TaskIntegration/TaskStore.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "TaskIntegration/TaskFileEncoder.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"
#include "TaskIntegration/VarnelSyncState.h"

#include "Support/ExpectedLog.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using TaskTest::local;
using TaskTest::titled;

// The stores are locals of the tests and so are destroyed before these members, which their change
// callback and clock refer to. All stores of one test append to the same list of changes.
class TaskStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TaskTest::ManualClock time;
    QList<TaskChange> changes;

    // An empty folder stands for the temporary one. The callback is attached after construction,
    // so nothing that happens during the load lands in changes.
    std::unique_ptr<TaskStore> makeStore(const QString& folder = {}) {
        auto store = std::make_unique<TaskStore>(folder.isEmpty() ? dir.path() : folder, time.clock(), TaskTest::calendar());
        store->onChange = [this](const TaskChange& change) { changes.append(change); };
        return store;
    }
    QString filePath() const { return dir.filePath("tasks.json"); }

    // Builds a patch that sets only the blocker, leaving the other fields of the task as they are.
    static TaskPatch blockedBy(const QUuid& id) {
        TaskPatch p;
        p.blockedByTaskId = id;
        return p;
    }
};

// Without a due date the task falls due at noon of the clock's day, here 12 March 2025, and does
// not count as having a time. Three creates give the revisions 1, 2 and 3, with one signal and one
// change each.
TEST_F(TaskStoreTest, CreateTrimsTitleAppliesNoonDefaultAndStampsRevisions) {
    auto store = makeStore();
    QSignalSpy published(store.get(), &TaskStore::tasksChanged);

    auto first = store->create(titled("  Buy milk \n"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Buy milk");
    EXPECT_EQ(first->dueAt, local(2025, 3, 12, 12, 0));
    EXPECT_EQ(first->dueHasTime, false);
    EXPECT_EQ(first->createdAt, time.now);
    EXPECT_EQ(first->revision, 1u);
    EXPECT_FALSE(first->remindDaysBefore);

    TaskInput timed = titled("Call");
    timed.dueAt = local(2025, 3, 13, 17, 0);
    auto second = store->create(timed);
    EXPECT_EQ(second->dueHasTime, false); // a due date without dueHasTime is date-only
    // The same input with the flag set shows that the time of 17:00 alone does not make the task a
    // timed one.
    timed.dueHasTime = true;
    EXPECT_EQ(store->create(timed)->dueHasTime, true);

    EXPECT_EQ(store->currentRevision(), 3u);
    EXPECT_EQ(published.count(), 3);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0], (TaskChange{first->id, 1, TaskChangeAction::created}));
}

TEST_F(TaskStoreTest, BlankTitleChangesNothing) {
    auto store = makeStore();
    ASSERT_TRUE(store->create(titled("keep")));
    // The first save must be on disk before the bytes are taken, or the comparison below would see
    // it arrive late.
    store->waitForSaves();
    const QByteArray before = readFileBytes(filePath());
    const auto refused = store->create(titled(" \n\t "));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), TaskStoreError::emptyTitle);
    EXPECT_EQ(description(refused.error()), "Task title cannot be empty.");
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(store->currentRevision(), 1u);
    // Waiting again gives a save wrongly queued by the refused create the time to reach the file,
    // where the comparison would catch it.
    store->waitForSaves();
    EXPECT_EQ(readFileBytes(filePath()), before);
    EXPECT_EQ(changes.size(), 1);
}

// Source and external id together identify a task from outside. A second create with the same pair
// updates the existing task under its old id, and the change is reported as an update with
// revision 2.
TEST_F(TaskStoreTest, UpsertBySourceAndExternalId) {
    auto store = makeStore();
    TaskInput in = titled("From server");
    in.source = "varnel";
    in.externalId = "task-7";
    const auto created = store->create(in);
    in.title = "Renamed";
    const auto merged = store->create(in);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->id, created->id);
    EXPECT_EQ(merged->title, "Renamed");
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(changes.last(), (TaskChange{created->id, 2, TaskChangeAction::updated}));

    // The tombstone still matches the pair, so creating again clears its deletion and reports a
    // restore instead of adding a task.
    ASSERT_TRUE(store->deleteTask(created->id));
    const auto restored = store->create(in);
    EXPECT_FALSE(restored->deletedAt);
    EXPECT_EQ(changes.last().action, TaskChangeAction::restored);

    in.source = "";
    EXPECT_NE(store->create(in)->id, created->id); // an empty source always creates
    EXPECT_EQ(store->tasks().size(), 2);
}

// The patch is wrong in two ways at first, a blank title and revision 2 against the stored 1, and
// the conflict must be the error reported.
TEST_F(TaskStoreTest, ExpectedRevisionIsCheckedBeforeTheTitle) {
    auto store = makeStore();
    const auto task = *store->create(titled("t"));
    TaskPatch patch;
    patch.title = "  ";
    patch.expectedRevision = task.revision + 1;
    EXPECT_EQ(store->update(task.id, patch).error(), TaskStoreError::revisionConflict);
    // This only matches if the refused update left the revision at 1; the same value must still
    // hold for the accepted update after it.
    patch.expectedRevision = task.revision;
    EXPECT_EQ(store->update(task.id, patch).error(), TaskStoreError::emptyTitle);
    patch.title = "new";
    EXPECT_EQ(store->update(task.id, patch)->title, "new");
    EXPECT_EQ(store->update(QUuid::createUuid(), {}).error(), TaskStoreError::notFound);
}

// A blocker must be a live task of the list and may not lead back to the task itself. The steps
// build on each other: A waits for B from the first accepted update until A is completed.
TEST_F(TaskStoreTest, BlockerRules) {
    auto store = makeStore();
    const auto a = *store->create(titled("A"));
    const auto b = *store->create(titled("B"));
    const auto gone = *store->create(titled("gone"));
    ASSERT_TRUE(store->deleteTask(gone.id));

    EXPECT_EQ(store->update(a.id, blockedBy(a.id)).error(), TaskStoreError::dependencyCycle);
    ASSERT_TRUE(store->update(a.id, blockedBy(b.id)));
    // A already waits for B, so letting B wait for A would close a ring in which neither could be
    // completed.
    EXPECT_EQ(store->update(b.id, blockedBy(a.id)).error(), TaskStoreError::dependencyCycle);
    EXPECT_EQ(store->update(b.id, blockedBy(QUuid::createUuid())).error(), TaskStoreError::invalidBlocker);
    EXPECT_EQ(store->update(b.id, blockedBy(gone.id)).error(), TaskStoreError::invalidBlocker);
    // The blocker id is checked even though the clear flag would drop it, so an unknown id is
    // refused and not silently ignored.
    TaskPatch unknownAndClear = blockedBy(QUuid::createUuid());
    unknownAndClear.clearBlockedByTaskId = true;
    EXPECT_EQ(store->update(b.id, unknownAndClear).error(), TaskStoreError::invalidBlocker);

    TaskInput blockedByDeleted = titled("C");
    blockedByDeleted.blockedByTaskId = gone.id;
    EXPECT_EQ(store->create(blockedByDeleted).error(), TaskStoreError::invalidBlocker);

    TaskPatch complete;
    complete.completed = true;
    EXPECT_EQ(store->update(a.id, complete).error(), TaskStoreError::taskBlocked);
    EXPECT_EQ(description(TaskStoreError::taskBlocked), "Complete the blocking task first.");
    // Detaching counts before the check for an open blocker, so one patch can do both where
    // completing alone was refused just above.
    TaskPatch completeAndDetach = complete;
    completeAndDetach.clearBlockedByTaskId = true;
    const auto done = store->update(a.id, completeAndDetach);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->completedAt);
    EXPECT_FALSE(done->blockedByTaskId);

    // A completed task may block.
    ASSERT_TRUE(store->update(b.id, blockedBy(a.id)));
    // A is done and no longer waits for B, so B may both take A as its blocker and be completed.
    EXPECT_TRUE(store->update(b.id, complete));
}

// The revisions run create 1, complete 2, complete again 3, reopen 4, empty patch 5. The action
// tells what changed in the state: completing a task that is already done is a plain update.
TEST_F(TaskStoreTest, CompletionKeepsItsTimeAndActionsFollowTheState) {
    auto store = makeStore();
    const auto task = *store->create(titled("t"));
    TaskPatch complete;
    complete.completed = true;
    const QDateTime completedAt = store->update(task.id, complete)->completedAt.value();
    EXPECT_EQ(changes.last().action, TaskChangeAction::completed);
    // Moving the clock makes the kept completion time and the new update time differ; without it
    // the two checks below could not tell them apart.
    time.now = time.now.addSecs(60);
    const auto again = store->update(task.id, complete);
    EXPECT_EQ(again->completedAt, completedAt);
    EXPECT_EQ(again->updatedAt, time.now);
    EXPECT_EQ(changes.last(), (TaskChange{task.id, 3, TaskChangeAction::updated}));
    TaskPatch reopen;
    reopen.completed = false;
    EXPECT_FALSE(store->update(task.id, reopen)->completedAt);
    EXPECT_EQ(changes.last().action, TaskChangeAction::reopened);
    // An empty patch is a change too.
    EXPECT_EQ(store->update(task.id, {})->revision, 5u);
}

// Checks how values, clear flags and untouched fields combine in one patch. Notes keep their outer
// spaces, unlike titles.
TEST_F(TaskStoreTest, PatchFieldsAndClearFlags) {
    auto store = makeStore();
    TaskInput in = titled("t");
    in.notes = "  keep spaces ";
    in.dueAt = local(2025, 3, 20, 9, 0);
    in.dueHasTime = true;
    in.priority = TaskPriority::low;
    in.estimatedMinutes = 30;
    const auto task = *store->create(in);
    EXPECT_EQ(task.notes, "  keep spaces ");

    TaskPatch patch;
    patch.notes = "ignored";
    patch.clearNotes = true; // the clear flag wins over a value for the same field
    // Clearing the due date also takes away dueHasTime, which has no meaning without a date.
    patch.clearDueAt = true;
    patch.priority = TaskPriority::high;
    // A clear flag that is false leaves the field alone, so the 30 minutes remain.
    patch.clearEstimatedMinutes = false;
    // An empty source is a value to store, not a request to clear the field.
    patch.source = "";
    const auto changed = *store->update(task.id, patch);
    EXPECT_FALSE(changed.notes);
    EXPECT_FALSE(changed.dueAt);
    EXPECT_FALSE(changed.dueHasTime);
    EXPECT_EQ(changed.priority, TaskPriority::high);
    EXPECT_EQ(changed.estimatedMinutes, 30);
    EXPECT_EQ(changed.source, "");
}

// The three creates use revisions 1 to 3. The deletion then takes 4 for the blocker and 5 and 6
// for its dependents, so each detached task shows up as a change of its own.
TEST_F(TaskStoreTest, DeletingABlockerDetachesItsDependentsInRevisionOrder) {
    auto store = makeStore();
    const auto blocker = *store->create(titled("blocker"));
    TaskInput dependent = titled("one");
    dependent.blockedByTaskId = blocker.id;
    const auto one = *store->create(dependent);
    dependent.title = "two";
    const auto two = *store->create(dependent);
    // Drops the three creates, so that index 0 below is the first change of the deletion.
    changes.clear();
    time.now = time.now.addSecs(30);

    ASSERT_TRUE(store->deleteTask(blocker.id));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0], (TaskChange{blocker.id, 4, TaskChangeAction::deleted}));
    EXPECT_EQ(changes[1], (TaskChange{one.id, 5, TaskChangeAction::updated}));
    EXPECT_EQ(changes[2], (TaskChange{two.id, 6, TaskChangeAction::updated}));
    EXPECT_FALSE(store->task(one.id)->blockedByTaskId);
    EXPECT_EQ(store->task(two.id)->updatedAt, store->task(blocker.id)->updatedAt);
    EXPECT_EQ(store->tasks().size(), 3); // the tombstone stays
}

// Deleting and patching treat an existing tombstone differently: deleteTask stamps a new time,
// while a patch with deleted set keeps the old one and counts as an update.
TEST_F(TaskStoreTest, TombstoneDeleteAndRestoreActions) {
    auto store = makeStore();
    const auto task = *store->create(titled("t"));
    ASSERT_TRUE(store->deleteTask(task.id));
    const QDateTime firstDeletion = *store->task(task.id)->deletedAt;
    time.now = time.now.addSecs(10);
    ASSERT_TRUE(store->deleteTask(task.id));
    EXPECT_EQ(store->task(task.id)->deletedAt, time.now); // delete replaces the time
    EXPECT_EQ(changes.last().action, TaskChangeAction::deleted);
    EXPECT_NE(firstDeletion, time.now);

    time.now = time.now.addSecs(10);
    TaskPatch deleted;
    deleted.deleted = true;
    const auto kept = store->update(task.id, deleted);
    // The clock moved ten seconds after the second deletion, so subtracting them gives the time
    // that deletion stamped.
    EXPECT_EQ(kept->deletedAt, time.now.addSecs(-10)); // an update keeps it
    EXPECT_EQ(changes.last().action, TaskChangeAction::updated);
    deleted.deleted = false;
    EXPECT_FALSE(store->update(task.id, deleted)->deletedAt);
    EXPECT_EQ(changes.last().action, TaskChangeAction::restored);
    EXPECT_EQ(store->deleteTask(QUuid::createUuid()).error(), TaskStoreError::notFound);
}

// The feed is built from the current revision of each task, not from a log. After the creates 1
// and 2, the update moves a to 3 and the deletion moves b to 4, so the older numbers are gone and
// the deleted task is still listed.
TEST_F(TaskStoreTest, ChangeFeedIsOneChangedRecordPerTaskInRevisionOrder) {
    auto store = makeStore();
    const auto a = *store->create(titled("a"));
    const auto b = *store->create(titled("b"));
    ASSERT_TRUE(store->update(a.id, {}));
    ASSERT_TRUE(store->deleteTask(b.id));
    EXPECT_TRUE(store->changes(store->currentRevision()).isEmpty());
    EXPECT_EQ(store->changes(0), (QList<TaskChange>{{a.id, 3, TaskChangeAction::changed}, {b.id, 4, TaskChangeAction::changed}}));
    // The given revision is excluded: asking from 3 leaves out a, which stands at 3, and returns
    // only b at 4.
    EXPECT_EQ(store->changes(3), (QList<TaskChange>{{b.id, 4, TaskChangeAction::changed}}));
}

TEST_F(TaskStoreTest, FileIsPrettySortedAndSurvivesARestartExactToTheSecond) {
    // A fraction of a second on the clock shows what the file keeps of it; with whole seconds the
    // check after the reload would prove nothing.
    time.now = time.now.addMSecs(400);
    {
        // The store is destroyed at the end of this block, which waits for its last write, so the
        // bytes read next are complete.
        auto store = makeStore();
        TaskInput in = titled("t");
        in.priority = TaskPriority::normal;
        ASSERT_TRUE(store->create(in));
        ASSERT_TRUE(store->create(titled("u")));
    }
    const QByteArray bytes = readFileBytes(filePath());
    EXPECT_TRUE(bytes.startsWith("[\n    {\n        \"createdAt\""));
    // Position in the text stands for key order; the searches find the first task, the only one
    // given a priority.
    const qsizetype createdAt = bytes.indexOf("\"createdAt\""), priority = bytes.indexOf("\"priority\""),
                    title = bytes.indexOf("\"title\"");
    EXPECT_LT(createdAt, priority);
    EXPECT_LT(priority, title);

    auto reloaded = makeStore();
    ASSERT_EQ(reloaded->tasks().size(), 2);
    EXPECT_EQ(reloaded->currentRevision(), 2u);
    // The reloaded time has lost the 400 milliseconds, so the expected value is rebuilt from whole
    // seconds.
    EXPECT_EQ(reloaded->tasks()[0].createdAt, QDateTime::fromSecsSinceEpoch(time.now.toSecsSinceEpoch(), Qt::UTC));
    // Counting goes on from the highest revision found in the file, 2, so a restart never hands
    // out a number twice here.
    EXPECT_EQ(reloaded->create(titled("v"))->revision, 3u);
    EXPECT_FALSE(reloaded->loadFailure());
}

// The file's bytes come from each task's kept text and the changed tasks a write hands over; they must stay those of
// encoding the whole list at once, across changes, deletions, tasks without a revision and an empty list.
TEST(TaskFileEncoder, KeptTextsGiveTheBytesOfTheWholeList) {
    // The reference result: the whole list encoded in one go.
    const auto whole = [](const QList<QuorlinTask>& list) { return Json::prettyPrinted(Json::encode(list)); };
    // A snapshot as the store takes it: the order of every task, copies of the given ones only.
    const auto snapshot = [](const QList<QuorlinTask>& list, const QList<int>& changed) {
        TaskFileEncoder::Snapshot s;
        // The id and revision pairs carry the order and state of every task, also of those whose
        // content is not handed over.
        for (const QuorlinTask& t : list) s.order.append({t.id, t.revision});
        for (int i : changed) s.changed.insert(list[i].id, list[i]);
        return s;
    };
    QList<QuorlinTask> list;
    for (int i = 0; i < 5; ++i) {
        QuorlinTask t;
        t.id = QUuid::createUuid();
        // Quotes, a letter outside ASCII and, in odd tasks, a line break in the notes make sure
        // that escaped text is kept and joined correctly too.
        t.title = QStringLiteral("task %1 \"quoted\" ü").arg(i);
        if (i % 2) t.notes = QStringLiteral("line one\nline two");
        if (i == 3) t.priority = TaskPriority::high;
        t.createdAt = t.updatedAt = TaskTest::local(2025, 3, 12, 10, i);
        t.revision = quint64(i); // the first has none
        list.append(t);
    }
    // One encoder serves all the calls below, since what it keeps from one call is what the next
    // one is tested on.
    TaskFileEncoder encoder;
    EXPECT_EQ(encoder.encode(snapshot({}, {})), whole({}));
    // Nothing is kept yet, so all five tasks have to be handed over.
    EXPECT_EQ(encoder.encode(snapshot(list, {0, 1, 2, 3, 4})), whole(list));
    EXPECT_EQ(encoder.encode(snapshot(list, {})), whole(list)); // every text kept

    // Content and revision change together, as they do in the store. The snapshot then hands over
    // only tasks 2 and 4, and the other three must come from their kept texts.
    list[2].title = QStringLiteral("renamed");
    list[2].revision = 7;
    list[4].deletedAt = TaskTest::local(2025, 3, 13);
    list[4].revision = 8;
    EXPECT_EQ(encoder.encode(snapshot(list, {2, 4})), whole(list));
    // A copy needs an id of its own to be a separate task; it joins as index 5, the only one
    // handed over this time.
    QuorlinTask added = list[0];
    added.id = QUuid::createUuid();
    added.title = QStringLiteral("added");
    added.revision = 9;
    list.append(added);
    EXPECT_EQ(encoder.encode(snapshot(list, {5})), whole(list));
}

// A record without a revision loads as revision 0, and the feed lists only tasks above the number
// asked for, so asking from 0 skips it. Its first update gives it revision 1.
TEST_F(TaskStoreTest, TaskWithoutRevisionStaysOutOfTheFeedUntilItChanges) {
    writeFileBytes(filePath(), R"([{"id":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","title":"old",
        "createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"}])");
    auto store = makeStore();
    EXPECT_EQ(store->currentRevision(), 0u);
    EXPECT_TRUE(store->changes(0).isEmpty());
    const QUuid id = store->tasks()[0].id;
    ASSERT_TRUE(store->update(id, {}));
    EXPECT_EQ(store->changes(0), (QList<TaskChange>{{id, 1, TaskChangeAction::changed}}));
}

// An update may not set an unknown blocker, but a file can hold one. Such an id must not hold up
// the task, as there is no task that could be completed to free it.
TEST_F(TaskStoreTest, BlockerIdOfNoTaskDoesNotBlockCompletion) {
    writeFileBytes(filePath(), R"([{"id":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","title":"orphan",
        "createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z","revision":4,
        "blockedByTaskId":"00000000-0000-0000-0000-000000000001"}])");
    auto store = makeStore();
    TaskPatch complete;
    complete.completed = true;
    EXPECT_TRUE(store->update(store->tasks()[0].id, complete));
}

// Starting without a file is the normal first run: no failure is recorded and loading alone does
// not create the file.
TEST_F(TaskStoreTest, MissingFileIsAnEmptyListWithoutComplaint) {
    auto store = makeStore();
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_FALSE(store->loadFailure());
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(TaskStoreTest, UnreadableFileIsKeptAsideAndReportedNotOverwritten) {
    const ExpectedLog tasksNotLoaded(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                     QStringLiteral("Could not load tasks"));
    const ExpectedLog listSetAside(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                   QStringLiteral("The task list could not be read"));
    // Only the priority is unacceptable here; one such value makes the whole list fail to decode,
    // not just its task.
    const QByteArray corrupt = R"([{"id":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","title":"t","priority":"High",
        "createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"}])";
    writeFileBytes(filePath(), corrupt);
    auto store = makeStore();
    EXPECT_TRUE(store->tasks().isEmpty());
    ASSERT_TRUE(store->loadFailure());
    const QString aside = QStringLiteral("tasks.json.corrupt-%1").arg(time.now.toSecsSinceEpoch());
    EXPECT_TRUE(store->loadFailure()->contains(aside));
    EXPECT_EQ(readFileBytes(dir.filePath(aside)), corrupt);
    EXPECT_FALSE(QFile::exists(filePath()));

    ASSERT_TRUE(store->create(titled("fresh")));
    store->waitForSaves();
    // Saving the new list must leave the copy set aside untouched, since it is the only place
    // where the old content remains.
    EXPECT_EQ(readFileBytes(dir.filePath(aside)), corrupt);
    EXPECT_TRUE(readFileBytes(filePath()).contains("fresh"));

    // Text that is no JSON at all takes the same path as a list with a bad value.
    writeFileBytes(filePath(), "not json");
    EXPECT_TRUE(makeStore()->loadFailure());
}

TEST_F(TaskStoreTest, FailedBackgroundSaveIsReportedAndTheNextSaveStoresTheChange) {
    const ExpectedLog tasksNotSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                    QStringLiteral("Could not save tasks"));
    auto store = makeStore();
    // This has to come after the store is built; a folder found during the load would be set aside
    // and the save would succeed.
    QDir().mkpath(filePath()); // a folder where the file should be: no write can succeed
    QSignalSpy failed(store.get(), &TaskStore::saveFailed);
    const auto created = store->create(titled("kept in memory"));
    ASSERT_TRUE(created); // the main thread does not wait for the disk
    EXPECT_EQ(changes.size(), 1);
    // The signal arrives no later than the end of this wait, so the count can be checked right
    // after it.
    store->waitForSaves();
    ASSERT_EQ(failed.count(), 1);
    ASSERT_TRUE(store->lastSaveError());
    EXPECT_EQ(failed[0][0].toString(), *store->lastSaveError());
    EXPECT_EQ(store->tasks().size(), 1);

    // With the folder gone the next save can succeed, and that success clears the last error
    // without another signal.
    QDir(filePath()).removeRecursively();
    ASSERT_TRUE(store->create(titled("second")));
    store->waitForSaves();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(store->lastSaveError());
    EXPECT_EQ(makeStore()->tasks().size(), 2); // the failed save's change came with the next one
}

// A burst of changes, each followed by its own save, keeps the file whole; the newest list is the one stored.
TEST_F(TaskStoreTest, BurstOfChangesEndsWithTheNewestListOnDisk) {
    {
        auto store = makeStore();
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(store->create(titled(QStringLiteral("task %1").arg(i))));
    } // the store waits for its last write when it goes
    auto reloaded = makeStore();
    ASSERT_EQ(reloaded->tasks().size(), 200);
    // Each create adds one revision, so 200 shows that the stored list is the one after the last
    // create.
    EXPECT_EQ(reloaded->currentRevision(), 200u);
    EXPECT_FALSE(reloaded->loadFailure());
}

// whenSaved: each callback runs once the file holds the list as it was when the callback was given, in the order
// given, and also after a failed write.
TEST_F(TaskStoreTest, WhenSavedRunsOnceTheFileHoldsTheChange) {
    const ExpectedLog tasksNotSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                    QStringLiteral("Could not save tasks"));
    auto store = makeStore();
    bool immediate = false;
    store->whenSaved([&] { immediate = true; });
    EXPECT_TRUE(immediate); // nothing to write

    QStringList order;
    QList<qsizetype> storedWhenCalled;
    // Reads the file as it is at this moment. Content that does not decode counts as -1, which
    // fails the comparisons below instead of passing for an empty list.
    auto fileCount = [&] {
        const auto list = decodeTaskList(readFileBytes(filePath()));
        return list ? list->size() : qsizetype(-1);
    };
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(store->create(titled(QStringLiteral("task %1").arg(i))));
        // The index is captured by value because the callback runs after the loop has moved on;
        // the lists are captured by reference and outlive the wait.
        store->whenSaved([&, i] {
            order.append(QString::number(i));
            storedWhenCalled.append(fileCount());
        });
    }
    EXPECT_TRUE(order.isEmpty()); // not before the writer ran
    EXPECT_TRUE(store->hasPendingSaves());
    store->waitForSaves();
    EXPECT_FALSE(store->hasPendingSaves());
    ASSERT_EQ(order.size(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], QString::number(i));
        // A write may already hold later tasks, so the count is a lower bound: the callback for
        // index 0 needs at least 1 task but may see all 50.
        EXPECT_GE(storedWhenCalled[i], i + 1) << i; // its own task is in the file
    }
    EXPECT_EQ(fileCount(), 50);

    // A write that fails still ends the wait; the outcome is the store's last error.
    QFile::remove(filePath());
    // A folder under the file's name makes the next write fail.
    QDir().mkpath(filePath());
    bool failedCalled = false;
    ASSERT_TRUE(store->create(titled("not written")));
    store->whenSaved([&] {
        failedCalled = true;
        EXPECT_TRUE(store->lastSaveError());
    });
    store->waitForSaves();
    EXPECT_TRUE(failedCalled);
}

// Files that hold user content are owner-only whatever the umask; start-up makes the application folder owner-only
// and leaves the modes of what it holds.
TEST_F(TaskStoreTest, UserContentIsOwnerOnlyWhateverTheUmask) {
    // With this umask ordinary creation would give 0644 for files and 0755 for folders, so the
    // 0600 and 0700 expected below can only come from modes set on purpose.
    const mode_t previous = ::umask(022);
    // Returns the permission bits, or -1 if the path cannot be examined, so a missing file never
    // matches an expected mode.
    auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    // The test does not create this folder itself; its mode is therefore the one the code under
    // test gave it.
    const QString folder = dir.filePath("Quorlin");
    {
        auto store = makeStore(folder);
        ASSERT_TRUE(store->create(titled("private")));
    }
    ASSERT_TRUE(VarnelSyncState().save(QDir(folder).filePath(VarnelSyncState::fileName)));
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(QDir(folder).filePath("tasks.json")), 0600);
    EXPECT_EQ(mode(QDir(folder).filePath("varnel-sync.json")), 0600);

    Logging::installFileLog(QDir(folder).filePath("Logs/quorlin.log"));
    Logging::uninstallFileLog();
    EXPECT_EQ(mode(QDir(folder).filePath("Logs/quorlin.log")), 0600);

    // Left open by an earlier version, an umask or the user: kept.
    writeFileBytes(QDir(folder).filePath("config.json"), "{}");
    // The calls to chmod that follow set exact modes, as chmod ignores the umask; 0775 and 0666
    // could not come from creation under 022.
    QDir().mkpath(QDir(folder).filePath("backups"));
    writeFileBytes(QDir(folder).filePath("backups/config.json.bak"), "{}");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(QDir(folder).filePath("config.json")).constData(), 0644);
    ::chmod(QFile::encodeName(QDir(folder).filePath("backups")).constData(), 0775);
    ::chmod(QFile::encodeName(QDir(folder).filePath("backups/config.json.bak")).constData(), 0666);
    // Points the application folder at the temporary one for this single call; the empty override
    // afterwards takes that back.
    AppPaths::setApplicationFolderOverride(folder);
    AppPaths::secureApplicationFolder();
    AppPaths::setApplicationFolderOverride({});
    // Only the folder itself is tightened, from 0755 to 0700. That already bars other users from
    // reaching the entries inside, whose own modes stay as they were.
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(QDir(folder).filePath("config.json")), 0644);
    EXPECT_EQ(mode(QDir(folder).filePath("backups")), 0775);
    EXPECT_EQ(mode(QDir(folder).filePath("backups/config.json.bak")), 0666);
    ::umask(previous);
}

} // namespace
