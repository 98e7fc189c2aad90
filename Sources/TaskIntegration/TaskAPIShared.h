#pragma once

#include "TaskIntegration/TaskAPIAnswer.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What the task API's threads share: the token, the list answers kept for the store's revision, the ceiling on
// queued answer bytes with the answers that wait for it, and which peers were logged.
// Any thread.
class TaskAPIShared {
public:
    struct WaitingAnswer {
        quint64 connection;
        SharedAnswer answer;
    };

    TaskAPIShared(qsizetype maximumQueuedBytes, int maximumKeptAnswers);

    // The UTF-8 token that requests must present; none refuses every guarded request.
    void setToken(std::optional<QByteArray> token);
    std::optional<QByteArray> token() const;

    // The store's revision; kept answers of older ones are dropped.
    void setRevision(quint64 revision);
    // The list changed (an undo keeps the revision): every kept answer is dropped.
    void listChanged(quint64 revision);
    quint64 revision() const;
    // A list answer kept for the current revision, or none.
    SharedAnswer keptAnswer(const QString& key) const;
    // Keeps the answer while the store stays at `revision`.
    void keep(const QString& key, quint64 revision, const SharedAnswer& answer);

    // Whether an answer of `size` bytes may be written now: small ones always, large ones while nothing waits and
    // the queued bytes are under the ceiling. Counts it when so; otherwise it waits (in order) for release().
    bool admit(quint64 connection, const SharedAnswer& answer);
    // Bytes that left (or were dropped); waiting answers that now fit are counted and handed to `resume`.
    void release(qsizetype bytes);
    std::function<void(const WaitingAnswer&)> resume; // set before the first admit()

    // True the first time `key` is reported (a peer and what it did), so each is logged once.
    bool firstReport(const QString& key);

private:
    mutable QMutex m_mutex;
    std::optional<QByteArray> m_token;
    quint64 m_revision = 0;
    QHash<QString, SharedAnswer> m_kept;
    qsizetype m_queuedBytes = 0;
    QQueue<WaitingAnswer> m_waiting;
    QSet<QString> m_reported;
    const qsizetype m_maximumQueuedBytes;
    const int m_maximumKept;
};
