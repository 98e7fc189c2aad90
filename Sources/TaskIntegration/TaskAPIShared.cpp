/*
 * Holds what all workers and the main thread share, each access under one mutex: the token, the
 * kept answers of one revision, the ceiling on queued bytes and the keys already reported. admit()
 * counts an answer's bytes or makes it wait; release() gives bytes back and resumes waiting
 * answers in order.
 */
#include "TaskIntegration/TaskAPIShared.h"

namespace {
// Answers up to this size never wait for the ceiling of queued bytes: with the connection cap they stay small.
constexpr qsizetype smallAnswer = 65536;
constexpr qsizetype maximumReports = 1024;
} // namespace

TaskAPIShared::TaskAPIShared(qsizetype maximumQueuedBytes, int maximumKeptAnswers)
    : m_maximumQueuedBytes(maximumQueuedBytes), m_maximumKept(maximumKeptAnswers) {}

void TaskAPIShared::setToken(std::optional<QByteArray> token) {
    QMutexLocker lock(&m_mutex);
    m_token = std::move(token);
}

std::optional<QByteArray> TaskAPIShared::token() const {
    QMutexLocker lock(&m_mutex);
    return m_token;
}

void TaskAPIShared::setRevision(quint64 revision) {
    // Locals are destroyed in reverse order, so `lock` opens before the old answers are freed and
    // no thread waits for that.
    QHash<QString, SharedAnswer> dropped; // let go of outside the lock
    QMutexLocker lock(&m_mutex);
    if (revision == m_revision) return;
    m_revision = revision;
    dropped.swap(m_kept);
}

// Drops the answers even when the revision is the one already held, where setRevision() would keep
// them.
void TaskAPIShared::listChanged(quint64 revision) {
    QHash<QString, SharedAnswer> dropped; // let go of outside the lock
    QMutexLocker lock(&m_mutex);
    m_revision = revision;
    dropped.swap(m_kept);
}

quint64 TaskAPIShared::revision() const {
    QMutexLocker lock(&m_mutex);
    return m_revision;
}

SharedAnswer TaskAPIShared::keptAnswer(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_kept.value(key);
}

void TaskAPIShared::keep(const QString& key, quint64 revision, const SharedAnswer& answer) {
    QMutexLocker lock(&m_mutex);
    // An answer made from an older list is ignored here.
    if (revision == m_revision && m_kept.size() < m_maximumKept) m_kept.insert(key, answer);
}

bool TaskAPIShared::admit(quint64 connection, const SharedAnswer& answer) {
    QMutexLocker lock(&m_mutex);
    // A large answer also waits behind those already waiting, so none is overtaken by another
    // large one. The ceiling is tested before adding: at 60 of 64 MiB, a 10 MiB answer still goes
    // and makes 70.
    if (answer->size() > smallAnswer && (!m_waiting.isEmpty() || m_queuedBytes >= m_maximumQueuedBytes)) {
        m_waiting.enqueue({connection, answer}); // shared: waiting costs no copy
        return false;
    }
    m_queuedBytes += answer->size();
    return true;
}

void TaskAPIShared::release(qsizetype bytes) {
    QList<WaitingAnswer> ready;
    {
        QMutexLocker lock(&m_mutex);
        m_queuedBytes -= bytes;
        while (!m_waiting.isEmpty() && m_queuedBytes < m_maximumQueuedBytes) {
            ready.append(m_waiting.dequeue());
            m_queuedBytes += ready.last().answer->size();
        }
    }
    // Called without the lock, as QMutex is not recursive and resume may lead back into this
    // object.
    for (const WaitingAnswer& next : ready) resume(next);
}

bool TaskAPIShared::firstReport(const QString& key) {
    QMutexLocker lock(&m_mutex);
    if (m_reported.contains(key) || m_reported.size() >= maximumReports) return false; // a flood of peers stays unlogged
    m_reported.insert(key);
    return true;
}
