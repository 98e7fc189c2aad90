#pragma once

#include "Platform/WindowControl.h"
#include "Platform/X11/X11Ewmh.h"

// Windows of other applications through the window manager (EWMH). The focused window is _NET_ACTIVE_WINDOW; a
// process's windows are those in _NET_CLIENT_LIST_STACKING with its _NET_WM_PID, topmost first; a frame is the
// client's root geometry widened by _NET_FRAME_EXTENTS, placed relative to the primary monitor's top-left corner, in X pixels.
// Writes go through _NET_MOVERESIZE_WINDOW with the extents taken off the size. There is no enhanced-interface
// flag here: it reads as unsupported. Main thread.
class X11WindowControl : public WindowControl {
public:
    Result<qint32, WindowStatus> focusedApplication() override;
    std::optional<RunningApplication> frontmostApplication() override;
    Result<Window, WindowStatus> focusedWindow(qint32 pid) override;
    Result<QList<Window>, WindowStatus> windows(qint32 pid) override;
    Result<qint32, WindowStatus> pid(Window window) override;
    Result<QString, WindowStatus> title(Window window) override;
    Result<QPointF, WindowStatus> position(Window window) override;
    Result<QSizeF, WindowStatus> size(Window window) override;
    WindowStatus setPosition(Window window, QPointF position) override;
    WindowStatus setSize(Window window, QSizeF size) override;
    QSizeF reachableSize(Window window, QSizeF size) override;
    Result<bool, WindowStatus> enhancedUserInterface(qint32 pid) override;
    WindowStatus setEnhancedUserInterface(qint32 pid, bool on) override;

    // The name of a process, for log lines; empty when unknown.
    static QString processName(qint32 pid);

private:
    Result<QRect, WindowStatus> frame(Window window);
    QPoint primaryOrigin();

    X11Ewmh m_ewmh;
};
