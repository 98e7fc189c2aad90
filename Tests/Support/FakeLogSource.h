/*
 * Answers history requests with the test's function and passes pushed lines to one follower at a
 * time. The mutex covers the recorded requests and the answer function but not the receiver, so
 * follow(), push() and the handle's destruction belong on one thread.
 */
#pragma once

#include "Halden/Settings/Advanced/LogSource.h"

#include <QMutex>

#include <functional>

// A log source whose history and live lines the test decides; records the moments the history was asked from.
class FakeLogSource : public LogSource {
public:
    Result<QStringList, QString> history(const QDateTime& since) override {
        std::function<Result<QStringList, QString>(const QDateTime&)> answering;
        {
            QMutexLocker lock(&mutex);
            asked << since;
            // Copied so that a slow answer runs without the lock and historyRuns() can already
            // count the request.
            answering = answer;
        }
        return answering ? answering(since) : Result<QStringList, QString>(QStringList());
    }
    std::unique_ptr<QObject> follow(std::function<void(const QStringList&)> onLines) override {
        receiver = std::move(onLines);
        ++follows;
        auto handle = std::make_unique<QObject>();
        // Destroying the handle ends the following. The connection captures this, so the source
        // must outlive the handle.
        QObject::connect(handle.get(), &QObject::destroyed, [this] { receiver = {}; });
        return handle;
    }
    // Lines appended to the log now.
    void push(const QStringList& lines) {
        if (receiver) receiver(lines);
    }
    void setAnswer(std::function<Result<QStringList, QString>(const QDateTime&)> a) {
        QMutexLocker lock(&mutex);
        answer = std::move(a);
    }
    qsizetype historyRuns() {
        QMutexLocker lock(&mutex);
        return asked.size();
    }

    QMutex mutex;
    QList<QDateTime> asked;
    std::function<Result<QStringList, QString>(const QDateTime&)> answer;
    std::function<void(const QStringList&)> receiver;
    int follows = 0;
};
