#pragma once

#include "Platform/WindowControl.h"
#include "WindowManagement/WindowIdentifier.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

// One window of another application, read and moved through the installed WindowControl. Frames are outer
// frames in the window space (origin top-left of the primary screen, y down). Main thread only; failures are
// logged under "com.quorlin.WindowManagement.AccessibilityWindow" and yield none.
class AccessibilityWindow {
public:
    // The focused window of the focused application.
    static std::unique_ptr<AccessibilityWindow> focused();
    // The focused window of a process, else its first window.
    static std::unique_ptr<AccessibilityWindow> frontmostWindow(qint32 pid);

    std::optional<QRectF> frame() const;
    // The frame the window manager gives for a request of `rect`: its top-left corner, the window's own size steps.
    QRectF reachableFrame(const QRectF& rect) const;
    WindowIdentifier identifier() const;
    WindowControl::Window element() const { return m_element; }

    // Moves and resizes the window: writes what differs by more than 1 point at once (size, position, size when
    // both do), then checks 50 ms later, up to three times, whether the window arrived within 10 points and
    // writes again after a miss. Returns at once; the checks run on the main thread's event loop. A newer
    // request for the same window ends the checks of the older one.
    void setFrame(const QRectF& rect);

    // The log name of a status code ("noValue", "unknown(-25300)").
    static QString axErrorName(int code);

    static constexpr int verificationAttempts = 3;
    static constexpr int verificationDelayMs = 50;
    static constexpr double writeTolerance = 1;
    static constexpr double arrivalTolerance = 10;

private:
    AccessibilityWindow(std::shared_ptr<WindowControl> control, WindowControl::Window element);

    struct WriteStatus {
        WindowStatus position = WindowStatus::success;
        WindowStatus size = WindowStatus::success;
    };
    // Writes what differs between `current` (none: everything) and `rect`, with the enhanced interface switched
    // off around the writes when it is on.
    WriteStatus writeFrame(const std::optional<QRectF>& current, const QRectF& rect, qint32 pid) const;
    void verify(const QRectF& requested, qint32 pid, const QString& title, int attempt, quint64 request) const;

    std::shared_ptr<WindowControl> m_control;
    WindowControl::Window m_element = 0;
};
