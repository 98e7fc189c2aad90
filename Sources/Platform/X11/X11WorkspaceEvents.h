#pragma once

#include "Platform/WorkspaceEvents.h"
#include "Platform/X11/X11Ewmh.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

class QSocketNotifier;

// Application events from the window manager's announcements on the root window: a change of _NET_ACTIVE_WINDOW
// to another process deactivates the one before and activates the new one; the first window of a process not
// seen before entering _NET_CLIENT_LIST is its launch. Applications carry no desktop identifier. Main thread.
class X11WorkspaceEvents : public WorkspaceEvents {
public:
    X11WorkspaceEvents();
    ~X11WorkspaceEvents() override;

    Result<void, PlatformError> observe(QObject* context, Handlers handlers) override;
    void stopObserving(QObject* context) override;

private:
    struct Observer {
        QPointer<QObject> context;
        Handlers handlers;
    };

    void readEvents();
    void clientListChanged();
    void activeWindowChanged();
    std::optional<RunningApplication> applicationOf(xcb_window_t window);
    template <class F> void notify(F call);

    X11Ewmh m_events;  // root property changes
    X11Ewmh m_queries; // property reads
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Observer> m_observers;
    QSet<xcb_window_t> m_knownWindows;
    QSet<qint32> m_knownPids;
    std::optional<RunningApplication> m_active;
};
