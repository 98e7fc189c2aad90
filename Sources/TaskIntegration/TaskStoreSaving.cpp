// The task store's writes of "tasks.json": one at a time on the writer thread, each taking every change made so far,
// and what becomes of the changes when one fails.
#include "TaskIntegration/TaskStore.h"

#include "TaskIntegration/TaskLogging.h"

#include <QCoreApplication>

QString TaskSaveFailure::description() const { return QStringLiteral("Tasks could not be saved: %1").arg(reason); }

void TaskStore::waitForSaves() {
    const auto waitForWrite = [this] {
        while (m_writing) {
            m_writer.waitForDone();
            QCoreApplication::sendPostedEvents(this); // the outcome the writer posted; it may start the next write
        }
    };
    waitForWrite();
    if (!hasPendingSaves()) return;
    startWrite(); // what a failed write left in memory
    waitForWrite();
}

void TaskStore::whenSaved(std::function<void()> done) {
    if (!hasPendingSaves()) {
        done();
        return;
    }
    m_saveWaiters.append({m_changeCount, std::move(done)});
}

void TaskStore::storeOrUndo(const std::function<void()>& change,
                            std::function<void(const std::optional<TaskSaveFailure>&)> done) {
    const quint64 before = m_changeCount;
    m_answeringFrom = before;
    change();
    m_answeringFrom.reset();
    if (m_changeCount == before) done(std::nullopt);
    else m_unstored.last().done = std::move(done); // no write that took its changes has ended yet
}

bool TaskStore::holds(const TaskChange& change) const {
    const int index = indexOf(change.taskId);
    return index >= 0 && m_tasks[index].revision >= change.revision;
}

void TaskStore::persist(const QList<TaskChange>& changes, const QList<std::optional<QuorlinTask>>& before) {
    ++m_changeCount;
    // The changes of one storeOrUndo() call share one record; so do changes made in the app that no write has
    // taken yet.
    if (m_answeringFrom) {
        if (*m_answeringFrom + 1 == m_changeCount) {
            m_unstored.append(Unstored());
            m_unstored.last().answered = true;
        }
    } else if (m_unstored.isEmpty() || m_unstored.last().answered || m_unstored.last().sequence <= m_handedChanges) {
        m_unstored.append(Unstored());
    }
    Unstored& record = m_unstored.last();
    record.sequence = m_changeCount;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        record.tasks.insert(changes[i].taskId);
        if (record.answered && !record.before.contains(changes[i].taskId)) record.before.insert(changes[i].taskId, before.value(i));
    }
    if (!m_writing) startWrite();
}

void TaskStore::startWrite() {
    const quint64 changes = m_changeCount;
    m_handedChanges = changes;
    m_retryTimer.stop();
    m_writing = true;
    if (m_writeBlocked) {
        const Json::WriteError refused{m_filePath, QStringLiteral("%1 could not be read and is kept as it is").arg(fileName)};
        // Ended as a write would be, after the change that asked for it has been noted.
        QMetaObject::invokeMethod(this, [this, changes, refused] { writeEnded(changes, refused); }, Qt::QueuedConnection);
        return;
    }
    m_writer.start([this, snapshot = takeSnapshot(), path = m_filePath, changes, encoder = m_encoder] {
        const auto written = Json::writeFileAtomically(path, encoder->encode(snapshot));
        std::optional<Json::WriteError> error;
        if (!written) error = written.error();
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

void TaskStore::writeEnded(quint64 changes, const std::optional<Json::WriteError>& error) {
    m_writing = false;
    m_lastSaveError = error ? std::optional(error->description()) : std::nullopt;
    QList<std::function<void(const std::optional<TaskSaveFailure>&)>> stored;
    QList<std::function<void(const std::optional<TaskSaveFailure>&)>> undone;
    std::optional<TaskSaveFailure> failure;
    if (!error) {
        while (!m_unstored.isEmpty() && m_unstored.first().sequence <= changes) {
            if (m_unstored.first().done) stored.append(std::move(m_unstored.first().done));
            m_unstored.removeFirst();
        }
        m_failureTold = false;
        m_loggedFailure.reset();
    } else {
        failure = TaskSaveFailure{error->message, error->isNoSpace()};
        undone = undoFailed(changes);
        const bool keptInMemory = !m_unstored.isEmpty() && m_unstored.first().sequence <= changes;
        noteFailure(*error, keptInMemory);
        if (keptInMemory) m_retryTimer.start();
    }
    qsizetype ready = 0;
    while (ready < m_saveWaiters.size() && m_saveWaiters[ready].first <= changes) ++ready;
    const auto waiters = m_saveWaiters.mid(0, ready);
    m_saveWaiters.remove(0, ready);
    if (m_changeCount > changes) startWrite(); // changes made during the write
    for (const auto& done : stored) done(std::nullopt);
    for (const auto& done : undone) done(failure);
    for (const auto& waiter : waiters) waiter.second();
}

// Every failure is logged once (again when its reason changes); changes kept in memory only are told once, until a
// write succeeds again.
void TaskStore::noteFailure(const Json::WriteError& error, bool keptInMemory) {
    const QString description = error.description();
    if (m_loggedFailure != description) {
        m_loggedFailure = description;
        qCCritical(lcTaskStore, "Could not save tasks: %s", qUtf8Printable(description));
    }
    if (!keptInMemory || m_failureTold) return;
    m_failureTold = true;
    Q_EMIT saveFailed(description);
}

QList<std::function<void(const std::optional<TaskSaveFailure>&)>> TaskStore::undoFailed(quint64 changes) {
    // What stays in memory: the changes made in the app, and those the failed write did not take.
    QSet<QUuid> staying;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < m_unstored.size(); ++i) {
        if (m_unstored[i].answered && m_unstored[i].sequence <= changes) candidates.append(i);
        else staying.unite(m_unstored[i].tasks);
    }
    // An answered change that shares a task with one that stays stays with it.
    for (bool grew = true; grew;) {
        grew = false;
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const Unstored& change = m_unstored[candidates[c]];
            if (!change.tasks.intersects(staying)) continue;
            staying.unite(change.tasks);
            candidates.removeAt(c--);
            grew = true;
        }
    }
    if (candidates.isEmpty()) return {};

    // Each task undone goes back to what it was before the first of them, which is what the file holds.
    QHash<QUuid, std::optional<QuorlinTask>> restore;
    QList<std::function<void(const std::optional<TaskSaveFailure>&)>> done;
    for (const qsizetype i : std::as_const(candidates)) {
        for (auto it = m_unstored[i].before.cbegin(); it != m_unstored[i].before.cend(); ++it)
            if (!restore.contains(it.key())) restore.insert(it.key(), it.value());
        done.append(std::move(m_unstored[i].done));
    }
    for (qsizetype c = candidates.size() - 1; c >= 0; --c) m_unstored.removeAt(candidates[c]);

    QSet<QUuid> created;
    for (auto it = restore.cbegin(); it != restore.cend(); ++it) {
        if (!it.value()) created.insert(it.key());
        else if (const int index = indexOf(it.key()); index >= 0) m_tasks[index] = *it.value();
    }
    if (!created.isEmpty()) m_tasks.removeIf([&](const QuorlinTask& t) { return created.contains(t.id); });
    // Rare: everything derived from the list is built again, and the next write encodes every task.
    indexTasks();
    m_sourceIndexValid = false;
    listChanged();
    m_completedFlags.clear();
    m_completedCount = -1;
    m_facts.clear();
    m_staleFacts.clear();
    m_unwritten.clear();
    m_encoderPrimed = false;
    Q_EMIT tasksChanged();
    return done;
}
