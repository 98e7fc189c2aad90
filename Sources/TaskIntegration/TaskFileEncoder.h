#pragma once

#include "TaskIntegration/TaskModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

// The bytes of "tasks.json" for a list: the pretty-printed JSON array, each task's text kept until its revision
// changes, so a write of a long list encodes only the tasks that changed. Used by one thread at a time.
class TaskFileEncoder {
public:
    QByteArray encode(const QList<QuorlinTask>& tasks);

private:
    struct Kept {
        quint64 revision = 0;
        QByteArray text; // the element as it stands inside the array, indented, without a separator
    };
    static QByteArray elementText(const QuorlinTask& task);

    QHash<QUuid, Kept> m_kept;
};
