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

QList<QuorlinTask> TaskStore::dependencyOrdered(const QList<QuorlinTask>& list) const {
    // The base order: due date (undated last), then priority, then creation. It compares plain numbers taken once
    // per task: comparing dates in the sort itself costs many times more on long lists.
    struct Key {
        bool undated;
        qint64 due;
        int weight;
        qint64 created;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QuorlinTask& t = list[i];
        keys.push_back({!t.dueAt, t.dueAt ? t.dueAt->toMSecsSinceEpoch() : 0, priorityWeight(t.priority),
                        t.createdAt.toMSecsSinceEpoch(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.undated != b.undated) return !a.undated;
        if (a.due != b.due) return a.due < b.due;
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.created < b.created;
    });
    QHash<QUuid, qsizetype> position; // in `list`
    position.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) position.insert(list[i].id, i);
    std::vector<bool> visited(size_t(list.size()), false);
    QList<QuorlinTask> result;
    result.reserve(list.size());
    QList<qsizetype> chain;
    for (const Key& key : keys) {
        // Walk up the blocker chain, then list it from the top down, so blockers come first.
        chain.clear();
        qsizetype cursor = key.index;
        while (cursor >= 0) {
            const qsizetype first = position.value(list[cursor].id); // a repeated id is listed once
            if (visited[size_t(first)]) break;
            visited[size_t(first)] = true;
            chain.append(cursor);
            const auto& blocker = list[cursor].blockedByTaskId;
            cursor = blocker ? position.value(*blocker, -1) : -1;
        }
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) result.append(list[*it]);
    }
    return result;
}

QList<QuorlinTask> TaskStore::openTasks() const {
    if (!m_openTasks) {
        QList<QuorlinTask> open;
        for (const QuorlinTask& t : m_tasks)
            if (t.isOpen()) open.append(t);
        m_openTasks = dependencyOrdered(open);
    }
    return *m_openTasks;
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

void TaskStore::useCalendar(const TaskCalendar& calendar) const {
    const QByteArray zone = calendar.timeZone().id();
    if (zone != m_factsZone) {
        m_facts.clear();
        m_factsZone = zone;
    }
    m_facts.resize(size_t(m_tasks.size()));
    for (const int index : std::as_const(m_staleFacts))
        if (size_t(index) < m_facts.size()) m_facts[size_t(index)].known = false;
    m_staleFacts.clear();
}

const TaskStore::TaskFacts& TaskStore::facts(int index, const TaskCalendar& calendar) const {
    TaskFacts& kept = m_facts[size_t(index)];
    if (kept.known) return kept;
    const QuorlinTask& task = m_tasks[index];
    kept = {};
    kept.known = true;
    kept.open = task.isOpen();
    kept.startMs = std::numeric_limits<qint64>::min(); // no due date: always
    if (task.dueAt) {
        // Day arithmetic in the calendar's zone is costly, so the result is kept until the task changes.
        const qint64 lead = task.remindDaysBefore.value_or(defaultReminderLeadDays(task.priority));
        const QDateTime dueDay = calendar.startOfDay(*task.dueAt);
        std::optional<QDateTime> start;
        if (lead != std::numeric_limits<qint64>::min()) start = calendar.addingDays(dueDay, -lead);
        kept.startMs = start.value_or(dueDay).toMSecsSinceEpoch();
    }
    if (task.blockedByTaskId) kept.blocker = indexOf(*task.blockedByTaskId);
    return kept;
}

bool TaskStore::qualifies(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const {
    if (!task.isOpen()) return false;
    if (!task.dueAt) return true;
    const int index = indexOf(task.id);
    if (index < 0 || m_tasks[index].revision != task.revision) { // not this store's current task: computed afresh
        const qint64 lead = task.remindDaysBefore.value_or(defaultReminderLeadDays(task.priority));
        const QDateTime dueDay = calendar.startOfDay(*task.dueAt);
        std::optional<QDateTime> start;
        if (lead != std::numeric_limits<qint64>::min()) start = calendar.addingDays(dueDay, -lead);
        return now >= start.value_or(dueDay);
    }
    return now.toMSecsSinceEpoch() >= facts(index, calendar).startMs;
}

int TaskStore::chainHead(int index, const TaskCalendar& calendar, std::vector<quint32>& mark, quint32 generation) const {
    // Up the blockers while they are open; a loop ends at the task met a second time.
    mark[size_t(index)] = generation;
    int head = index;
    for (int blocker = facts(head, calendar).blocker; blocker >= 0; blocker = facts(head, calendar).blocker) {
        if (!facts(blocker, calendar).open) break;
        head = blocker;
        if (mark[size_t(blocker)] == generation) break;
        mark[size_t(blocker)] = generation;
    }
    return head;
}

qsizetype TaskStore::actionableCount(const QDateTime& now, const TaskCalendar& calendar) const {
    // A walk over the small per-task facts only: the tasks themselves are read again only when they changed.
    useCalendar(calendar);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::vector<quint32> walked(size_t(m_tasks.size()), 0);
    std::vector<bool> counted(size_t(m_tasks.size()), false);
    qsizetype count = 0;
    quint32 generation = 0;
    for (int i = 0; i < int(m_tasks.size()); ++i) {
        const TaskFacts& f = facts(i, calendar);
        if (!f.open || nowMs < f.startMs) continue;
        const int head = chainHead(i, calendar, walked, ++generation);
        if (!counted[size_t(head)]) {
            counted[size_t(head)] = true;
            ++count;
        }
    }
    return count;
}

QList<QuorlinTask> TaskStore::tasksForToday(const QDateTime& now, const TaskCalendar& calendar) const {
    useCalendar(calendar);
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
    useCalendar(calendar);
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
