#pragma once

#include <QObject>

#include <functional>

// Starts a module's refresh and runs `then` in `context` when it has ended. A module that is already refreshing
// returns at once, so `then` runs at once too and reads the counts of that moment. A context that goes away
// first is never called; the refresh still runs to its end.
template <class Module>
void awaitRefresh(Module& module, void (Module::*refresh)(), QObject* context, std::function<void()> then) {
    if (module.isFetching()) {
        (module.*refresh)();
        then();
        return;
    }
    QObject::connect(&module, &Module::refreshFinished, context, std::move(then), Qt::SingleShotConnection);
    (module.*refresh)();
}
