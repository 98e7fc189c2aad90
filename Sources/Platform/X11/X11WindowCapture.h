#pragma once

#include "Platform/WindowCapture.h"
#include "Platform/X11/X11Ewmh.h"

// Window pictures on X11. The windows are the window manager's client list (_NET_CLIENT_LIST) that are mapped
// and not hidden, with _NET_WM_PID, the title and the outer frame; layer 0 is a window of type normal or of no
// type. A picture is the client window's contents read from the server (no pointer in it). X11 has no capture
// permission, so access is always granted. Main thread.
class X11WindowCapture : public WindowCapture {
public:
    bool hasAccess() override { return true; }
    bool requestAccess() override { return true; }
    Result<QList<ShareableWindow>, PlatformError> shareableWindows() override;
    std::optional<QImage> capture(quint64 windowId) override;

private:
    bool isViewable(xcb_window_t window);
    bool isHidden(xcb_window_t window);
    int layer(xcb_window_t window);

    X11Ewmh m_ewmh;
    xcb_atom_t m_stateHidden = 0;
    xcb_atom_t m_typeDesktop = 0;
};
