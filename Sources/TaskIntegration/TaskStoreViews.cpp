// The read-only views of the task list: open and completed tasks, blockers, today, tomorrow, actionable, overdue.
#include "TaskIntegration/TaskStore.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// A task without a priority weighs 0, below low at 1, so at equal due times comesBefore() lists it
// after every task that has one.
int priorityWeight(std::optional<TaskPriority> priority) {
    if (!priority) return 0;
    switch (*priority) {
    case TaskPriority::high: return 3;
    case TaskPriority::normal: return 2;
    case TaskPriority::low: return 1;
    }
    return 0;
}

// The map points into the list it is given, so that list must outlive the map and stay unmodified;
// the callers keep a const local copy for this. Of tasks sharing an id, the last one wins.
QHash<QUuid, const QuorlinTask*> byId(const QList<QuorlinTask>& list) {
    QHash<QUuid, const QuorlinTask*> map;
    map.reserve(list.size());
    for (const QuorlinTask& t : list) map.insert(t.id, &t);
    return map;
}

// Walks the list rather than the set, so the result keeps the list's order, blockers ahead of the
// tasks waiting on them.
QList<QuorlinTask> filtered(const QList<QuorlinTask>& list, const QSet<QUuid>& ids) {
    QList<QuorlinTask> out;
    for (const QuorlinTask& t : list)
        if (ids.contains(t.id)) out.append(t);
    return out;
}

} // namespace

// Stands in when a task sets no remindDaysBefore of its own: a high priority task due on the 20th
// starts to qualify on the 13th, a normal one on the 18th.
qint64 TaskStore::defaultReminderLeadDays(std::optional<TaskPriority> priority) {
    if (!priority) return 0;
    switch (*priority) {
    case TaskPriority::low: return 0;
    case TaskPriority::normal: return 2;
    case TaskPriority::high: return 7;
    }
    return 0;
}

// Dated tasks come first, then the earlier due time, the heavier priority, the older task. The
// index as last resort makes any two tasks' keys differ, which lets openListPosition() find one
// exact turn by binary search.
bool TaskStore::comesBefore(const OpenKey& a, const OpenKey& b) {
    if (a.undated != b.undated) return !a.undated;
    if (a.due != b.due) return a.due < b.due;
    if (a.weight != b.weight) return a.weight > b.weight;
    if (a.created != b.created) return a.created < b.created;
    return a.index < b.index;
}

// Plain numbers taken once per task: comparing dates in the sort itself costs many times more on long lists.
TaskStore::OpenKey TaskStore::openKey(int index) const {
    const QuorlinTask& t = m_tasks[index];
    return {!t.dueAt, t.dueAt ? t.dueAt->toMSecsSinceEpoch() : 0, priorityWeight(t.priority), t.createdAt.toMSecsSinceEpoch(),
            index};
}

void TaskStore::buildOpenList() const {
    OpenList open;
    std::vector<OpenKey> keys;
    QHash<QUuid, int> listed; // id → the last open task with it
    for (int i = 0; i < int(m_tasks.size()); ++i) {
        const QuorlinTask& t = m_tasks[i];
        if (!t.isOpen()) continue;
        keys.push_back(openKey(i));
        // Two open tasks with one id cannot be told apart by the id lookups in moveInOpenList(),
        // so such a list is marked as one it must refuse.
        if (listed.contains(t.id)) open.movable = false;
        listed.insert(t.id, i);
        if (t.blockedByTaskId) open.waiting[*t.blockedByTaskId].append(i);
    }
    std::sort(keys.begin(), keys.end(), comesBefore);
    open.tasks.reserve(qsizetype(keys.size()));
    open.turns.reserve(keys.size());
    std::vector<bool> visited(size_t(m_tasks.size()), false); // by the last index of an id: a repeated id is listed once
    std::vector<int> chain;
    // Say A is due Monday and waits on B, due Friday. A's key comes first, the walk collects A
    // then B, and the list receives B, A. On B's own turn it is already visited, so nothing is
    // added.
    for (const OpenKey& key : keys) {
        // Walk up the blocker chain, then list it from the top down, so blockers come first.
        chain.clear();
        int cursor = key.index;
        while (cursor >= 0) {
            const int last = listed.value(m_tasks[cursor].id);
            // Stops at a blocker listed on an earlier turn, and also ends a loop of tasks that
            // block each other.
            if (visited[size_t(last)]) break;
            visited[size_t(last)] = true;
            chain.push_back(cursor);
            const auto& blocker = m_tasks[cursor].blockedByTaskId;
            cursor = blocker ? listed.value(*blocker, -1) : -1;
        }
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            open.tasks.append(m_tasks[*it]);
            // The key stored is that of the turn that listed the task, not the task's own. In the
            // example above B is filed under A's key, which keeps turns sorted although B is due
            // later.
            open.turns.push_back(key);
            open.turnOf.insert(m_tasks[*it].id, key);
        }
    }
    m_open = std::move(open);
}

// Returns -1 for an id that is not listed. Needs m_open to be set, with tasks and turns running
// parallel.
qsizetype TaskStore::openListPosition(const QUuid& id) const {
    const auto turn = m_open->turnOf.constFind(id);
    if (turn == m_open->turnOf.cend()) return -1;
    // The tasks listed on one turn stand together.
    const auto& turns = m_open->turns;
    // The lower bound is the first task of the turn; the scan then covers that turn's tasks only
    // and ends where another index begins.
    for (qsizetype at = std::lower_bound(turns.begin(), turns.end(), *turn, comesBefore) - turns.begin();
         at < qsizetype(turns.size()) && turns[size_t(at)].index == turn->index; ++at)
        if (m_open->tasks[at].id == id) return at;
    return -1;
}

// Gives -1 alike for no blocker, an unknown id and a blocker that is no longer open, since none of
// them holds the task back.
int TaskStore::openBlocker(int index) const {
    const auto& id = m_tasks[index].blockedByTaskId;
    const int blocker = id ? indexOf(*id) : -1;
    return blocker >= 0 && m_tasks[blocker].isOpen() ? blocker : -1;
}

// Tasks tied by blockers are listed together: a chain's tasks on the turns of its own members only. So a change
// lists anew only the tasks tied (before or after it) to a changed task; each goes back at its turn's place.
bool TaskStore::moveInOpenList(const QList<TaskChange>& changes) {
    // Refuses when there is no list, when ids repeat, or when openTasks() has not handed the list
    // out since the last move. Clearing the read flag below is what makes a second move in a row,
    // with no reader in between, return false.
    if (!m_open || !m_open->movable || !m_open->read) return false;
    OpenList& open = *m_open;
    open.read = false;
    QList<int> changed;
    for (const TaskChange& change : changes) {
        const int index = indexOf(change.taskId);
        if (index < 0) return false;
        // A task named by several changes is handled once; otherwise it would be entered twice
        // among those waiting on its blocker.
        if (!changed.contains(index)) changed.append(index);
    }
    // Where the changed tasks are listed, as they were.
    QList<qsizetype> listedAt;
    // These places are taken before anything is altered. The copies in open.tasks still hold the
    // former blocker, while m_tasks already holds the new state.
    for (const int index : std::as_const(changed)) listedAt.append(openListPosition(m_tasks[index].id));
    const QList<QuorlinTask>& listed = open.tasks;

    QList<int> seeds; // open tasks whose ties may have changed
    for (qsizetype c = 0; c < changed.size(); ++c) {
        const int index = changed[c];
        const QuorlinTask& now = m_tasks[index];
        // Being listed means the task was open before, so it was entered in waiting under its
        // former blocker. That entry goes first and is added again below if still due, so an
        // unchanged blocker ends up with one entry, not two.
        if (listedAt[c] >= 0)
            if (const auto& before = listed[listedAt[c]].blockedByTaskId) {
                open.waiting[*before].removeOne(index);
                if (const int blocker = indexOf(*before); blocker >= 0 && m_tasks[blocker].isOpen()) seeds.append(blocker);
            }
        if (now.isOpen()) {
            seeds.append(index);
            if (now.blockedByTaskId) open.waiting[*now.blockedByTaskId].append(index);
        }
        // Tasks waiting on this one are taken in even if it has just closed: they lose their tie
        // to it and may belong at a different place.
        seeds.append(open.waiting.value(now.id));
    }
    // Everything tied to them now.
    QSet<int> tied;
    // Spreads in both directions, up to the open blocker and down to the waiting tasks, until
    // nothing new turns up. The check against tied ends it on loops.
    while (!seeds.isEmpty()) {
        const int index = seeds.takeLast();
        if (tied.contains(index)) continue;
        tied.insert(index);
        if (const int blocker = openBlocker(index); blocker >= 0) seeds.append(blocker);
        seeds.append(open.waiting.value(m_tasks[index].id));
    }

    // Out: the changed tasks and the tied ones, from the back so the places ahead stay.
    QSet<int> leaving = tied;
    // A changed task that has just closed need not be tied to anything, so it is added here for
    // its old entry to leave.
    for (const int index : std::as_const(changed)) leaving.insert(index);
    QList<qsizetype> out;
    // All places are looked up before the first removal, because openListPosition() needs turnOf
    // and turns intact and in step with tasks.
    for (const int index : std::as_const(leaving))
        if (const qsizetype at = openListPosition(m_tasks[index].id); at >= 0) out.append(at);
    std::sort(out.begin(), out.end());
    for (auto it = out.crbegin(); it != out.crend(); ++it) {
        // The id must be read before the removal: listed refers to open.tasks itself, so
        // afterwards the same place holds another task or none.
        open.turnOf.remove(listed[*it].id);
        open.tasks.remove(*it);
        open.turns.erase(open.turns.begin() + *it);
    }
    // In: the tied tasks listed as a whole list would list them.
    std::vector<OpenKey> keys;
    // Keys are computed again from the current tasks, as a change may have altered a due date or
    // priority.
    for (const int index : std::as_const(tied)) keys.push_back(openKey(index));
    std::sort(keys.begin(), keys.end(), comesBefore);
    QSet<int> visited;
    std::vector<int> chain;
    for (const OpenKey& key : keys) {
        chain.clear();
        // Marking by index is enough here, unlike in buildOpenList(), because lists with repeated
        // ids were refused at the top.
        for (int cursor = key.index; cursor >= 0 && !visited.contains(cursor); cursor = openBlocker(cursor)) {
            visited.insert(cursor);
            chain.push_back(cursor);
        }
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            // The upper bound places each task behind those already filed under the same key.
            // Inserting B and then A on A's turn therefore gives B, A, with the blocker still
            // first.
            const qsizetype at = std::upper_bound(open.turns.begin(), open.turns.end(), key, comesBefore) - open.turns.begin();
            open.tasks.insert(at, m_tasks[*it]);
            open.turns.insert(open.turns.begin() + at, key);
            open.turnOf.insert(m_tasks[*it].id, key);
        }
    }
    return true;
}

// Builds the list on first use and then hands out the kept one. Setting read is what allows
// moveInOpenList() to update this list instead of refusing.
QList<QuorlinTask> TaskStore::openTasks() const {
    if (!m_open) buildOpenList();
    m_open->read = true;
    return m_open->tasks;
}

QList<QuorlinTask> TaskStore::completedTasks() const {
    QList<QuorlinTask> completed;
    for (const QuorlinTask& t : m_tasks)
        if (t.isCompleted()) completed.append(t);
    // Newest completion first; tasks completed at the same moment keep their order in m_tasks. The
    // comparison dereferences completedAt, so it relies on isCompleted() accepting only tasks that
    // have one.
    std::stable_sort(completed.begin(), completed.end(),
                     [](const QuorlinTask& a, const QuorlinTask& b) { return *a.completedAt > *b.completedAt; });
    return completed;
}

// A negative count means not counted yet. The flags, one for each index in m_tasks, are filled in
// the same pass, so count and flags agree.
qsizetype TaskStore::completedCount() const {
    if (m_completedCount < 0) {
        m_completedFlags.assign(size_t(m_tasks.size()), false);
        m_completedCount = 0;
        for (qsizetype i = 0; i < m_tasks.size(); ++i)
            if (m_tasks[i].isCompleted()) {
                m_completedFlags[size_t(i)] = true;
                ++m_completedCount;
            }
    }
    return m_completedCount;
}

std::optional<QuorlinTask> TaskStore::blockingTask(const QuorlinTask& task) const {
    if (!task.blockedByTaskId) return std::nullopt;
    auto blocker = this->task(*task.blockedByTaskId);
    if (!blocker || blocker->completedAt || blocker->deletedAt) return std::nullopt;
    return blocker;
}

// Has to run before facts(): it sizes m_facts to the task list, so that each index is valid, and
// forgets the entries of changed tasks. Another time zone discards everything, because the kept
// start moments are day boundaries in the old zone.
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
        // Negating the smallest qint64 would overflow, so that lead is left out. Start then stays
        // empty and the due day itself is used, as it is when addingDays() yields no date.
        if (lead != std::numeric_limits<qint64>::min()) start = calendar.addingDays(dueDay, -lead);
        kept.startMs = start.value_or(dueDay).toMSecsSinceEpoch();
    }
    // Kept even if the blocker is closed; chainHead() checks whether it is open at the time of the
    // walk.
    if (task.blockedByTaskId) kept.blocker = indexOf(*task.blockedByTaskId);
    return kept;
}

// An open task qualifies from the start of its due day minus the lead, and always if undated. A
// normal priority task due Friday at 15:00 with no lead of its own qualifies from the start of
// Wednesday.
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
    // Reads the kept facts, so useCalendar() must have run for this calendar, as tasksForToday()
    // and actionableTasks() see to first.
    return now.toMSecsSinceEpoch() >= facts(index, calendar).startMs;
}

// Each walk has its own generation number, so one mark vector serves all walks without being
// cleared. If A and B block each other, a walk from A passes B, meets A again and returns A.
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

// Counts distinct chain heads: two qualifying tasks that both wait on C add one. The head need not
// qualify itself, since it is what must be done first.
qsizetype TaskStore::actionableCount(const QDateTime& now, const TaskCalendar& calendar) const {
    // A walk over the small per-task facts only: the tasks themselves are read again only when they changed.
    useCalendar(calendar);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Zero stands for never walked, which holds because the first generation used is 1.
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

// Takes in each qualifying task with its whole chain of open blockers, even blockers that would
// not qualify alone. The walk stops at an id already included, since the chain above it was added
// then.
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

// Follows the same chains as tasksForToday() but keeps only the head of each, the task that
// nothing open holds back.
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
            // The map holds open tasks only, so a blocker missing from it is closed or unknown and
            // no longer counts.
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

// Undated tasks never appear here, and the result is empty if the calendar cannot give a next day.
QList<QuorlinTask> TaskStore::tasksForTomorrow(const QDateTime& now, const TaskCalendar& calendar) const {
    const auto tomorrow = calendar.addingDays(calendar.startOfDay(now), 1);
    if (!tomorrow) return {};
    QList<QuorlinTask> out;
    for (const QuorlinTask& t : openTasks())
        if (t.dueAt && calendar.isSameDay(*t.dueAt, *tomorrow)) out.append(t);
    return out;
}

// With a time of day, a task is overdue once that moment has passed; without one, only when its
// whole day is over. Due 10 May without a time, it is not overdue at 23:00 that day but is from
// the start of 11 May. An unset dueHasTime counts as no time.
bool TaskStore::isOverdue(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const {
    if (task.completedAt || task.deletedAt || !task.dueAt) return false;
    if (task.dueHasTime.value_or(false)) return *task.dueAt < now;
    return calendar.startOfDay(*task.dueAt) < calendar.startOfDay(now);
}
