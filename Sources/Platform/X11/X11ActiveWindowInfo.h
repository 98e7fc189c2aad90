#pragma once

#include "Platform/ActiveWindowInfo.h"
#include "Platform/X11/XcbConnection.h"

#include <QList>
#include <QMutex>
#include <QPointer>

#include <memory>

class QSocketNotifier;

// The focused window as the window manager announces it (EWMH): _NET_ACTIVE_WINDOW on the root window, with the
// window's _NET_WM_PID (else the process the X server knows for its client), _NET_WM_NAME and
// _NET_WM_WINDOW_TYPE. Queries may come from any thread; activation is observed on the main thread through a
// connection of its own, so no reply wait elsewhere hides its events.
class X11ActiveWindowInfo : public ActiveWindowInfo {
public:
    X11ActiveWindowInfo();
    ~X11ActiveWindowInfo() override;

    Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() override;
    Result<void, PlatformError> observeActivation(QObject* context, ActivationHandler handler) override;
    std::optional<QString> focusedWindowTitle(qint64 pid, int timeoutMs) override;
    Result<std::optional<ActiveWindow>, PlatformError> activeWindow() override;
    std::optional<qint64> windowProcess(quint64 windowId) override;
    Result<bool, PlatformError> activateWindow(quint64 windowId, int timeoutMs) override;
    bool ownsPrimarySelection(quint64 windowId) override;
    std::optional<quint64> clipboardOwnerWindow() override;

private:
    struct Observer {
        QPointer<QObject> context;
        ActivationHandler handler;
    };
    struct Atoms {
        xcb_atom_t activeWindow = 0, wmPid = 0, wmName = 0, utf8String = 0, windowType = 0, typeNormal = 0,
                   typeDialog = 0, clipboard = 0, clientList = 0, gtkApplicationId = 0;
    };

    bool connect();
    xcb_window_t activeWindowId();
    bool hasKeyboard(xcb_window_t window);
    std::optional<FrontmostApplication> applicationOf(xcb_window_t window);
    std::optional<qint64> windowPid(xcb_window_t window);
    bool isRegularWindow(xcb_window_t window);
    std::optional<QString> windowTitle(xcb_window_t window);
    XcbPtr<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 longs);
    void readEvents();

    QMutex m_mutex;          // guards connecting; xcb itself is thread-safe
    XcbConnection m_queries; // property reads from any thread; selects no events
    XcbConnection m_events;  // main thread: announcements of a new active window
    Atoms m_atoms;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Observer> m_observers;
};
