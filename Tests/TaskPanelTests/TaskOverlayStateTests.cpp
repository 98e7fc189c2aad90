/*
 * Tests the state behind the task panel without any widget: which tasks are listed, the labels and
 * height, quick add, drag and drop, and the edit form. Each test gets a fresh Panel, whose store
 * and state share one fixed clock and the New York calendar, so dates and texts come out the same
 * on any machine. Tests act on the state and then read the store back, because tasks are passed
 * around as copies that do not follow later changes. The beep counter tells a refusal the user
 * hears from a silent one.
 */
#include "TaskIntegration/Panel/TaskOverlayState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TaskCalendar usCalendar() {
    return TaskCalendar(QTimeZone(QByteArrayLiteral("America/New_York")), QLocale(QLocale::English, QLocale::UnitedStates));
}

// Builds the moment from New York wall-clock time, so expected dates do not depend on the time
// zone of the machine running the tests.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return usCalendar().momentAt(QDate(y, m, d), QTime(h, min)); }

// A store in a temporary folder, a clock the test sets and a beeper that counts.
struct Panel : testing::Test {
    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // store and outlive it, the clock value must be set before anything can ask for it, and the
    // state needs a finished store.
    QTemporaryDir dir;
    QDateTime now = at(2026, 12, 16, 10, 0);
    // The clock lambda reads the member on each call, so assigning to now moves the time for the
    // store and the state together.
    TaskStore store{dir.path(), [this] { return now; }, usCalendar()};
    int beeps = 0;
    TaskOverlayState state{store, [this] { return now; }, usCalendar(), [this] { ++beeps; }};

    // The title must be one the store accepts, since the result is dereferenced at once. The
    // returned task is a copy made at creation; use store.task(id) to see later changes.
    QuorlinTask add(const QString& title, std::optional<QDateTime> due = std::nullopt) {
        TaskInput input;
        input.title = title;
        input.dueAt = due;
        return *store.create(input);
    }
    void complete(const QuorlinTask& task) {
        TaskPatch patch;
        patch.completed = true;
        ASSERT_TRUE(store.update(task.id, patch));
    }
};

TEST_F(Panel, countTexts) {
    struct Case {
        qsizetype count;
        const char* tab;
        const char* header;
    };
    // The tab caps its number from 100 on, while the header shows the full count. One task gets no
    // singular wording.
    const Case cases[] = {{0, "0", "Nothing needs attention"},
                          {1, "1", "1 need attention"},
                          {99, "99", "99 need attention"},
                          {100, "99+", "100 need attention"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TaskOverlayState::tabCountText(c.count), c.tab);
        EXPECT_EQ(TaskOverlayState::attentionText(c.count), c.header);
    }
}

TEST_F(Panel, preferredHeightFollowsListQuickAddAndSelection) {
    // The height is 205 plus 58 per listed row, but at least 360. Two rows would give 321 and so
    // stay at 360; three give 379.
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 360);
    add("a", now);
    add("b", now);
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 360);
    const QuorlinTask third = add("c", now);
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 379);
    state.toggleAddingTask();
    // The open quick-add row adds 42: 379 + 42 = 421.
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 421);
    state.openTask(third.id);
    // An open task has a fixed height of 560, whatever the list and the quick-add row would need.
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 560);
    // Tasks due another day are outside today's scope but in "All".
    state.navigateBack();
    state.addingTask = false;
    // With 27 more tasks, "All" holds 30: 205 + 30 * 58 = 1945. The today scope still counts
    // three.
    for (int i = 0; i < 27; ++i) add(QStringLiteral("later %1").arg(i), at(2026, 12, 30));
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 379);
    state.selectScope(TaskOverlayScope::all);
    EXPECT_DOUBLE_EQ(state.preferredHeight(), 1945);
}

TEST_F(Panel, emptyStatesAndFooterPerScopeAndMode) {
    struct Case {
        TaskOverlayScope scope;
        TaskOverlayListMode mode;
        const char* text;
        const char* symbol;
        const char* footer;
    };
    const Case cases[] = {
        {TaskOverlayScope::today, TaskOverlayListMode::open, "Nothing due today", "checkmark.circle", "Completed"},
        {TaskOverlayScope::tomorrow, TaskOverlayListMode::open, "Nothing due tomorrow", "checkmark.circle", "Completed"},
        {TaskOverlayScope::all, TaskOverlayListMode::open, "All done", "checkmark.circle", "Completed"},
        {TaskOverlayScope::tomorrow, TaskOverlayListMode::completed, "No completed tasks", "archivebox", "Back to Tomorrow"},
    };
    for (const Case& c : cases) {
        // Setting the fields directly allows any pair of scope and mode; selectScope would switch
        // the mode back to open.
        state.scope = c.scope;
        state.listMode = c.mode;
        EXPECT_EQ(state.emptyStateText(), c.text);
        EXPECT_EQ(state.emptyStateSymbol(), c.symbol);
        EXPECT_EQ(state.footerText(), c.footer);
        // The footer carries a count only while it leads to the completed list, not on the way
        // back.
        EXPECT_EQ(state.footerShowsCount(), c.mode == TaskOverlayListMode::open);
    }
}

TEST_F(Panel, completedListIgnoresScopeAndScopeTabReturnsToOpen) {
    // Due in another year, so it can appear under the today scope only if the completed list
    // ignores scope.
    const QuorlinTask done = add("done", at(2027, 1, 5));
    add("open today", now);
    complete(done);
    state.scope = TaskOverlayScope::today;
    state.toggleListMode();
    ASSERT_EQ(state.listTasks().size(), 1);
    EXPECT_EQ(state.listTasks().first().title, "done");
    // The scope is still today, but no tab may look active while the completed list is shown.
    EXPECT_FALSE(state.isScopeHighlighted(TaskOverlayScope::today));
    state.selectScope(TaskOverlayScope::all);
    EXPECT_EQ(state.listMode, TaskOverlayListMode::open);
    EXPECT_TRUE(state.isScopeHighlighted(TaskOverlayScope::all));
    ASSERT_EQ(state.listTasks().size(), 1);
    EXPECT_EQ(state.listTasks().first().title, "open today");
}

TEST_F(Panel, quickAddCreatesKeepsRowOpenAndBeepsOnBlank) {
    // The return value is the new state of the row: true for open, false for closed.
    EXPECT_TRUE(state.toggleAddingTask());
    state.newTaskText = QStringLiteral("   \n");
    EXPECT_FALSE(state.canSendQuickTask());
    EXPECT_FALSE(state.createQuickTask());
    EXPECT_EQ(beeps, 1);
    // A refused title stays in the field, so the user loses nothing that was typed.
    EXPECT_EQ(state.newTaskText, "   \n");
    EXPECT_TRUE(store.tasks().isEmpty());

    state.newTaskText = QStringLiteral("Call the bank tomorrow");
    EXPECT_TRUE(state.createQuickTask());
    EXPECT_TRUE(state.newTaskText.isEmpty());
    EXPECT_TRUE(state.addingTask);
    ASSERT_EQ(store.tasks().size(), 1);
    // The word "tomorrow" is taken out of the title and becomes the due date, 17 December with the
    // clock at the 16th. Only the day is checked, not the time.
    EXPECT_EQ(store.tasks().first().title, "Call the bank");
    ASSERT_TRUE(store.tasks().first().dueAt);
    EXPECT_TRUE(usCalendar().isSameDay(*store.tasks().first().dueAt, at(2026, 12, 17)));

    // Closing the row keeps the draft text for the next opening.
    state.newTaskText = QStringLiteral("draft");
    EXPECT_FALSE(state.toggleAddingTask());
    EXPECT_TRUE(state.toggleAddingTask());
    EXPECT_EQ(state.newTaskText, "draft");
}

TEST_F(Panel, navigateBackLeavesEditorThenDetail) {
    const QuorlinTask task = add("t");
    state.openTask(task.id);
    state.editingTask = true;
    EXPECT_EQ(state.backButtonTooltip(), "Discard changes");
    state.navigateBack();
    EXPECT_FALSE(state.editingTask);
    // The first step back ends editing but keeps the task selected; the second clears the
    // selection.
    EXPECT_EQ(state.selectedTaskID, task.id);
    EXPECT_EQ(state.backButtonTooltip(), "Back to tasks");
    state.navigateBack();
    EXPECT_FALSE(state.selectedTaskID);
}

TEST_F(Panel, deletedOrUnknownSelectionShowsTheList) {
    const QuorlinTask task = add("t");
    state.openTask(task.id);
    ASSERT_TRUE(state.selectedTask());
    // Deleting marks the task and leaves it in the store, so selectedTask has to filter deleted
    // tasks itself instead of relying on a failed lookup.
    ASSERT_TRUE(store.deleteTask(task.id));
    ASSERT_TRUE(store.task(task.id)); // the tombstone is still there
    EXPECT_FALSE(state.selectedTask());
    state.selectedTaskID = QUuid::createUuid();
    EXPECT_FALSE(state.selectedTask());
}

TEST_F(Panel, dueLabelsInUnitedStatesEnglish) {
    const TaskCalendar calendar = usCalendar();
    struct Case {
        QDateTime date;
        bool hasTime;
        const char* label;
    };
    // The days next to today get a name, other days of this year a weekday and date, and another
    // year's days the year without a weekday. A time is shown only if hasTime is set, so 23:59
    // without it reads just "Today".
    const Case cases[] = {
        {at(2026, 12, 16, 15, 30), true, "Today, 3:30 PM"},
        {at(2026, 12, 16, 23, 59), false, "Today"},
        {at(2026, 12, 17, 0, 0), false, "Tomorrow"},
        {at(2026, 12, 15, 9, 5), true, "Yesterday, 9:05 AM"},
        {at(2026, 12, 23), false, "Wed, Dec 23"},
        {at(2027, 12, 16), false, "Dec 16, 2027"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskOverlayState::dueLabel(c.date, c.hasTime, now, calendar), c.label) << c.label;
}

// A due time reads as the locale writes a time, to the minute: the C and German short forms carry seconds or not,
// none is shown.
TEST_F(Panel, dueTimesLeaveOutSeconds) {
    const QTimeZone zone(QByteArrayLiteral("America/New_York"));
    const std::pair<QLocale, const char*> cases[] = {
        {QLocale::c(), "Today, 15:30"},
        {QLocale(QLocale::German, QLocale::Germany), "Today, 15:30"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Today, 15:30"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Today, 3:30 PM"},
    };
    // Zone and moment stay the same and only the locale varies. It decides how the time is
    // written, but the word "Today" stays English even for German.
    for (const auto& [locale, label] : cases) {
        const TaskCalendar calendar(zone, locale);
        EXPECT_EQ(TaskOverlayState::dueLabel(at(2026, 12, 16, 15, 30), true, now, calendar), label) << locale.name().toStdString();
        EXPECT_FALSE(calendar.timeFormat().contains(QLatin1Char('s'))) << calendar.timeFormat().toStdString();
    }
}

TEST_F(Panel, dropRules) {
    const QuorlinTask target = add("target");
    const QuorlinTask dragged = add("dragged");
    const QuorlinTask finished = add("finished");
    complete(finished);
    const QString payload = TaskOverlayState::dragPayload(dragged.id);
    struct Case {
        const char* name;
        bool targetCompleted;
        QStringList texts;
    };
    // These drops are turned down before any change and without a beep. Each row breaks one rule;
    // the first carries a valid payload, so only the completed target can be the reason.
    const Case refused[] = {
        {"completed target", true, {payload}},
        {"no payload", false, {QStringLiteral("hello")}},
        {"bad uuid", false, {QStringLiteral("quorlin-task:nope")}},
        {"onto itself", false, {TaskOverlayState::dragPayload(target.id)}},
        {"unknown task", false, {TaskOverlayState::dragPayload(QUuid::createUuid())}},
        {"completed task", false, {TaskOverlayState::dragPayload(finished.id)}},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(state.drop(target, c.targetCompleted, c.texts)) << c.name;
        EXPECT_FALSE(store.task(dragged.id)->blockedByTaskId) << c.name;
    }
    EXPECT_EQ(beeps, 0);

    // The first payload that parses wins.
    EXPECT_TRUE(state.drop(target, false, {QStringLiteral("x"), payload, TaskOverlayState::dragPayload(finished.id)}));
    // The dropped task becomes the blocked one and the row it lands on its blocker. The text "x"
    // is skipped, and the finished task's payload is not reached.
    EXPECT_EQ(store.task(dragged.id)->blockedByTaskId, target.id);
    EXPECT_EQ(beeps, 0);

    // The target now on the dragged task would close a cycle: the store refuses and the panel beeps.
    EXPECT_FALSE(state.drop(dragged, false, {TaskOverlayState::dragPayload(target.id)}));
    EXPECT_EQ(beeps, 1);
    // After a refusal by the store the earlier link stays and no reverse link is written.
    EXPECT_FALSE(store.task(target.id)->blockedByTaskId);
}

TEST_F(Panel, rowActionsChangeTheStore) {
    const QuorlinTask overdue = add("late", at(2026, 12, 10, 9, 0));
    EXPECT_TRUE(state.isOverdue(overdue));
    state.moveToToday(overdue);
    const QuorlinTask moved = *store.task(overdue.id);
    // Moving to today sets noon and drops the time of day, so the old 9:00 is gone.
    EXPECT_EQ(moved.dueAt, at(2026, 12, 16, 12, 0));
    // The fallback of true makes an unset flag fail too: the flag must be stored as false.
    EXPECT_FALSE(moved.dueHasTime.value_or(true));

    // The second argument says whether the task is completed now, so false completes it and true
    // reopens it.
    state.toggleCompletion(moved, false);
    EXPECT_TRUE(store.task(moved.id)->completedAt);
    state.toggleCompletion(moved, true);
    EXPECT_FALSE(store.task(moved.id)->completedAt);

    const QuorlinTask blocker = add("first");
    EXPECT_TRUE(state.drop(blocker, false, {TaskOverlayState::dragPayload(moved.id)}));
    // The blocker's title is "first", hence the doubled word: "Complete", the title, then "first".
    EXPECT_EQ(TaskOverlayState::completionTooltip(false, state.openBlocker(*store.task(moved.id))), "Complete first first");
    state.removeDependency(*store.task(moved.id));
    EXPECT_FALSE(store.task(moved.id)->blockedByTaskId);
    EXPECT_EQ(TaskOverlayState::completionTooltip(true, std::nullopt), "Reopen task");

    state.deleteTask(moved);
    EXPECT_TRUE(store.task(moved.id)->isDeleted());
}

} // namespace

namespace {

TEST_F(Panel, editorValidatesInOrderAndKeepsTheFormOnError) {
    const QuorlinTask created = add("Original");
    TaskPatch noDue;
    noDue.clearDueAt = true;
    const QuorlinTask task = *store.update(created.id, noDue);
    // The draft check below needs a task that surely has no due date.
    ASSERT_FALSE(task.dueAt);
    state.beginEditing(task);
    ASSERT_TRUE(state.editingTask);
    EXPECT_EQ(state.titleDraft, "Original");
    EXPECT_FALSE(state.hasDueDateDraft);
    EXPECT_EQ(state.dueDateDraft, at(2026, 12, 16, 12, 0)); // noon today when the task has no due date

    struct Case {
        const char* title;
        const char* estimate;
        const char* reminder;
        const char* error;
    };
    // Several fields are wrong at once in the first two rows, which shows the order of the checks.
    // Zero, a fraction and a number too large for 64 bits all fail as an estimate, while "+30"
    // passes and lets the reminder's error through.
    const Case cases[] = {
        // The name is checked first, then the estimate, then the reminder.
        {"  \n", "x", "-1", "Task name cannot be empty."},
        {"Name", "0", "-1", "Estimate must be a positive number of minutes."},
        {"Name", "1.5", "", "Estimate must be a positive number of minutes."},
        {"Name", "99999999999999999999", "", "Estimate must be a positive number of minutes."},
        {"Name", "+30", "-1", "Reminder must be zero or more days."},
        {"Name", "", "two", "Reminder must be zero or more days."},
    };
    for (const Case& c : cases) {
        state.titleDraft = QString::fromUtf8(c.title);
        state.estimatedMinutesDraft = QString::fromUtf8(c.estimate);
        state.remindDaysBeforeDraft = QString::fromUtf8(c.reminder);
        EXPECT_FALSE(state.saveTaskEdits(task.id)) << c.error;
        EXPECT_EQ(state.editError, QString::fromUtf8(c.error));
        // The form stays open after each error, and the next case relies on that because
        // beginEditing is not called again.
        EXPECT_TRUE(state.editingTask);
        EXPECT_EQ(store.task(task.id)->title, "Original");
    }
}

TEST_F(Panel, editorStoresTrimmedValuesAndClearsEmptyOnes) {
    TaskInput input;
    input.title = QStringLiteral("Old");
    input.notes = QStringLiteral("old notes");
    input.estimatedMinutes = 15;
    input.priority = TaskPriority::high;
    const QuorlinTask task = *store.create(input);
    state.beginEditing(task);
    EXPECT_EQ(state.estimatedMinutesDraft, "15");
    state.titleDraft = QStringLiteral("  New name \n");
    state.notesDraft = QStringLiteral("\n  keep as typed  \n");
    state.estimatedMinutesDraft = QStringLiteral(" ");
    // Zero is a real value here, a reminder on the day itself, and must be stored and not treated
    // as empty.
    state.remindDaysBeforeDraft = QStringLiteral(" 0 ");
    state.priorityDraft.reset();
    state.hasDueDateDraft = true;
    state.hasDueTimeDraft = true;
    // The 37 seconds must be gone after saving, as due times are kept to the minute.
    state.dueDateDraft = at(2026, 12, 20, 9, 45).addSecs(37);
    ASSERT_TRUE(state.saveTaskEdits(task.id));
    EXPECT_FALSE(state.editingTask);
    const QuorlinTask saved = *store.task(task.id);
    EXPECT_EQ(saved.title, "New name");
    // Notes keep their outer blank space and line breaks, unlike the title. Only notes made of
    // nothing but blanks are removed, as the last save below shows.
    EXPECT_EQ(saved.notes, "\n  keep as typed  \n");
    // A blank field removes the 15 minutes stored before; it does not mean "leave unchanged".
    EXPECT_FALSE(saved.estimatedMinutes);
    EXPECT_EQ(saved.remindDaysBefore, 0);
    EXPECT_FALSE(saved.priority);
    EXPECT_EQ(saved.dueAt, at(2026, 12, 20, 9, 45));
    EXPECT_EQ(saved.dueHasTime, true);

    // Without a time the due moment is noon of that day; without a due date it is removed.
    state.beginEditing(saved);
    state.hasDueTimeDraft = false;
    ASSERT_TRUE(state.saveTaskEdits(task.id));
    EXPECT_EQ(store.task(task.id)->dueAt, at(2026, 12, 20, 12, 0));
    // The form is filled from a fresh copy, because saved still has the 9:45 due time from before
    // the last save.
    state.beginEditing(*store.task(task.id));
    state.hasDueDateDraft = false;
    state.notesDraft = QStringLiteral("   ");
    ASSERT_TRUE(state.saveTaskEdits(task.id));
    EXPECT_FALSE(store.task(task.id)->dueAt);
    EXPECT_FALSE(store.task(task.id)->notes);
}

TEST_F(Panel, quickDayButtonsKeepTheTimeOfDay) {
    state.dueDateDraft = at(2026, 12, 16, 15, 20);
    EXPECT_TRUE(state.isDueDaySelected(0));
    state.applyDueDay(7);
    // The offset counts from the clock's today, 16 December, and replaces only the date: 16 + 7
    // gives the 23rd, still at 15:20.
    EXPECT_EQ(state.dueDateDraft, at(2026, 12, 23, 15, 20));
    EXPECT_TRUE(state.isDueDaySelected(7));
    EXPECT_FALSE(state.isDueDaySelected(1));
}

} // namespace
