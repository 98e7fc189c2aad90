#pragma once

#include "Platform/Result.h"
#include "Platform/WindowControl.h"
#include "Platform/X11/XcbConnection.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The window manager's announcements (EWMH) on one X connection: the active window, the client lists, a
// window's process, title, type, state and frame extents, panels' struts and the work area; and the requests a
// pager sends (source indication 2) to move, resize and un-maximise windows. Frames are in root coordinates.
class X11Ewmh {
public:
    struct Atoms {
        xcb_atom_t activeWindow = 0, clientList = 0, clientListStacking = 0, wmPid = 0, wmName = 0, utf8String = 0,
                   windowType = 0, typeNormal = 0, typeDialog = 0, typeDock = 0, typeDesktop = 0, frameExtents = 0,
                   moveResizeWindow = 0, wmState = 0, stateMaximizedVert = 0, stateMaximizedHorz = 0,
                   stateFullscreen = 0, strut = 0, strutPartial = 0, workArea = 0, currentDesktop = 0, supported = 0,
                   compositingOwner = 0, supportingWmCheck = 0;
    };
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    // A panel's reserved band along one edge of the root window, in root coordinates.
    struct Strut {
        enum class Side { left, right, top, bottom } side;
        QRect band;
    };

    bool open();
    QString connectionFailure() const { return m_connection.failure(); }
    xcb_connection_t* connection() const { return m_connection.get(); }
    xcb_window_t root() const { return m_connection.root(); }
    const Atoms& atoms() const { return m_atoms; }

    xcb_window_t activeWindow();
    // Managed windows; the stacking order runs bottom to top.
    QList<xcb_window_t> clientList(bool stacking);
    // _NET_WM_PID, else the process the X server knows for the window's client.
    Result<qint32, WindowStatus> pid(xcb_window_t window);
    Result<QString, WindowStatus> title(xcb_window_t window);
    // A normal or dialog window (a window without a type counts as normal).
    bool isRegular(xcb_window_t window);
    bool isDockOrDesktop(xcb_window_t window);
    // The window with its frame (title bar and borders), in root coordinates.
    Result<QRect, WindowStatus> outerFrame(xcb_window_t window);
    Extents frameExtents(xcb_window_t window);
    QList<Strut> struts();
    std::optional<QRect> workArea();
    QSize rootSize();
    bool compositingActive();
    bool supports(xcb_atom_t atom);
    // The name the window manager announces on its check window ("IceWM 3.3.1 (Linux/x86_64)"); none without one.
    std::optional<QString> windowManagerName();

    // Asks the window manager to put the frame's top-left corner at `frameOrigin` (north-west gravity) and/or to
    // give the client `clientSize`; a maximised or fullscreen window leaves that state first.
    void moveResize(xcb_window_t window, std::optional<QPoint> frameOrigin, std::optional<QSize> clientSize);

    // A property as 32-bit values; none when missing, an error status when the window is gone.
    Result<QList<quint32>, WindowStatus> cardinals(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                                   quint32 count);

private:
    xcb_atom_t intern(const char* name);
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<quint32, 5>& data);
    void leaveMaximizedState(xcb_window_t window);

    XcbConnection m_connection;
    Atoms m_atoms;
    int m_screenNumber = 0;
};
