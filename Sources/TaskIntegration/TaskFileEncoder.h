#pragma once

#include "TaskIntegration/TaskModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

// The bytes of "tasks.json": the pretty-printed JSON array, each task's text kept until its revision changes, so a
// write of a long list encodes only the tasks that changed. Used by one thread at a time.
class TaskFileEncoder {
public:
    struct Entry {
        QUuid id;
        quint64 revision = 0;
    };
    // What one write hands over: every task's id and revision in list order, and copies of the tasks whose text
    // the encoder has not seen at that revision (all of them the first time).
    struct Snapshot {
        QList<Entry> order;
        QHash<QUuid, QuorlinTask> changed;
    };

    QByteArray encode(const Snapshot& snapshot);

private:
    struct Kept {
        quint64 revision = 0;
        QByteArray text; // the element as it stands inside the array, indented, without a separator
    };
    static QByteArray elementText(const QuorlinTask& task);
    const QByteArray& textOf(const Entry& entry, const QuorlinTask* task);

    QHash<QUuid, Kept> m_kept;
};
