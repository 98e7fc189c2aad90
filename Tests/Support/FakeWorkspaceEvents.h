/*
 * Holds a list of observers and passes each event a test sends to the handlers whose context
 * object is still alive, in the order they were added.
 */
#pragma once

#include "Platform/WorkspaceEvents.h"

#include <QList>
#include <QPointer>

// Application events a test sends by hand to whoever observes.
class FakeWorkspaceEvents : public WorkspaceEvents {
public:
    Result<void, PlatformError> observe(QObject* context, Handlers handlers) override {
        m_observers.append({context, std::move(handlers)});
        return {};
    }
    void stopObserving(QObject* context) override {
        // Also sweeps out entries whose context has been destroyed; until then `observerCount`
        // includes them. A context that observed twice loses both entries.
        m_observers.removeIf([context](const Observer& o) { return o.context.isNull() || o.context == context; });
    }
    int observerCount() const { return int(m_observers.size()); }

    void launch(const RunningApplication& app) { send([&](const Handlers& h) { h.didLaunch(app); }); }
    void activate(const RunningApplication& app) { send([&](const Handlers& h) { h.didActivate(app); }); }
    void deactivate(const RunningApplication& app) { send([&](const Handlers& h) { h.didDeactivate(app); }); }

private:
    struct Observer {
        QPointer<QObject> context;
        Handlers handlers;
    };
    template <class F> void send(F call) {
        // A copy, so handlers may start or stop observing while the event is being sent.
        const QList<Observer> observers = m_observers;
        for (const Observer& o : observers)
            if (o.context) call(o.handlers);
    }
    QList<Observer> m_observers;
};
