// The read-only views of the task list: open and completed tasks, blockers, today, tomorrow, actionable, overdue.
#include "TaskIntegration/TaskStore.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

int priorityWeight(std::optional<TaskPriority> priority) {
    if (!priority) return 0;
    switch (*priority) {
    case TaskPriority::high: return 3;
    case TaskPriority::normal: return 2;
    case TaskPriority::low: return 1;
    }
    return 0;
}

QHash<QUuid, const QuorlinTask*> byId(const QList<QuorlinTask>& list) {
    QHash<QUuid, const QuorlinTask*> map;
    map.reserve(list.size());
    for (const QuorlinTask& t : list) map.insert(t.id, &t);
    return map;
}

QList<QuorlinTask> filtered(const QList<QuorlinTask>& list, const QSet<QUuid>& ids) {
    QList<QuorlinTask> out;
    for (const QuorlinTask& t : list)
        if (ids.contains(t.id)) out.append(t);
    return out;
}

} // namespace

qint64 TaskStore::defaultReminderLeadDays(std::optional<TaskPriority> priority) {
    if (!priority) return 0;
    switch (*priority) {
    case TaskPriority::low: return 0;
    case TaskPriority::normal: return 2;
    case TaskPriority::high: return 7;
    }
    return 0;
}

bool TaskStore::sortTasks(const QuorlinTask& a, const QuorlinTask& b) {
    if (a.dueAt.has_value() != b.dueAt.has_value()) return a.dueAt.has_value();
    if (a.dueAt && *a.dueAt != *b.dueAt) return *a.dueAt < *b.dueAt;
    const int wa = priorityWeight(a.priority), wb = priorityWeight(b.priority);
    if (wa != wb) return wa > wb;
    return a.createdAt < b.createdAt;
}

QList<QuorlinTask> TaskStore::dependencyOrdered(const QList<QuorlinTask>& list) const {
    QList<QuorlinTask> sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), &TaskStore::sortTasks);
    const auto map = byId(sorted);
    QSet<QUuid> visited;
    QList<QuorlinTask> result;
    result.reserve(sorted.size());
    for (const QuorlinTask& start : std::as_const(sorted)) {
        // Walk up the blocker chain, then list it from the top down, so blockers come first.
        QList<const QuorlinTask*> chain;
        const QuorlinTask* cursor = &start;
        while (cursor && !visited.contains(cursor->id)) {
            visited.insert(cursor->id);
            chain.append(cursor);
            cursor = cursor->blockedByTaskId ? map.value(*cursor->blockedByTaskId) : nullptr;
        }
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) result.append(**it);
    }
    return result;
}

QList<QuorlinTask> TaskStore::openTasks() const {
    QList<QuorlinTask> open;
    for (const QuorlinTask& t : m_tasks)
        if (t.isOpen()) open.append(t);
    return dependencyOrdered(open);
}

QList<QuorlinTask> TaskStore::completedTasks() const {
    QList<QuorlinTask> completed;
    for (const QuorlinTask& t : m_tasks)
        if (t.isCompleted()) completed.append(t);
    std::stable_sort(completed.begin(), completed.end(),
                     [](const QuorlinTask& a, const QuorlinTask& b) { return *a.completedAt > *b.completedAt; });
    return completed;
}

std::optional<QuorlinTask> TaskStore::blockingTask(const QuorlinTask& task) const {
    if (!task.blockedByTaskId) return std::nullopt;
    auto blocker = this->task(*task.blockedByTaskId);
    if (!blocker || blocker->completedAt || blocker->deletedAt) return std::nullopt;
    return blocker;
}

bool TaskStore::qualifies(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const {
    if (!task.isOpen()) return false;
    if (!task.dueAt) return true;
    const qint64 lead = task.remindDaysBefore.value_or(defaultReminderLeadDays(task.priority));
    const QDateTime dueDay = calendar.startOfDay(*task.dueAt);
    std::optional<QDateTime> start;
    if (lead != std::numeric_limits<qint64>::min()) start = calendar.addingDays(dueDay, -lead);
    return now >= start.value_or(dueDay);
}

QList<QuorlinTask> TaskStore::tasksForToday(const QDateTime& now, const TaskCalendar& calendar) const {
    const QList<QuorlinTask> open = openTasks();
    const auto map = byId(open);
    QSet<QUuid> included;
    for (const QuorlinTask& task : open) {
        if (!qualifies(task, now, calendar)) continue;
        const QuorlinTask* cursor = &task;
        while (cursor && !included.contains(cursor->id)) {
            included.insert(cursor->id);
            cursor = cursor->blockedByTaskId ? map.value(*cursor->blockedByTaskId) : nullptr;
        }
    }
    return filtered(open, included);
}

QList<QuorlinTask> TaskStore::actionableTasks(const QDateTime& now, const TaskCalendar& calendar) const {
    const QList<QuorlinTask> open = openTasks();
    const auto map = byId(open);
    QSet<QUuid> actionable;
    for (const QuorlinTask& task : open) {
        if (!qualifies(task, now, calendar)) continue;
        QSet<QUuid> seen{task.id};
        const QuorlinTask* head = &task;
        while (head->blockedByTaskId) {
            const QuorlinTask* blocker = map.value(*head->blockedByTaskId);
            if (!blocker) break;
            if (seen.contains(blocker->id)) {
                head = blocker; // a loop: the walk stops at the task it meets a second time
                break;
            }
            seen.insert(blocker->id);
            head = blocker;
        }
        actionable.insert(head->id);
    }
    return filtered(open, actionable);
}

QList<QuorlinTask> TaskStore::tasksForTomorrow(const QDateTime& now, const TaskCalendar& calendar) const {
    const auto tomorrow = calendar.addingDays(calendar.startOfDay(now), 1);
    if (!tomorrow) return {};
    QList<QuorlinTask> out;
    for (const QuorlinTask& t : openTasks())
        if (t.dueAt && calendar.isSameDay(*t.dueAt, *tomorrow)) out.append(t);
    return out;
}

bool TaskStore::isOverdue(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const {
    if (task.completedAt || task.deletedAt || !task.dueAt) return false;
    if (task.dueHasTime.value_or(false)) return *task.dueAt < now;
    return calendar.startOfDay(*task.dueAt) < calendar.startOfDay(now);
}
