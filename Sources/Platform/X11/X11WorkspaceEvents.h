#pragma once

#include "Platform/ApplicationCatalogue.h"
#include "Platform/WorkspaceEvents.h"
#include "Platform/X11/X11Ewmh.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

class QSocketNotifier;

// Application events from the window manager's announcements on the root window: a change of _NET_ACTIVE_WINDOW
// to another process deactivates the one before and activates the new one; the first window of a process not
// seen before entering _NET_CLIENT_LIST is its launch. An application carries the desktop id and the executable
// that the lookups give for its window and process; a window whose process is unknown (pid 0) stands for the
// application its class names, when that has a desktop entry. Main thread.
class X11WorkspaceEvents : public WorkspaceEvents {
public:
    struct Lookups {
        std::function<std::optional<QString>(const ClientWindow&)> applicationId; // the window's desktop id
        std::function<std::optional<QString>(qint32 pid)> executablePath;
    };

    explicit X11WorkspaceEvents(Lookups lookups = {});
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
    static bool sameApplication(const RunningApplication& a, const RunningApplication& b);
    ClientWindow clientWindow(xcb_window_t window);
    template <class F> void notify(F call);

    Lookups m_lookups;
    xcb_atom_t m_gtkApplicationId = 0;
    X11Ewmh m_events;  // root property changes
    X11Ewmh m_queries; // property reads
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Observer> m_observers;
    QSet<xcb_window_t> m_knownWindows;
    QSet<qint32> m_knownPids;
    std::optional<RunningApplication> m_active;
};
