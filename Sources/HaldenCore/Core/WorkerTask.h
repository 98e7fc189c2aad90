#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent>

#include <functional>

// Runs `work` on `pool` (the global pool when none) and hands its result to `done` on `context`'s thread, unless
// `context` is gone: once, on a later turn of its event loop, never within this call, however soon the work ends.
// (QFuture::then on work already done runs its continuation at once, inside the call, and Qt 6.4 may run it a
// second time from the worker.)
template <class T>
void runOnWorker(QObject* context, std::function<T()> work, std::function<void(T)> done, QThreadPool* pool = nullptr) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(work)));
}
