/*
 * Checks the lists a TaskStore derives from its tasks: open, completed, today, tomorrow and
 * actionable, with the blocked and overdue tests behind them. The fixture collects JSON records,
 * writes them to tasks.json in a temporary folder and then loads a store from that file, so
 * records must be complete before store() is called. Later changes go through the store's own
 * update, create and delete calls. Two longer tests compare a quick or kept result with one worked
 * out in full, after a series of such changes. The last test covers the calendar rules that the
 * due dates rest on.
 */
#include "TaskIntegration/TaskStore.h"

#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

#include <limits>
#include <random>

namespace {

using TaskTest::local;

// Builds a stored list directly, so the views see exactly the records a test describes.
class TaskViewsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The array order is also the order in which tests index tasks() after loading.
    QJsonArray records;
    const TaskCalendar calendar = TaskTest::calendar();
    // The store's clock returns this constant, so time stands still unless a test passes another
    // moment to a view.
    const QDateTime now = local(2025, 3, 12, 10, 0); // Wednesday

    // Appends one record and returns its id, for use as a blocker or in setField(). The revision
    // is the new record's place, 1 for the first and 2 for the second. Creation defaults to the
    // same day for every task, so a test that needs creation to decide the order must pass it.
    QUuid add(const QString& title, std::optional<QDateTime> due = std::nullopt, std::optional<TaskPriority> priority = {},
              std::optional<QUuid> blockedBy = {}, QDateTime created = local(2025, 3, 1), bool dueHasTime = false) {
        QuorlinTask t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.dueAt = due;
        if (due) t.dueHasTime = dueHasTime;
        t.priority = priority;
        t.blockedByTaskId = blockedBy;
        t.createdAt = created;
        t.updatedAt = created;
        t.revision = quint64(records.size() + 1);
        records.append(t.toJson());
        return t.id;
    }
    // Writes raw JSON, which reaches values add() has no parameter for, such as completedAt,
    // deletedAt or a lead of any size. An id that is not in the array changes nothing.
    void setField(const QUuid& id, const QString& key, const QJsonValue& value) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            QJsonObject o = records[i].toObject();
            if (o.value("id").toString() != Json::uuidText(id)) continue;
            o.insert(key, value);
            // toObject() returned a copy, so the edited object has to be put back into the array.
            records[i] = o;
        }
    }
    // Takes a snapshot: records changed after this call do not reach the store. The clock captures
    // the fixture, so the store must not outlive the test.
    std::unique_ptr<TaskStore> store() {
        writeFileBytes(dir.filePath("tasks.json"), Json::prettyPrinted(records));
        return std::make_unique<TaskStore>(dir.path(), [this] { return now; }, calendar);
    }
    // Keeps the order, so comparing the result checks both which tasks are listed and how they are
    // sorted.
    static QStringList titles(const QList<QuorlinTask>& tasks) {
        QStringList out;
        for (const QuorlinTask& t : tasks) out.append(t.title);
        return out;
    }
};

TEST_F(TaskViewsTest, EmptyStoreGivesEmptyViews) {
    auto s = store();
    EXPECT_TRUE(s->openTasks().isEmpty());
    EXPECT_TRUE(s->completedTasks().isEmpty());
    EXPECT_TRUE(s->tasksForToday(now, calendar).isEmpty());
    EXPECT_TRUE(s->tasksForTomorrow(now, calendar).isEmpty());
    EXPECT_TRUE(s->actionableTasks(now, calendar).isEmpty());
}

// The due moment decides first, with a date-only task counting as noon: 09:00, the five at noon or
// without a time in between, 15:00, then undated. Within noon come high, low and no priority, and
// the two high ones follow their creation, 1 March before 2 March. "none" is added first but ends
// last of its group, so the order of adding does not explain the result.
TEST_F(TaskViewsTest, OpenOrderByDueDatePriorityAndCreation) {
    const QDateTime same = local(2025, 3, 14, 12, 0);
    add("none", same, std::nullopt);
    add("low", same, TaskPriority::low);
    add("high", same, TaskPriority::high);
    add("undated");
    add("timed morning", local(2025, 3, 14, 9, 0), {}, {}, local(2025, 3, 1), true);
    add("timed afternoon", local(2025, 3, 14, 15, 0), {}, {}, local(2025, 3, 1), true);
    add("high but newer", same, TaskPriority::high, {}, local(2025, 3, 2));
    EXPECT_EQ(titles(store()->openTasks()),
              (QStringList{"timed morning", "high", "high but newer", "low", "none", "timed afternoon", "undated"}));
}

// A blocker takes on the urgency of what waits for it: B is due on 12 April, yet stands ahead of
// A, which is due today.
TEST_F(TaskViewsTest, BlockersMoveAheadOfWhatTheyBlock) {
    const QUuid b = add("B next month", local(2025, 4, 12, 12, 0));
    add("A today", local(2025, 3, 12, 12, 0), {}, b);
    add("C tomorrow", local(2025, 3, 13, 12, 0));
    auto s = store();
    EXPECT_EQ(titles(s->openTasks()), (QStringList{"B next month", "A today", "C tomorrow"}));
    // B is listed today because A needs it; C has nothing to pull it in and waits for its own day.
    EXPECT_EQ(titles(s->tasksForToday(now, calendar)), (QStringList{"B next month", "A today"}));
    // A drops out because its blocker is still open, which leaves B as the task that can be worked
    // on.
    EXPECT_EQ(titles(s->actionableTasks(now, calendar)), (QStringList{"B next month"}));
    EXPECT_TRUE(s->isBlocked(s->openTasks()[1]));
}

// The blocker records stay in the file and the waiting tasks still refer to them; it is
// completedAt or deletedAt that ends the blocking.
TEST_F(TaskViewsTest, FinishedBlockersDoNotBlock) {
    const QUuid done = add("done blocker");
    const QUuid gone = add("deleted blocker");
    setField(done, "completedAt", "2025-03-11T09:00:00Z");
    setField(gone, "deletedAt", "2025-03-11T09:00:00Z");
    add("waits on done", local(2025, 3, 13), {}, done);
    add("waits on gone", local(2025, 3, 12), {}, gone);
    auto s = store();
    for (const QuorlinTask& t : s->openTasks()) {
        EXPECT_FALSE(s->isBlocked(t)) << t.title.toStdString();
        EXPECT_FALSE(s->blockingTask(t));
    }
    // With no blocking left, plain due dates decide again, 12 March before 13 March.
    EXPECT_EQ(titles(s->openTasks()), (QStringList{"waits on gone", "waits on done"}));
}

// Without a lead of its own, a normal task shows up 2 days ahead and a high one 7 days ahead; the
// neighbours at 3 and 8 days stay out.
TEST_F(TaskViewsTest, ReminderLeadsBringTasksIntoToday) {
    add("normal in 2 days", local(2025, 3, 14, 12, 0), TaskPriority::normal);
    add("normal in 3 days", local(2025, 3, 15, 12, 0), TaskPriority::normal);
    add("high in 7 days", local(2025, 3, 19, 12, 0), TaskPriority::high);
    add("high in 8 days", local(2025, 3, 20, 12, 0), TaskPriority::high);
    const QUuid zero = add("high tomorrow, lead 0", local(2025, 3, 13, 12, 0), TaskPriority::high);
    // An explicit 0 must win over the 7 days of high priority, so it is not the same as having no
    // lead.
    setField(zero, "remindDaysBefore", 0);
    const QUuid extreme = add("lead of the smallest integer", local(2025, 3, 12, 12, 0));
    // Negating or subtracting this value overflows a qint64; the task is due today and must be
    // listed whatever its lead.
    setField(extreme, "remindDaysBefore", QJsonValue(qint64(std::numeric_limits<qint64>::min())));
    add("undated");
    auto s = store();
    // Asked at midnight, noon on the 14th is two and a half days away but still counts as 2,
    // because leads go by calendar day.
    EXPECT_EQ(titles(s->tasksForToday(local(2025, 3, 12, 0, 0), calendar)),
              (QStringList{"lead of the smallest integer", "normal in 2 days", "high in 7 days", "undated"}));
    EXPECT_EQ(titles(s->tasksForTomorrow(now, calendar)), (QStringList{"high tomorrow, lead 0"}));
}

// One minute of difference moves the view: at 23:59 on the 12th tomorrow is the 13th, at 00:00 it
// is the 14th. A task due at exactly 00:00 belongs to the day that starts then.
TEST_F(TaskViewsTest, TomorrowFollowsTheCalendarDay) {
    add("13th", local(2025, 3, 13, 8, 0));
    add("14th", local(2025, 3, 14, 0, 0));
    add("undated");
    auto s = store();
    EXPECT_EQ(titles(s->tasksForTomorrow(local(2025, 3, 12, 23, 59), calendar)), (QStringList{"13th"}));
    EXPECT_EQ(titles(s->tasksForTomorrow(local(2025, 3, 13, 0, 0), calendar)), (QStringList{"14th"}));
}

// A date-only task becomes overdue when its day ends, not at the noon it is stored with. A timed
// one is overdue after its moment, not at it: 09:00:00 is still in time, 09:00:01 is late.
TEST_F(TaskViewsTest, OverdueForDateOnlyAndTimedTasks) {
    add("date-only yesterday", local(2025, 3, 11, 12, 0));
    add("date-only today", local(2025, 3, 12, 12, 0));
    add("timed today 09:00", local(2025, 3, 12, 9, 0), {}, {}, local(2025, 3, 1), true);
    add("undated");
    auto s = store();
    const auto tasks = s->tasks();
    EXPECT_TRUE(s->isOverdue(tasks[0], local(2025, 3, 12, 0, 0, 1), calendar));
    EXPECT_FALSE(s->isOverdue(tasks[1], local(2025, 3, 12, 23, 59), calendar));
    EXPECT_TRUE(s->isOverdue(tasks[1], local(2025, 3, 13, 0, 0), calendar));
    EXPECT_FALSE(s->isOverdue(tasks[2], local(2025, 3, 12, 9, 0), calendar));
    EXPECT_TRUE(s->isOverdue(tasks[2], local(2025, 3, 12, 9, 0, 1), calendar));
    EXPECT_FALSE(s->isOverdue(tasks[3], now, calendar));
}

// Two tasks that block each other: following blockers from one to the next must come to an end and
// must not list a task twice.
TEST_F(TaskViewsTest, CycleInStoredDataListsEachTaskOnce) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    add("A");
    add("B");
    QJsonObject first = records[0].toObject(), second = records[1].toObject();
    first["id"] = Json::uuidText(a);
    first["blockedByTaskId"] = Json::uuidText(b);
    second["id"] = Json::uuidText(b);
    second["blockedByTaskId"] = Json::uuidText(a);
    records[0] = first;
    records[1] = second;
    auto s = store();
    EXPECT_EQ(s->openTasks().size(), 2);
    // Both stay actionable although each has an open blocker; otherwise neither could show up as
    // something to do.
    EXPECT_EQ(s->actionableTasks(now, calendar).size(), 2);
    EXPECT_EQ(s->tasksForToday(now, calendar).size(), 2);
}

// The tab's count comes from actionableCount(), which neither builds nor orders the list and keeps each task's
// reminder start: it must agree with actionableTasks() on chains, loops, finished blockers and leads, at several
// moments, and follow changes to due dates, leads, completion and blockers.
TEST_F(TaskViewsTest, ActionableCountAgreesWithTheActionableList) {
    // Due on the 20th without a priority, so on 12 March it counts only through the tasks waiting
    // for it. Two tasks wait for it directly, and it must still be counted once.
    const QUuid head = add("chain head", local(2025, 3, 20, 12, 0));
    const QUuid middle = add("chain middle", local(2025, 3, 12, 12, 0), {}, head);
    add("chain tail", local(2025, 3, 12, 12, 0), {}, middle);
    add("second on the same head", local(2025, 3, 11, 12, 0), {}, head);
    const QUuid done = add("done blocker");
    setField(done, "completedAt", "2025-03-11T09:00:00Z");
    add("waits on done", local(2025, 3, 13, 12, 0), {}, done);
    const QUuid normal = add("normal in 2 days", local(2025, 3, 14, 12, 0), TaskPriority::normal);
    // Due on 20 March with 7 days of lead, it starts on 13 March, which is why midnight of that
    // day is among the moments below.
    add("high in 8 days", local(2025, 3, 20, 12, 0), TaskPriority::high);
    add("undated");
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    add("loop A", local(2025, 3, 10, 12, 0));
    add("loop B", local(2025, 3, 10, 12, 0));
    QJsonObject first = records[records.size() - 2].toObject(), second = records.last().toObject();
    first["id"] = Json::uuidText(a);
    first["blockedByTaskId"] = Json::uuidText(b);
    second["id"] = Json::uuidText(b);
    second["blockedByTaskId"] = Json::uuidText(a);
    records[records.size() - 2] = first;
    records[records.size() - 1] = second;
    auto s = store();

    const QList<QDateTime> moments{local(2025, 3, 1), local(2025, 3, 11, 23, 59), now, local(2025, 3, 13, 0, 0),
                                   local(2025, 3, 20, 0, 0), local(2026, 1, 1)};
    auto expectAgreement = [&](const char* step) {
        for (const QDateTime& moment : moments)
            EXPECT_EQ(s->actionableCount(moment, calendar), s->actionableTasks(moment, calendar).size())
                << step << " at " << moment.toString(Qt::ISODate).toStdString();
    };
    expectAgreement("as stored");
    EXPECT_EQ(s->actionableCount(now, calendar), 5); // chain head, normal in 2 days, undated, both loop tasks

    TaskPatch later;
    later.dueAt = local(2025, 3, 30, 12, 0);
    ASSERT_TRUE(s->update(normal, later));
    expectAgreement("a due date moved");
    // Due on 30 March with 2 days of lead, the task now starts on 28 March and leaves the count.
    EXPECT_EQ(s->actionableCount(now, calendar), 4);
    TaskPatch lead;
    // 30 days before 30 March is 28 February, so the task is back in. A reminder start kept from
    // before the change would still give 4.
    lead.remindDaysBefore = 30;
    ASSERT_TRUE(s->update(normal, lead));
    expectAgreement("a lead set");
    EXPECT_EQ(s->actionableCount(now, calendar), 5);
    // Completing the head frees both tasks that wait for it, while the tail keeps waiting for the
    // middle one.
    TaskPatch complete;
    complete.completed = true;
    ASSERT_TRUE(s->update(head, complete));
    expectAgreement("a blocker completed");
    TaskPatch reopen;
    reopen.completed = false;
    // Reopened first, so that the next step removes a blocker that really blocks.
    ASSERT_TRUE(s->update(head, reopen));
    TaskPatch detach;
    // Removal has its own flag, apart from the optional that sets a blocker.
    detach.clearBlockedByTaskId = true;
    ASSERT_TRUE(s->update(middle, detach));
    expectAgreement("a blocker removed");
    ASSERT_TRUE(s->deleteTask(head));
    expectAgreement("the chain head deleted");
    ASSERT_TRUE(s->create(TaskTest::titled("new undated")));
    expectAgreement("a task added");
}

// The open list is kept between changes and only the changed tasks and those tied to them by blockers are
// listed anew: after every kind of change it must read as the list a fresh load of the same file builds, with
// ties in due date, priority and creation, chains, a stored loop, blockers completed, deleted and restored.
TEST_F(TaskViewsTest, KeptOpenListMatchesAFreshLoadAfterEachChange) {
    // Index 0 holds no value in both lists; the patches below that set a date or priority add 1 to
    // their pick to skip it.
    const QList<std::optional<QDateTime>> dues{std::nullopt, local(2025, 3, 12, 12, 0), local(2025, 3, 14, 12, 0),
                                               local(2025, 3, 14, 9, 0)};
    const QList<std::optional<TaskPriority>> priorities{std::nullopt, TaskPriority::low, TaskPriority::high};
    // Remainders by 4 and by 3 over 12 tasks give every pairing of due date and priority once.
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("stored %1").arg(i), dues[i % dues.size()], priorities[i % priorities.size()], {},
            local(2025, 3, 1 + i % 3));
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    add("loop A", local(2025, 3, 10, 12, 0));
    add("loop B", local(2025, 3, 10, 12, 0));
    QJsonObject first = records[records.size() - 2].toObject(), second = records.last().toObject();
    first["id"] = Json::uuidText(a);
    first["blockedByTaskId"] = Json::uuidText(b);
    second["id"] = Json::uuidText(b);
    second["blockedByTaskId"] = Json::uuidText(a);
    records[records.size() - 2] = first;
    records[records.size() - 1] = second;
    auto s = store();

    // The seed is fixed and the standard defines this generator's sequence, so the numbers drawn
    // are the same in each run.
    std::mt19937 random(87);
    // Gives 0 to n - 1; n must be at least 1.
    auto pick = [&](qsizetype n) { return qsizetype(random() % quint32(n)); };
    for (int step = 0; step < 400; ++step) {
        (void)s->openTasks(); // read, so the next change moves the kept list
        const QList<QuorlinTask>& all = s->tasks();
        // Copies of the ids, because the change below may alter the list that all refers to. Both
        // picks can hit the same task.
        const QUuid target = all[pick(all.size())].id, other = all[pick(all.size())].id;
        TaskPatch patch;
        QString what;
        switch (pick(8)) {
        case 0: {
            TaskInput input = TaskTest::titled(QStringLiteral("new %1").arg(step));
            input.dueAt = dues[pick(dues.size())];
            input.priority = priorities[pick(priorities.size())];
            if (pick(2)) input.blockedByTaskId = other;
            (void)s->create(input);
            what = "create";
            break;
        }
        case 1: patch.dueAt = dues[pick(dues.size() - 1) + 1]; what = "due"; break;
        case 2: patch.clearDueAt = true; what = "clear due"; break;
        case 3: patch.priority = *priorities[pick(priorities.size() - 1) + 1]; what = "priority"; break;
        // Draws 0, 1 or 2, so two times in three it completes and otherwise it reopens; deletion
        // below works the same way.
        case 4: patch.completed = pick(3) != 0; what = "complete or reopen"; break;
        case 5: patch.blockedByTaskId = other; what = "blocker"; break;
        case 6: patch.clearBlockedByTaskId = true; what = "clear blocker"; break;
        case 7: patch.deleted = pick(3) != 0; what = "delete or restore"; break;
        }
        // The result is ignored: a change that the store turns down must leave the two lists equal
        // as well.
        if (what != "create") (void)s->update(target, patch);
        // The fresh store reads the file, so the change must have been written before it loads.
        s->waitForSaves();
        const TaskStore fresh(dir.path(), [this] { return now; }, calendar);
        ASSERT_EQ(titles(s->openTasks()), titles(fresh.openTasks())) << "step " << step << ": " << what.toStdString();
        ASSERT_EQ(s->completedCount(), fresh.completedTasks().size()) << "step " << step << ": " << what.toStdString();
    }
}

// The deleted task has the latest completion, so it would stand first if deleted tasks were let
// in.
TEST_F(TaskViewsTest, CompletedNewestFirstWithoutTombstones) {
    const QUuid nine = add("nine"), ten = add("ten"), deleted = add("deleted");
    setField(nine, "completedAt", "2025-03-12T08:00:00Z");
    setField(ten, "completedAt", "2025-03-12T09:00:00Z");
    setField(deleted, "completedAt", "2025-03-12T10:00:00Z");
    setField(deleted, "deletedAt", "2025-03-12T10:30:00Z");
    EXPECT_EQ(titles(store()->completedTasks()), (QStringList{"ten", "nine"}));
}

TEST(TaskCalendar, ClockChangesFollowNextTimeAndFirstOccurrence) {
    const TaskCalendar calendar = TaskTest::calendar();
    // 30 March 2025: 02:00 jumps to 03:00 in Amsterdam.
    EXPECT_EQ(calendar.momentAt(QDate(2025, 3, 30), QTime(2, 30)), QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC));
    // 26 October 2025: 02:30 happens twice; the first is 00:30 UTC.
    EXPECT_EQ(calendar.momentAt(QDate(2025, 10, 26), QTime(2, 30)), QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC));
    // Adding a day keeps the wall clock: noon on the 29th is 11:00 UTC and the next noon is 10:00
    // UTC, 23 hours later.
    EXPECT_EQ(calendar.addingDays(calendar.momentAt(QDate(2025, 3, 29), QTime(12, 0)), 1),
              QDateTime(QDate(2025, 3, 30), QTime(10, 0), Qt::UTC));
    // Days count from Sunday as 1, so 16 March is 1 and Wednesday 12 March is 4.
    EXPECT_EQ(calendar.weekday(TaskTest::local(2025, 3, 16)), 1);
    EXPECT_EQ(calendar.weekday(TaskTest::local(2025, 3, 12)), 4);
    // A day that does not exist gives nothing instead of rolling over into March.
    EXPECT_FALSE(calendar.date(2025, 2, 30));
    EXPECT_EQ(calendar.shortMonthSymbols().at(11), "Dec");
}

} // namespace
