#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent>

#include <functional>

// Runs `work` on `pool` (the global pool when none) and hands its result to `done` on `context`'s thread, unless
// `context` is gone.
template <class T>
void runOnWorker(QObject* context, std::function<T()> work, std::function<void(T)> done, QThreadPool* pool = nullptr) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(work)));
}
