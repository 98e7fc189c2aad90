#pragma once

#include "Platform/WindowControl.h"

#include <QHash>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

// An in-memory desk of other applications' windows. Writes land as the window allows (an offset, a size step)
// and are recorded in order; every read and write can be told to fail. Main thread.
class FakeWindowControl : public WindowControl {
public:
    struct FakeWindow {
        qint32 pid = 0;
        std::optional<QString> title;
        QRectF frame;
        bool frameReadable = true;
        double landingOffset = 0; // every write lands this far off on each coordinate it sets
        double sizeStep = 0;      // sizes snap down to multiples of this (size increments)
        WindowStatus positionWriteStatus = WindowStatus::success;
        WindowStatus sizeWriteStatus = WindowStatus::success;
    };
    struct Write {
        enum class Kind { position, size, enhancedInterface } kind;
        Window window = 0; // 0 for the application-wide flag
        QRectF value;      // position in the top-left, size in the size, the flag as width 1 or 0
        bool operator==(const Write&) const = default;
    };

    // The desk.
    Window addWindow(FakeWindow window);
    FakeWindow& window(Window handle) { return m_windows[handle]; }
    void focus(std::optional<Window> handle);   // the focused window, and its process the focused application
    Result<qint32, WindowStatus> focusedApplicationAnswer = failure(WindowStatus::noValue);
    std::optional<RunningApplication> frontmost; // what the workspace answers
    QHash<qint32, Window> focusedWindows;        // per process; missing: noValue
    QHash<qint32, bool> enhancedInterface;       // per process; missing: attributeUnsupported
    QList<Write> writes;

    Result<qint32, WindowStatus> focusedApplication() override { return focusedApplicationAnswer; }
    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    Result<Window, WindowStatus> focusedWindow(qint32 pid) override;
    Result<QList<Window>, WindowStatus> windows(qint32 pid) override;
    Result<qint32, WindowStatus> pid(Window window) override;
    Result<QString, WindowStatus> title(Window window) override;
    Result<QPointF, WindowStatus> position(Window window) override;
    Result<QSizeF, WindowStatus> size(Window window) override;
    WindowStatus setPosition(Window window, QPointF position) override;
    WindowStatus setSize(Window window, QSizeF size) override;
    QSizeF reachableSize(Window window, QSizeF size) override; // the size steps, not the landing offset
    Result<bool, WindowStatus> enhancedUserInterface(qint32 pid) override;
    WindowStatus setEnhancedUserInterface(qint32 pid, bool on) override;

    // The kinds of the recorded writes, in order ("size", "position", "flag off", "flag on").
    QStringList writeKinds() const;

private:
    static QSizeF stepped(const FakeWindow& window, QSizeF size);

    QHash<Window, FakeWindow> m_windows;
    QList<Window> m_order; // creation order: the first window of a process is its topmost
    Window m_next = 1;
};
