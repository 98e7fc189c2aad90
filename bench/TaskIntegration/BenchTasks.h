#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "TaskIntegration/TaskStore.h"

#include <QJsonArray>

// Writes a "tasks.json" of `count` open tasks with varied due dates and priorities into `folder`.
inline void writeBenchTasks(const QString& folder, int count) {
    QJsonArray array;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QUuid previous;
    for (int i = 0; i < count; ++i) {
        QuorlinTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task number %1 with a title of ordinary length").arg(i);
        if (i % 3 != 0) t.dueAt = start.addSecs(3600 * (i % 200));
        t.dueHasTime = i % 2 == 0;
        if (i % 4 != 0) t.priority = TaskPriority(i % 3);
        if (i % 10 == 5) t.notes = QStringLiteral("Some notes with a link https://example.com/%1").arg(i);
        if (i % 7 == 3 && !previous.isNull()) t.blockedByTaskId = previous;
        t.createdAt = start.addSecs(-i);
        t.updatedAt = t.createdAt;
        t.revision = quint64(i + 1);
        previous = t.id;
        array.append(t.toJson());
    }
    Json::writeFileAtomically(folder + QLatin1Char('/') + TaskStore::fileName, Json::prettyPrinted(array));
}
