/*
 * Turns the view state of one task panel into the lists, sizes and texts it shows, and the user's
 * actions into store changes. Tasks are read from the store and the time from the clock on each
 * call, so nothing derived is cached here. An edit starts in beginEditing, which fills the drafts,
 * and ends in saveTaskEdits, which checks them and sends a single TaskPatch. Navigation changes
 * just the fields that choose the page, while row actions and drops write to the store directly.
 */
#include "TaskIntegration/Panel/TaskOverlayState.h"

#include "TaskIntegration/Panel/TaskOverlayGeometry.h"
#include "TaskIntegration/DecimalText.h"
#include "TaskIntegration/TaskTextParser.h"

#include <algorithm>

// Marks a dragged text as a task of this panel; drop skips texts without it, so dragPayload and
// drop must share it.
static const QString payloadPrefix = QStringLiteral("quorlin-task:");

QString scopeTitle(TaskOverlayScope scope) {
    switch (scope) {
    case TaskOverlayScope::today: return QStringLiteral("Today");
    case TaskOverlayScope::tomorrow: return QStringLiteral("Tomorrow");
    case TaskOverlayScope::all: return QStringLiteral("All");
    }
    return {};
}

TaskOverlayState::TaskOverlayState(TaskStore& store, TaskClock clock, TaskCalendar calendar, Beeper beep)
    : m_store(store), m_clock(std::move(clock)), m_calendar(std::move(calendar)), m_beep(std::move(beep)) {
    // now() calls m_clock, which the initializer list has already set. The draft thus has a date
    // for the day buttons even before beginEditing runs.
    dueDateDraft = now();
}

// Overwrites every draft and the last error, so nothing typed for an earlier task carries over
// into this one.
void TaskOverlayState::beginEditing(const QuorlinTask& task) {
    selectedTaskID = task.id;
    editingTask = true;
    titleDraft = task.title;
    notesDraft = task.notes.value_or(QString());
    hasDueDateDraft = task.dueAt.has_value();
    if (task.dueAt) {
        dueDateDraft = *task.dueAt;
    } else {
        // A task without a due date still gets noon today as the editor's starting value;
        // hasDueDateDraft stays false, so saving ignores it unless the user turns the date on.
        const QDateTime current = now();
        dueDateDraft = m_calendar.settingTime(current, 12, 0, 0).value_or(current);
    }
    hasDueTimeDraft = task.dueHasTime.value_or(false);
    priorityDraft = task.priority;
    estimatedMinutesDraft = task.estimatedMinutes ? QString::number(*task.estimatedMinutes) : QString();
    remindDaysBeforeDraft = task.remindDaysBefore ? QString::number(*task.remindDaysBefore) : QString();
    editError.reset();
}

// All checks run before the store is touched, and a failure leaves the drafts and editingTask
// alone, so the user can correct the text and save again.
bool TaskOverlayState::saveTaskEdits(const QUuid& taskID) {
    const QString title = titleDraft.trimmed();
    if (title.isEmpty()) {
        editError = QStringLiteral("Task name cannot be empty.");
        return false;
    }
    const QString estimateText = estimatedMinutesDraft.trimmed();
    std::optional<qint64> estimate;
    // Empty text means no estimate and clears the stored one below; text that does not parse, or a
    // number under 1, is an error instead.
    if (!estimateText.isEmpty()) {
        estimate = parseSignedDecimal(estimateText);
        if (!estimate || *estimate < 1) {
            editError = QStringLiteral("Estimate must be a positive number of minutes.");
            return false;
        }
    }
    const QString reminderText = remindDaysBeforeDraft.trimmed();
    std::optional<qint64> reminder;
    if (!reminderText.isEmpty()) {
        reminder = parseSignedDecimal(reminderText);
        // Zero passes here, unlike in the estimate.
        if (!reminder || *reminder < 0) {
            editError = QStringLiteral("Reminder must be zero or more days.");
            return false;
        }
    }
    // Notes of nothing but whitespace count as none; other notes are stored untrimmed, keeping
    // their own spacing.
    const bool hasNotes = !notesDraft.trimmed().isEmpty();
    TaskPatch patch;
    patch.title = title;
    if (hasNotes) patch.notes = notesDraft;
    if (hasDueDateDraft) {
        if (hasDueTimeDraft) {
            // Whole minutes; the epoch is a whole number of minutes from any other reference instant.
            const qint64 seconds = dueDateDraft.toSecsSinceEpoch();
            // The double remainder rounds down for times before 1970 too: 125 seconds becomes 120,
            // and -5 has remainder 55 and becomes -60, where a plain % would give 0.
            patch.dueAt = QDateTime::fromSecsSinceEpoch(seconds - (((seconds % 60) + 60) % 60), QTimeZone::utc());
        } else {
            // A date without a time is stored as noon in the calendar's zone, and hasDueTimeDraft
            // records that the hour is not the user's.
            patch.dueAt = m_calendar.settingTime(dueDateDraft, 12, 0, 0).value_or(dueDateDraft);
        }
        patch.dueHasTime = hasDueTimeDraft;
    }
    patch.priority = priorityDraft;
    patch.estimatedMinutes = estimate;
    patch.remindDaysBefore = reminder;
    // Each clear flag is the opposite of the condition that fills its field, so one patch does not
    // both set and clear a value.
    patch.clearNotes = !hasNotes;
    patch.clearDueAt = !hasDueDateDraft;
    patch.clearPriority = !priorityDraft.has_value();
    patch.clearEstimatedMinutes = estimateText.isEmpty();
    patch.clearRemindDaysBefore = reminderText.isEmpty();
    const auto result = m_store.update(taskID, patch);
    if (!result) {
        editError = description(result.error());
        return false;
    }
    // Reached only once the store has accepted the patch; selectedTaskID stays, so the task's page
    // remains open.
    editingTask = false;
    return true;
}

QDateTime TaskOverlayState::dueDayTarget(int daysFromNow) const {
    const QDateTime current = now();
    // Days are added to the start of today, not to the current time, so the result does not depend
    // on the hour of the click.
    return m_calendar.addingDays(m_calendar.startOfDay(current), daysFromNow).value_or(current);
}

void TaskOverlayState::applyDueDay(int daysFromNow) {
    const QDateTime target = dueDayTarget(daysFromNow);
    // The draft may be in another zone, as saved times are in UTC, so it is converted before its
    // clock time is read. A draft at 14:30 moved to tomorrow stays at 14:30; without a valid time
    // it gets 12:00.
    const QTime time = dueDateDraft.toTimeZone(m_calendar.timeZone()).time();
    const int hour = time.isValid() ? time.hour() : 12, minute = time.isValid() ? time.minute() : 0;
    dueDateDraft = m_calendar.settingTime(target, hour, minute, 0).value_or(target);
}

qsizetype TaskOverlayState::actionableCount() const { return m_store.actionableCount(now(), m_calendar); }

QList<QuorlinTask> TaskOverlayState::scopeTasks() const {
    switch (scope) {
    case TaskOverlayScope::today: return m_store.tasksForToday(now(), m_calendar);
    case TaskOverlayScope::tomorrow: return m_store.tasksForTomorrow(now(), m_calendar);
    case TaskOverlayScope::all: return m_store.openTasks();
    }
    return {};
}

QList<QuorlinTask> TaskOverlayState::listTasks() const {
    return listMode == TaskOverlayListMode::completed ? m_store.completedTasks() : scopeTasks();
}

std::optional<QuorlinTask> TaskOverlayState::selectedTask() const {
    if (!selectedTaskID) return std::nullopt;
    auto task = m_store.task(*selectedTaskID);
    if (!task || task->isDeleted()) return std::nullopt;
    return task;
}

double TaskOverlayState::preferredHeight() const {
    // Tested before listTasks() so that an open task does not cost a store query.
    if (selectedTaskID) return TaskOverlayMetrics::detailHeight;
    return preferredHeight(listTasks().size());
}

double TaskOverlayState::preferredHeight(qsizetype listSize) const {
    using namespace TaskOverlayMetrics;
    if (selectedTaskID) return detailHeight;
    // The quick-add field adds its height only while open; short or empty lists are raised to the
    // minimum.
    const double height = rowHeight * double(listSize) + chromeHeight + (addingTask ? quickAddHeight : 0);
    return std::max(height, minimumExpandedHeight);
}

QString TaskOverlayState::tabCountText(qsizetype actionable) {
    return actionable < 100 ? QString::number(actionable) : QStringLiteral("99+");
}

QString TaskOverlayState::attentionText(qsizetype actionable) {
    return actionable >= 1 ? QString::number(actionable) + QStringLiteral(" need attention")
                           : QStringLiteral("Nothing needs attention");
}

QString TaskOverlayState::emptyStateText() const {
    if (listMode == TaskOverlayListMode::completed) return QStringLiteral("No completed tasks");
    switch (scope) {
    case TaskOverlayScope::today: return QStringLiteral("Nothing due today");
    case TaskOverlayScope::tomorrow: return QStringLiteral("Nothing due tomorrow");
    case TaskOverlayScope::all: return QStringLiteral("All done");
    }
    return {};
}

QString TaskOverlayState::emptyStateSymbol() const {
    return listMode == TaskOverlayListMode::completed ? QStringLiteral("archivebox") : QStringLiteral("checkmark.circle");
}

// Names the list that toggleListMode leads to, not the one shown.
QString TaskOverlayState::footerText() const {
    return listMode == TaskOverlayListMode::completed ? QStringLiteral("Back to ") + scopeTitle(scope)
                                                      : QStringLiteral("Completed");
}

void TaskOverlayState::selectScope(TaskOverlayScope s) {
    scope = s;
    listMode = TaskOverlayListMode::open;
    selectedTaskID.reset();
}

void TaskOverlayState::toggleListMode() {
    // The scope is left as it is, so returning from the completed list shows the scope that
    // footerText named.
    listMode = listMode == TaskOverlayListMode::open ? TaskOverlayListMode::completed : TaskOverlayListMode::open;
}

bool TaskOverlayState::toggleAddingTask() {
    addingTask = !addingTask;
    // Opening or closing quick add both lead back to the open list, closing any task page.
    selectedTaskID.reset();
    listMode = TaskOverlayListMode::open;
    return addingTask;
}

bool TaskOverlayState::createQuickTask() {
    const auto input = TaskTextParser::parse(newTaskText, now(), m_calendar);
    if (!input) {
        m_beep();
        return false;
    }
    if (!m_store.create(*input)) {
        m_beep();
        return false;
    }
    // Cleared only on success: refused text stays in the field for correction. addingTask is
    // untouched, so another task can follow at once.
    newTaskText.clear();
    return true;
}

void TaskOverlayState::navigateBack() {
    // Goes back one level per call: the first leaves the editor but keeps the task open, the next
    // returns to the list. The drafts need no reset, as beginEditing refills them.
    if (editingTask)
        editingTask = false;
    else
        selectedTaskID.reset();
}

void TaskOverlayState::openTask(const QUuid& id) {
    selectedTaskID = id;
    // Ends an edit in progress, since its drafts belong to the task opened before.
    editingTask = false;
    addingTask = false;
}

QString TaskOverlayState::dueLabel(const QDateTime& date, bool hasTime, const QDateTime& now,
                                   const TaskCalendar& calendar) {
    const QLocale& locale = calendar.locale();
    QString label;
    const auto tomorrow = calendar.addingDays(now, 1);
    const auto yesterday = calendar.addingDays(now, -1);
    const QDate day = calendar.localDate(date);
    // Relative days are tested before the year, so on 31 December the next day reads "Tomorrow"
    // and not a date with a year. Other days show the weekday within the current year and the year
    // outside it.
    if (calendar.isSameDay(date, now))
        label = QStringLiteral("Today");
    else if (tomorrow && calendar.isSameDay(date, *tomorrow))
        label = QStringLiteral("Tomorrow");
    else if (yesterday && calendar.isSameDay(date, *yesterday))
        label = QStringLiteral("Yesterday");
    else if (day.year() == calendar.localDate(now).year())
        label = locale.toString(day, QStringLiteral("ddd, MMM d"));
    else
        label = locale.toString(day, QStringLiteral("MMM d, yyyy"));
    if (hasTime) label += QStringLiteral(", ") + calendar.timeText(date.toTimeZone(calendar.timeZone()).time());
    return label;
}

QString TaskOverlayState::dueLabel(const QuorlinTask& task) const {
    if (!task.dueAt) return {};
    return dueLabel(*task.dueAt, task.dueHasTime.value_or(false), now(), m_calendar);
}

QString TaskOverlayState::completionTooltip(bool completed, const std::optional<QuorlinTask>& blocker) {
    if (completed) return QStringLiteral("Reopen task");
    // The blocker matters only for an open task; a completed one offers reopening whatever blocks
    // it.
    if (blocker) return QStringLiteral("Complete ") + blocker->title + QStringLiteral(" first");
    return QStringLiteral("Complete task");
}

void TaskOverlayState::toggleCompletion(const QuorlinTask& task, bool completed) {
    TaskPatch patch;
    // `completed` is the state the caller shows, and the patch asks for its opposite.
    patch.completed = !completed;
    (void)m_store.update(task.id, patch);
}

std::optional<QDateTime> TaskOverlayState::noonToday() const {
    const QDateTime current = now();
    // Falls back to the start of the day when the calendar cannot give noon, so the result always
    // holds a date.
    if (auto noon = m_calendar.settingTime(current, 12, 0, 0)) return noon;
    return m_calendar.startOfDay(current);
}

void TaskOverlayState::moveToToday(const QuorlinTask& task) {
    TaskPatch patch;
    patch.dueAt = noonToday();
    // Noon only stands for the day here, so a time the task had before is given up.
    patch.dueHasTime = false;
    (void)m_store.update(task.id, patch);
}

void TaskOverlayState::removeDependency(const QuorlinTask& task) {
    TaskPatch patch;
    patch.clearBlockedByTaskId = true;
    (void)m_store.update(task.id, patch);
}

void TaskOverlayState::deleteTask(const QuorlinTask& task) { (void)m_store.deleteTask(task.id); }

QString TaskOverlayState::dragPayload(const QUuid& id) { return payloadPrefix + id.toString(QUuid::WithoutBraces); }

// Makes the dragged task wait for the target, not the reverse. Drops that cannot apply return
// false silently; the beep is kept for a refusal by the store.
bool TaskOverlayState::drop(const QuorlinTask& target, bool targetCompleted, const QStringList& texts) {
    if (targetCompleted) return false;
    std::optional<QUuid> dragged;
    for (const QString& text : texts) {
        if (!text.startsWith(payloadPrefix)) continue;
        const QUuid id = QUuid::fromString(QStringView(text).mid(payloadPrefix.size()));
        // Malformed ids are passed over and the search goes on; the first valid one wins and later
        // texts are ignored.
        if (id.isNull()) continue;
        dragged = id;
        break;
    }
    if (!dragged || *dragged == target.id) return false;
    const auto task = m_store.task(*dragged);
    // The payload carries just an id, so the task is looked up again: it may have been completed
    // or deleted since the drag began.
    if (!task || task->completedAt || task->deletedAt) return false;
    TaskPatch patch;
    patch.blockedByTaskId = target.id;
    if (!m_store.update(*dragged, patch)) {
        m_beep();
        return false;
    }
    return true;
}
