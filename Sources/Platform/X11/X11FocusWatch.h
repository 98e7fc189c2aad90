#pragma once

#include "Platform/X11/XcbConnection.h"

#include <QRect>

#include <memory>
#include <optional>

class QSocketNotifier;

// The active window (_NET_ACTIVE_WINDOW), its frame and whether a compositing manager holds _NET_WM_CM_S0,
// followed from the X server's announcements on a connection of its own: root property changes, the active
// window's configure notices (the window manager sends one on every move), and the selection owner's changes
// (XFixes). A change sends its read at once and takes the answer when it arrives, so asking costs no round trip;
// asked while a change is still unanswered, it waits for that answer only. Main thread.
class X11FocusWatch {
public:
    X11FocusWatch();
    ~X11FocusWatch();

    // Connects and reads the first values (a round trip); false without an X server or XFixes.
    bool start();
    bool isRunning() const { return m_notifier != nullptr; }

    // 0 when no window is active.
    xcb_window_t activeWindow();
    // The active window's area in root coordinates; none when it is gone or none is active.
    std::optional<QRect> activeFrame();
    bool hasCompositor();

private:
    struct Pending;
    void readEvents();
    void settle(bool wait);
    void askActive();
    void askFrame();
    void follow(xcb_window_t window);

    XcbConnection m_connection;
    xcb_atom_t m_activeAtom = 0;
    xcb_atom_t m_compositorAtom = 0;
    quint8 m_xfixesEvent = 0;
    xcb_window_t m_active = 0;
    std::optional<QRect> m_frame;
    bool m_compositor = false;
    std::unique_ptr<Pending> m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
