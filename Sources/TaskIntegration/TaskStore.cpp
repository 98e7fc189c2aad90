/*
 * Holds the task list in memory, loads it from one file at construction, and applies creates,
 * updates and deletions to it. A mutation checks its input, changes m_tasks under a raised
 * m_currentRevision, and then hands commit the changes together with the earlier states. commit
 * brings the derived data up to date, calls persist and only then tells listeners. Deleted tasks
 * stay in the list as tombstones, so the positions kept in the indexes hold.
 */
#include "TaskIntegration/TaskStore.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/RegularFile.h"
#include "TaskIntegration/TaskLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

QString description(TaskStoreError error) {
    switch (error) {
    case TaskStoreError::emptyTitle: return QStringLiteral("Task title cannot be empty.");
    case TaskStoreError::notFound: return QStringLiteral("Task not found.");
    case TaskStoreError::invalidBlocker: return QStringLiteral("Blocking task not found.");
    case TaskStoreError::dependencyCycle: return QStringLiteral("Tasks cannot block each other in a cycle.");
    case TaskStoreError::taskBlocked: return QStringLiteral("Complete the blocking task first.");
    case TaskStoreError::revisionConflict: return QStringLiteral("Task changed since it was read.");
    }
    return {};
}

QString TaskStore::defaultDirectory() { return AppPaths::applicationFolder(); }

// An empty directory selects the default one. load runs last because it needs the file path and,
// for naming a file it sets aside, the clock.
TaskStore::TaskStore(const QString& directory, TaskClock clock, TaskCalendar calendar, QObject* parent)
    : QObject(parent),
      m_filePath(QDir(directory.isEmpty() ? defaultDirectory() : directory).filePath(fileName)),
      m_clock(std::move(clock)),
      m_calendar(std::move(calendar)) {
    // With a single thread, writes run one after another and cannot overtake each other; without
    // expiry the thread is kept between saves.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        // When the timer fires, a write may be running already or nothing may be left to save, so
        // both are tested again.
        if (!m_writing && hasPendingSaves()) startWrite();
    });
    load();
}

TaskStore::~TaskStore() { waitForSaves(); }

namespace {
// A task is a few hundred bytes, and a request that makes one at most 1 MB: a list of 100,000 tasks with notes
// stays well inside this, and a larger file is not one the store wrote.
constexpr qint64 maxTaskFileBytes = 128 * 1024 * 1024;
} // namespace

// A missing file leaves the list empty and sets no failure. Read and decode problems share the
// path below, which leaves a message in m_loadFailure.
void TaskStore::load() {
    const auto bytes = RegularFile::read(m_filePath, maxTaskFileBytes);
    if (!bytes && bytes.error().kind == RegularFile::Failure::missing) return;
    QString problem;
    if (!bytes) {
        problem = bytes.error().about(fileName);
    } else {
        auto decoded = decodeTaskList(*bytes);
        if (decoded) {
            m_tasks = std::move(*decoded);
            // New revisions must lie above the loaded ones: with 3, 9 and 5 in the file, the next
            // change gets 10.
            for (const QuorlinTask& t : std::as_const(m_tasks)) m_currentRevision = std::max(m_currentRevision, t.revision);
            indexTasks();
            return;
        }
        problem = decoded.error().description();
    }
    qCCritical(lcTaskStore, "Could not load tasks: %s", qUtf8Printable(problem));

    // Keep the unreadable list: it is moved aside, never written over.
    if (const auto aside = RegularFile::setAside(m_filePath, m_clock().toSecsSinceEpoch())) {
        m_loadFailure = QStringLiteral("The task list could not be read (%1); it was kept as %2.")
                            .arg(problem, QFileInfo(*aside).fileName());
    } else {
        // The unreadable file still sits at the store's own path here, where a save would replace
        // it.
        m_writeBlocked = true;
        m_loadFailure = QStringLiteral("The task list could not be read (%1) and could not be moved aside; "
                                       "changes will not be saved.").arg(problem);
    }
    qCCritical(lcTaskStore, "%s", qUtf8Printable(*m_loadFailure));
}

void TaskStore::listChanged() {
    m_open.reset();
}

void TaskStore::indexTasks() {
    m_indexById.clear();
    // Walking backwards lets the first of equal ids overwrite the later ones: for A, B, A the
    // entry for A ends as 0.
    for (qsizetype i = m_tasks.size() - 1; i >= 0; --i) m_indexById.insert(m_tasks[i].id, int(i)); // first wins
    m_order.clear();
    m_order.reserve(m_tasks.size());
    // m_order mirrors m_tasks position by position; commit relies on this when it replaces an
    // entry by index.
    for (const QuorlinTask& t : std::as_const(m_tasks)) m_order.append({t.id, t.revision});
}

// m_tasks and m_indexById must already hold the new state, because tasks are looked up by id here.
// Entries of changes and before belong together by position, with none for a task that did not
// exist.
void TaskStore::commit(const QList<TaskChange>& changes, const QList<std::optional<QuorlinTask>>& before) {
    if (!moveInOpenList(changes)) listChanged();
    for (const TaskChange& change : changes) {
        const int index = indexOf(change.taskId);
        // A negative count means there is no count to adjust. Comparing with the stored flag moves
        // it only on a real switch, so renaming a completed task leaves it alone.
        if (m_completedCount >= 0) { // the count follows each change
            if (size_t(index) >= m_completedFlags.size()) m_completedFlags.resize(size_t(index) + 1, false);
            if (const bool completed = m_tasks[index].isCompleted(); m_completedFlags[size_t(index)] != completed) {
                m_completedFlags[size_t(index)] = completed;
                m_completedCount += completed ? 1 : -1;
            }
        }
        m_unwritten.insert(index);
        m_staleFacts.insert(index);
        const TaskFileEncoder::Entry entry{change.taskId, m_tasks[index].revision};
        if (index < m_order.size()) m_order[index] = entry;
        else m_order.append(entry); // a new task is the last one
    }
    // Called before the listeners run, so if one of them changes the store again, its change
    // reaches persist after this one.
    persist(changes, before);
    Q_EMIT tasksChanged();
    const auto callback = onChange; // a callback may replace the slot
    if (callback)
        for (const TaskChange& change : changes) callback(change);
}

int TaskStore::indexOf(const QUuid& id) const { return m_indexById.value(id, -1); }

// The separator keeps pairs such as "ab", "c" and "a", "bc" apart. Changes only mark the index
// invalid and the next lookup rebuilds it, so a run of changes without lookups costs no rebuild.
// Deleted tasks are indexed too.
int TaskStore::indexOfSource(const QString& source, const QString& externalId) const {
    const QChar separator(0x1f);
    if (!m_sourceIndexValid) {
        m_indexBySource.clear();
        for (qsizetype i = 0; i < m_tasks.size(); ++i) {
            const QuorlinTask& t = m_tasks[i];
            if (t.source && t.externalId) m_indexBySource.insert(*t.source + separator + *t.externalId, int(i));
        }
        for (qsizetype i = m_tasks.size() - 1; i >= 0; --i) { // the first of equal keys wins, as a scan would
            const QuorlinTask& t = m_tasks[i];
            if (t.source && t.externalId) m_indexBySource.insert(*t.source + separator + *t.externalId, int(i));
        }
        m_sourceIndexValid = true;
    }
    return m_indexBySource.value(source + separator + externalId, -1);
}

std::optional<QuorlinTask> TaskStore::task(const QUuid& id) const {
    const int i = indexOf(id);
    if (i < 0) return std::nullopt;
    return m_tasks[i];
}

// With source and externalId both given, a repeated create updates the known task instead of
// adding a second one. Otherwise a task is appended, due at noon of the current day when the input
// has no date.
Result<QuorlinTask, TaskStoreError> TaskStore::create(const TaskInput& input) {
    const QString title = input.title.trimmed();
    if (title.isEmpty()) return failure(TaskStoreError::emptyTitle);

    if (input.source && !input.source->isEmpty() && input.externalId && !input.externalId->isEmpty()) {
        const int found = indexOfSource(*input.source, *input.externalId);
        // The fields are compared as well, because a separator character inside one of the texts
        // could give two different pairs the same key.
        if (found >= 0 && m_tasks[found].source == input.source && m_tasks[found].externalId == input.externalId) {
            const QUuid existing = m_tasks[found].id; // a copy: the update may move the list
            TaskPatch patch;
            patch.title = title;
            patch.notes = input.notes;
            patch.dueAt = input.dueAt;
            patch.dueHasTime = input.dueHasTime;
            patch.priority = input.priority;
            patch.estimatedMinutes = input.estimatedMinutes;
            patch.remindDaysBefore = input.remindDaysBefore;
            patch.source = input.source;
            patch.externalId = input.externalId;
            patch.blockedByTaskId = input.blockedByTaskId;
            // Brings back a deleted task. The patch says nothing of completion, so a completed
            // task stays completed, and input fields left unset keep the task's present values.
            patch.deleted = false;
            return update(existing, patch);
        }
    }

    const QDateTime now = m_clock();
    std::optional<QDateTime> dueAt = input.dueAt;
    if (!dueAt) dueAt = m_calendar.settingTime(now, 12, 0, 0);
    // The flag counts only with a date from the caller; the noon filled in above stands for the
    // day, not for a time.
    const bool dueHasTime = input.dueAt.has_value() && input.dueHasTime.value_or(false);

    if (input.blockedByTaskId)
        if (auto valid = validateBlocker(*input.blockedByTaskId); !valid) return failure(valid.error());

    // Raised after the checks, so a refused request uses up no revision.
    ++m_currentRevision;
    QuorlinTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.notes = input.notes;
    task.dueAt = dueAt;
    task.dueHasTime = dueHasTime;
    task.priority = input.priority;
    task.estimatedMinutes = input.estimatedMinutes;
    task.remindDaysBefore = input.remindDaysBefore;
    task.source = input.source;
    task.externalId = input.externalId;
    task.blockedByTaskId = input.blockedByTaskId;
    task.createdAt = now;
    task.updatedAt = now;
    task.revision = m_currentRevision;
    m_tasks.append(task);
    m_indexById.insert(task.id, int(m_tasks.size() - 1));
    if (task.source && task.externalId) m_sourceIndexValid = false;

    commit({{task.id, task.revision, TaskChangeAction::created}}, {std::nullopt});
    return task;
}

// The checks come before the first write, so a failed update leaves the list and the revision
// counter as they were.
Result<QuorlinTask, TaskStoreError> TaskStore::update(const QUuid& id, const TaskPatch& patch) {
    const int index = indexOf(id);
    if (index < 0) return failure(TaskStoreError::notFound);
    const QuorlinTask before = m_tasks[index];
    // A patch that expects revision 7 fails once the task is at 8. Without an expected revision
    // the patch applies to whatever state is there.
    if (patch.expectedRevision && *patch.expectedRevision != before.revision) return failure(TaskStoreError::revisionConflict);

    std::optional<QString> title;
    if (patch.title) {
        title = patch.title->trimmed();
        if (title->isEmpty()) return failure(TaskStoreError::emptyTitle);
    }
    if (patch.blockedByTaskId)
        if (auto valid = validateDependency(before.id, *patch.blockedByTaskId); !valid) return failure(valid.error());

    // Completion is judged by the blocker the task will have after this patch, so one patch may
    // clear the blocker and complete the task. A blocker that is completed, deleted or not in the
    // list does not hold it back.
    std::optional<QUuid> effectiveBlocker = before.blockedByTaskId;
    if (patch.clearBlockedByTaskId.value_or(false)) effectiveBlocker.reset();
    else if (patch.blockedByTaskId) effectiveBlocker = patch.blockedByTaskId;
    if (patch.completed.value_or(false) && effectiveBlocker) {
        const auto blocker = task(*effectiveBlocker);
        if (blocker && !blocker->completedAt && !blocker->deletedAt) return failure(TaskStoreError::taskBlocked);
    }

    const QDateTime now = m_clock();
    QuorlinTask t = before;
    if (title) t.title = *title;
    if (patch.notes) t.notes = patch.notes;
    if (patch.dueAt) t.dueAt = patch.dueAt;
    if (patch.dueHasTime) t.dueHasTime = patch.dueHasTime;
    // Clear flags are applied after the values, so the flag wins when a patch has both.
    if (patch.clearNotes.value_or(false)) t.notes.reset();
    if (patch.clearDueAt.value_or(false)) {
        t.dueAt.reset();
        t.dueHasTime.reset();
    }
    if (patch.priority) t.priority = patch.priority;
    if (patch.estimatedMinutes) t.estimatedMinutes = patch.estimatedMinutes;
    if (patch.remindDaysBefore) t.remindDaysBefore = patch.remindDaysBefore;
    if (patch.clearPriority.value_or(false)) t.priority.reset();
    if (patch.clearEstimatedMinutes.value_or(false)) t.estimatedMinutes.reset();
    if (patch.clearRemindDaysBefore.value_or(false)) t.remindDaysBefore.reset();
    if (patch.source) t.source = patch.source;
    if (patch.externalId) t.externalId = patch.externalId;
    if (patch.blockedByTaskId) t.blockedByTaskId = patch.blockedByTaskId;
    if (patch.clearBlockedByTaskId.value_or(false)) t.blockedByTaskId.reset();
    // Completing a completed task keeps its first completion time, and deletion below works the
    // same way. updatedAt and the revision move on even for an empty patch.
    if (patch.completed) {
        if (!*patch.completed) t.completedAt.reset();
        else if (!t.completedAt) t.completedAt = now;
    }
    if (patch.deleted) {
        if (!*patch.deleted) t.deletedAt.reset();
        else if (!t.deletedAt) t.deletedAt = now;
    }
    t.updatedAt = now;
    t.revision = ++m_currentRevision;
    if (t.source != before.source || t.externalId != before.externalId) m_sourceIndexValid = false;
    m_tasks[index] = t;

    // The action comes from comparing the states, not from the patch, so completing a task twice
    // is reported the second time as updated.
    QList<TaskChange> changes{{t.id, t.revision, changeAction(before, t)}};
    QList<std::optional<QuorlinTask>> images{before};
    if (patch.deleted.value_or(false))
        for (const QuorlinTask& detached : detachDependents(t.id, t.updatedAt, images))
            changes.append({detached.id, detached.revision, TaskChangeAction::updated});

    commit(changes, images);
    return m_tasks[index];
}

Result<void, TaskStoreError> TaskStore::deleteTask(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0) return failure(TaskStoreError::notFound);
    const QDateTime now = m_clock();
    // The earlier state must be copied before the reference below changes the task in place.
    QList<std::optional<QuorlinTask>> images{m_tasks[index]};
    QuorlinTask& t = m_tasks[index];
    t.deletedAt = now;
    t.updatedAt = now;
    t.revision = ++m_currentRevision;
    QList<TaskChange> changes{{t.id, t.revision, TaskChangeAction::deleted}};
    for (const QuorlinTask& detached : detachDependents(id, now, images))
        changes.append({detached.id, detached.revision, TaskChangeAction::updated});
    commit(changes, images);
    return {};
}

// Frees the tasks that wait for the deleted one. Each gets its own revision above that of the
// deletion, and its earlier state joins before in the order of the returned list, which keeps the
// caller's two lists in step.
QList<QuorlinTask> TaskStore::detachDependents(const QUuid& id, const QDateTime& date,
                                               QList<std::optional<QuorlinTask>>& before) {
    QList<QuorlinTask> detached;
    for (QuorlinTask& t : m_tasks) {
        if (t.blockedByTaskId != id) continue;
        before.append(t);
        t.blockedByTaskId.reset();
        t.updatedAt = date;
        t.revision = ++m_currentRevision;
        detached.append(t);
    }
    return detached;
}

// A completed task is accepted as a blocker; a missing or deleted one is not.
Result<void, TaskStoreError> TaskStore::validateBlocker(const QUuid& blockerId) const {
    const auto blocker = task(blockerId);
    if (!blocker || blocker->deletedAt) return failure(TaskStoreError::invalidBlocker);
    return {};
}

// Follows the chain from the proposed blocker and fails on meeting the task. If C waits for B and
// B for A, making A wait for C visits C, B and A and is refused; a task blocking itself fails at
// the first step.
Result<void, TaskStoreError> TaskStore::validateDependency(const QUuid& taskId, const QUuid& blockerId) const {
    if (auto valid = validateBlocker(blockerId); !valid) return valid;
    QSet<QUuid> visited;
    std::optional<QUuid> cursor = blockerId;
    while (cursor) {
        if (visited.contains(*cursor)) return {}; // a loop that does not pass through the task
        visited.insert(*cursor);
        if (*cursor == taskId) return failure(TaskStoreError::dependencyCycle);
        const int i = indexOf(*cursor);
        cursor = i < 0 ? std::nullopt : m_tasks[i].blockedByTaskId;
    }
    return {};
}

// The order ranks the actions: a patch that completes and deletes at once is reported as deleted.
TaskChangeAction TaskStore::changeAction(const QuorlinTask& before, const QuorlinTask& after) {
    if (before.deletedAt && !after.deletedAt) return TaskChangeAction::restored;
    if (!before.deletedAt && after.deletedAt) return TaskChangeAction::deleted;
    if (!before.completedAt && after.completedAt) return TaskChangeAction::completed;
    if (before.completedAt && !after.completedAt) return TaskChangeAction::reopened;
    return TaskChangeAction::updated;
}

// Lists a task once with its latest revision, however often it changed, as only present states are
// kept. With tasks at 4, 9 and 7, changes(4) gives 7 and then 9.
QList<TaskChange> TaskStore::changes(quint64 revision) const {
    QList<const QuorlinTask*> changed;
    for (const QuorlinTask& t : m_tasks)
        if (t.revision > revision) changed.append(&t);
    std::stable_sort(changed.begin(), changed.end(), [](auto a, auto b) { return a->revision < b->revision; });
    QList<TaskChange> out;
    out.reserve(changed.size());
    for (const QuorlinTask* t : changed) out.append({t->id, t->revision, TaskChangeAction::changed});
    return out;
}
