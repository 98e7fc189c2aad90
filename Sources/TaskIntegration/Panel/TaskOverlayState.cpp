#include "TaskIntegration/Panel/TaskOverlayState.h"

#include "TaskIntegration/Panel/TaskOverlayGeometry.h"
#include "TaskIntegration/TaskTextParser.h"

#include <algorithm>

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
    : m_store(store), m_clock(std::move(clock)), m_calendar(std::move(calendar)), m_beep(std::move(beep)) {}

qsizetype TaskOverlayState::actionableCount() const { return m_store.actionableTasks(now(), m_calendar).size(); }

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
    using namespace TaskOverlayMetrics;
    if (selectedTaskID) return detailHeight;
    const qsizetype n = listMode == TaskOverlayListMode::completed ? m_store.completedTasks().size() : scopeTasks().size();
    const double height = rowHeight * double(n) + chromeHeight + (addingTask ? quickAddHeight : 0);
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
    listMode = listMode == TaskOverlayListMode::open ? TaskOverlayListMode::completed : TaskOverlayListMode::open;
}

bool TaskOverlayState::toggleAddingTask() {
    addingTask = !addingTask;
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
    newTaskText.clear();
    return true;
}

void TaskOverlayState::navigateBack() {
    if (editingTask)
        editingTask = false;
    else
        selectedTaskID.reset();
}

void TaskOverlayState::openTask(const QUuid& id) {
    selectedTaskID = id;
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
    if (hasTime) label += QStringLiteral(", ") + locale.toString(date.toTimeZone(calendar.timeZone()).time(), QLocale::ShortFormat);
    return label;
}

QString TaskOverlayState::dueLabel(const QuorlinTask& task) const {
    if (!task.dueAt) return {};
    return dueLabel(*task.dueAt, task.dueHasTime.value_or(false), now(), m_calendar);
}

QString TaskOverlayState::completionTooltip(bool completed, const std::optional<QuorlinTask>& blocker) {
    if (completed) return QStringLiteral("Reopen task");
    if (blocker) return QStringLiteral("Complete ") + blocker->title + QStringLiteral(" first");
    return QStringLiteral("Complete task");
}

void TaskOverlayState::toggleCompletion(const QuorlinTask& task, bool completed) {
    TaskPatch patch;
    patch.completed = !completed;
    (void)m_store.update(task.id, patch);
}

std::optional<QDateTime> TaskOverlayState::noonToday() const {
    const QDateTime current = now();
    if (auto noon = m_calendar.settingTime(current, 12, 0, 0)) return noon;
    return m_calendar.startOfDay(current);
}

void TaskOverlayState::moveToToday(const QuorlinTask& task) {
    TaskPatch patch;
    patch.dueAt = noonToday();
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

bool TaskOverlayState::drop(const QuorlinTask& target, bool targetCompleted, const QStringList& texts) {
    if (targetCompleted) return false;
    std::optional<QUuid> dragged;
    for (const QString& text : texts) {
        if (!text.startsWith(payloadPrefix)) continue;
        const QUuid id = QUuid::fromString(QStringView(text).mid(payloadPrefix.size()));
        if (id.isNull()) continue;
        dragged = id;
        break;
    }
    if (!dragged || *dragged == target.id) return false;
    const auto task = m_store.task(*dragged);
    if (!task || task->completedAt || task->deletedAt) return false;
    TaskPatch patch;
    patch.blockedByTaskId = target.id;
    if (!m_store.update(*dragged, patch)) {
        m_beep();
        return false;
    }
    return true;
}
