#include "TaskIntegration/TaskStore.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/RegularFile.h"
#include "TaskIntegration/TaskLogging.h"

#include <QCoreApplication>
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

TaskStore::TaskStore(const QString& directory, TaskClock clock, TaskCalendar calendar, QObject* parent)
    : QObject(parent),
      m_filePath(QDir(directory.isEmpty() ? defaultDirectory() : directory).filePath(fileName)),
      m_clock(std::move(clock)),
      m_calendar(std::move(calendar)) {
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    load();
}

TaskStore::~TaskStore() { waitForSaves(); }

void TaskStore::waitForSaves() {
    while (m_writing) {
        m_writer.waitForDone();
        QCoreApplication::sendPostedEvents(this); // the outcome the writer posted; it may start the next write
    }
}

void TaskStore::whenSaved(std::function<void()> done) {
    if (!hasPendingSaves()) {
        done();
        return;
    }
    m_saveWaiters.append({m_changeCount, std::move(done)});
}

namespace {
// A task is a few hundred bytes, and a request that makes one at most 1 MB: a list of 100,000 tasks with notes
// stays well inside this, and a larger file is not one the store wrote.
constexpr qint64 maxTaskFileBytes = 128 * 1024 * 1024;
} // namespace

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
            for (const QuorlinTask& t : std::as_const(m_tasks)) m_currentRevision = std::max(m_currentRevision, t.revision);
            for (qsizetype i = m_tasks.size() - 1; i >= 0; --i) m_indexById.insert(m_tasks[i].id, int(i)); // first wins
            m_order.reserve(m_tasks.size());
            for (const QuorlinTask& t : std::as_const(m_tasks)) m_order.append({t.id, t.revision});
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
        m_writeBlocked = true;
        m_loadFailure = QStringLiteral("The task list could not be read (%1) and could not be moved aside; "
                                       "changes will not be saved.").arg(problem);
    }
    qCCritical(lcTaskStore, "%s", qUtf8Printable(*m_loadFailure));
}

void TaskStore::persist() {
    ++m_changeCount;
    if (!m_writing) startWrite();
}

void TaskStore::startWrite() {
    const quint64 changes = m_changeCount;
    if (m_writeBlocked) {
        writeEnded(changes, QStringLiteral("%1 could not be read and is kept as it is").arg(m_filePath));
        return;
    }
    m_writing = true;
    m_writer.start([this, snapshot = takeSnapshot(), path = m_filePath, changes, encoder = m_encoder] {
        const auto written = Json::writeFileAtomically(path, encoder->encode(snapshot));
        std::optional<QString> error;
        if (!written) error = written.error().description();
        // The store waits for this thread before it goes, so it is alive here.
        QMetaObject::invokeMethod(this, [this, changes, error] { writeEnded(changes, error); }, Qt::QueuedConnection);
    });
}

TaskFileEncoder::Snapshot TaskStore::takeSnapshot() {
    // The order is small and kept up to date by each change; only the tasks the encoder has not seen at their
    // revision are copied, so the list itself is never shared with the writer and a change never copies it.
    TaskFileEncoder::Snapshot snapshot;
    snapshot.order = m_order;
    if (!m_encoderPrimed) {
        for (const QuorlinTask& task : std::as_const(m_tasks)) snapshot.changed.insert(task.id, task);
        m_encoderPrimed = true;
    } else {
        for (const int index : std::as_const(m_unwritten)) snapshot.changed.insert(m_tasks[index].id, m_tasks[index]);
    }
    m_unwritten.clear();
    return snapshot;
}

void TaskStore::writeEnded(quint64 changes, const std::optional<QString>& error) {
    m_writing = false;
    m_savedChanges = changes;
    saveEnded(error);
    qsizetype ready = 0;
    while (ready < m_saveWaiters.size() && m_saveWaiters[ready].first <= changes) ++ready;
    const auto waiters = m_saveWaiters.mid(0, ready);
    m_saveWaiters.remove(0, ready);
    if (m_changeCount > m_savedChanges) startWrite(); // changes made during the write
    for (const auto& waiter : waiters) waiter.second();
}

void TaskStore::saveEnded(const std::optional<QString>& error) {
    m_lastSaveError = error;
    if (!error) return;
    qCCritical(lcTaskStore, "Could not save tasks: %s", qUtf8Printable(*error));
    Q_EMIT saveFailed(*error);
}

void TaskStore::listChanged() {
    m_open.reset();
}

void TaskStore::commit(const QList<TaskChange>& changes) {
    if (!moveInOpenList(changes)) listChanged();
    for (const TaskChange& change : changes) {
        const int index = indexOf(change.taskId);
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
    persist();
    Q_EMIT tasksChanged();
    const auto callback = onChange; // a callback may replace the slot
    if (callback)
        for (const TaskChange& change : changes) callback(change);
}

int TaskStore::indexOf(const QUuid& id) const { return m_indexById.value(id, -1); }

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

Result<QuorlinTask, TaskStoreError> TaskStore::create(const TaskInput& input) {
    const QString title = input.title.trimmed();
    if (title.isEmpty()) return failure(TaskStoreError::emptyTitle);

    if (input.source && !input.source->isEmpty() && input.externalId && !input.externalId->isEmpty()) {
        const int found = indexOfSource(*input.source, *input.externalId);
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
            patch.deleted = false;
            return update(existing, patch);
        }
    }

    const QDateTime now = m_clock();
    std::optional<QDateTime> dueAt = input.dueAt;
    if (!dueAt) dueAt = m_calendar.settingTime(now, 12, 0, 0);
    const bool dueHasTime = input.dueAt.has_value() && input.dueHasTime.value_or(false);

    if (input.blockedByTaskId)
        if (auto valid = validateBlocker(*input.blockedByTaskId); !valid) return failure(valid.error());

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

    commit({{task.id, task.revision, TaskChangeAction::created}});
    return task;
}

Result<QuorlinTask, TaskStoreError> TaskStore::update(const QUuid& id, const TaskPatch& patch) {
    const int index = indexOf(id);
    if (index < 0) return failure(TaskStoreError::notFound);
    const QuorlinTask before = m_tasks[index];
    if (patch.expectedRevision && *patch.expectedRevision != before.revision) return failure(TaskStoreError::revisionConflict);

    std::optional<QString> title;
    if (patch.title) {
        title = patch.title->trimmed();
        if (title->isEmpty()) return failure(TaskStoreError::emptyTitle);
    }
    if (patch.blockedByTaskId)
        if (auto valid = validateDependency(before.id, *patch.blockedByTaskId); !valid) return failure(valid.error());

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

    QList<TaskChange> changes{{t.id, t.revision, changeAction(before, t)}};
    if (patch.deleted.value_or(false))
        for (const QuorlinTask& detached : detachDependents(t.id, t.updatedAt))
            changes.append({detached.id, detached.revision, TaskChangeAction::updated});

    commit(changes);
    return m_tasks[index];
}

Result<void, TaskStoreError> TaskStore::deleteTask(const QUuid& id) {
    const int index = indexOf(id);
    if (index < 0) return failure(TaskStoreError::notFound);
    const QDateTime now = m_clock();
    QuorlinTask& t = m_tasks[index];
    t.deletedAt = now;
    t.updatedAt = now;
    t.revision = ++m_currentRevision;
    QList<TaskChange> changes{{t.id, t.revision, TaskChangeAction::deleted}};
    for (const QuorlinTask& detached : detachDependents(id, now))
        changes.append({detached.id, detached.revision, TaskChangeAction::updated});
    commit(changes);
    return {};
}

QList<QuorlinTask> TaskStore::detachDependents(const QUuid& id, const QDateTime& date) {
    QList<QuorlinTask> detached;
    for (QuorlinTask& t : m_tasks) {
        if (t.blockedByTaskId != id) continue;
        t.blockedByTaskId.reset();
        t.updatedAt = date;
        t.revision = ++m_currentRevision;
        detached.append(t);
    }
    return detached;
}

Result<void, TaskStoreError> TaskStore::validateBlocker(const QUuid& blockerId) const {
    const auto blocker = task(blockerId);
    if (!blocker || blocker->deletedAt) return failure(TaskStoreError::invalidBlocker);
    return {};
}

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

TaskChangeAction TaskStore::changeAction(const QuorlinTask& before, const QuorlinTask& after) {
    if (before.deletedAt && !after.deletedAt) return TaskChangeAction::restored;
    if (!before.deletedAt && after.deletedAt) return TaskChangeAction::deleted;
    if (!before.completedAt && after.completedAt) return TaskChangeAction::completed;
    if (before.completedAt && !after.completedAt) return TaskChangeAction::reopened;
    return TaskChangeAction::updated;
}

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
