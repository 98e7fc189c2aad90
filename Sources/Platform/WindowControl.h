#pragma once

#include "Platform/Result.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

// Status codes of window reads and writes. They keep the values the window management logs name
// ("noValue", "invalidUIElement", ...), so a failure reads the same whatever backend produced it.
enum class WindowStatus : int {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    apiDisabled = -25211,
    noValue = -25212,
};

// An application that owns windows. `bundleId` is its desktop identifier when the desktop knows one.
struct RunningApplication {
    qint32 pid = 0;
    std::optional<QString> bundleId;
    QString localizedName; // empty when unknown
    bool isRegular = true; // an ordinary application window, not a dock, panel or desktop
    std::optional<QString> executablePath = std::nullopt; // the process's executable file, when known
    bool operator==(const RunningApplication&) const = default;
};

// The windows of other applications: find the focused one, read and write its outer frame.
// Frames are outer frames (title bar and borders included) in the window system's pixels, with the origin at the
// top-left corner of the primary screen and y growing downwards. Main thread only.
class WindowControl {
public:
    using Window = quint64; // opaque handle of one window; 0 is none

    virtual ~WindowControl() = default;

    // The application whose window has the keyboard focus.
    virtual Result<qint32, WindowStatus> focusedApplication() = 0;
    // The frontmost application as the workspace sees it; none when nothing is in front.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The focused window of a process, and all its windows, topmost first.
    virtual Result<Window, WindowStatus> focusedWindow(qint32 pid) = 0;
    virtual Result<QList<Window>, WindowStatus> windows(qint32 pid) = 0;

    virtual Result<qint32, WindowStatus> pid(Window window) = 0;
    virtual Result<QString, WindowStatus> title(Window window) = 0;
    virtual Result<QPointF, WindowStatus> position(Window window) = 0;
    virtual Result<QSizeF, WindowStatus> size(Window window) = 0;
    virtual WindowStatus setPosition(Window window, QPointF position) = 0;
    virtual WindowStatus setSize(Window window, QSizeF size) = 0;
    // The outer size the window manager gives for a request of `size`: the window's own steps (a terminal's
    // character cells) and its least and largest size applied. `size` itself where the window sets none.
    virtual QSizeF reachableSize(Window window, QSizeF size) {
        (void)window;
        return size;
    }

    // The application-wide flag that slows frame changes down where a platform has one.
    virtual Result<bool, WindowStatus> enhancedUserInterface(qint32 pid) = 0;
    virtual WindowStatus setEnhancedUserInterface(qint32 pid, bool on) = 0;
};
