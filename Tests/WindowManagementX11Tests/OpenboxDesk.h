#pragma once

#include "Support/OpenboxSession.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

// A real desk under the test's own virtual display: openbox as the window manager, monitors laid out through
// RandR, and other applications' windows (quorlin-test-window). Frames are read back through xcb on a
// connection of its own: the client's root geometry widened by _NET_FRAME_EXTENTS.
class OpenboxDesk {
public:
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    OpenboxDesk();
    ~OpenboxDesk();

    // Starts openbox and waits until it manages windows; false when it does not get that far.
    bool startWindowManager();
    // Lays out monitors ("WxH+X+Y", the first is the primary) and waits until Qt has the same screens. The
    // monitors of an earlier layout are removed first.
    bool setMonitors(const QStringList& geometries);
    // Removes the monitors this desk laid out (they outlive the desk on the display); true when none is left.
    bool removeMonitors();

    // Starts a window program with the given arguments and waits for its window; 0 when it does not appear.
    xcb_window_t openWindow(const QStringList& arguments);
    qint64 pidOf(xcb_window_t window); // as the window names it (_NET_WM_PID)
    qint64 processOf(xcb_window_t window) const; // the program that opened it
    // A 25-pixel panel that reserves the top of the screen from x = 0 to `width`.
    xcb_window_t openTopPanel(int width);

    // Asks the window manager to activate a window, as a pager or a panel's window button does (with the time of
    // its click, where given), and waits until it is the active one.
    bool activate(xcb_window_t window, quint32 time = XCB_CURRENT_TIME, int timeoutMs = 3000);
    xcb_window_t activeWindow();

    // Where the window is, also while the window manager has not mapped it yet.
    QRect clientRect(xcb_window_t window);
    // Mapped, with every ancestor: the pointer and the keys can reach it.
    bool isViewable(xcb_window_t window);
    Extents extents(xcb_window_t window);
    QRect outerFrame(xcb_window_t window);
    // Waits until the outer frame is within `tolerance` of `expected` on every side.
    bool waitForFrame(xcb_window_t window, const QRectF& expected, double tolerance = 1, int timeoutMs = 10000);
    QList<xcb_atom_t> wmState(xcb_window_t window);
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection() const { return m_c; }

    // A property as 32-bit values (windows, atoms, cardinals); empty when missing.
    QList<quint32> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 count);
    xcb_window_t root() const { return m_root; }

private:
    void settle();

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    OpenboxSession m_openbox;
    QList<std::shared_ptr<QProcess>> m_windows;
    QHash<xcb_window_t, qint64> m_processes;
};
