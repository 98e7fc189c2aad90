#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The application whose window has the keyboard focus.
struct FrontmostApplication {
    qint64 pid = 0;
    bool isRegular = true; // an ordinary application window, not a panel, dock or desktop
    bool operator==(const FrontmostApplication&) const = default;
};

// The focused window itself: its id, both parts of its class (WM_CLASS instance and class name) and its
// application id (_GTK_APPLICATION_ID or the like; empty without one).
struct ActiveWindow {
    quint64 id = 0;
    QString classInstance;
    QString className;
    QString applicationId = {};
    bool operator==(const ActiveWindow&) const = default;
};

// Which application is in front and what its focused window is called.
class ActiveWindowInfo {
public:
    using ActivationHandler = std::function<void(std::optional<FrontmostApplication>)>;

    virtual ~ActiveWindowInfo() = default;

    // Main thread. None when no window has the focus.
    virtual Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() = 0;
    // Calls `handler` on the main thread whenever another window comes to the front, while `context` lives.
    virtual Result<void, PlatformError> observeActivation(QObject* context, ActivationHandler handler) = 0;
    // Any thread. The title of the focused window of process `pid`; none when it has none, when another process
    // is in front, or when no answer came within `timeoutMs`.
    virtual std::optional<QString> focusedWindowTitle(qint64 pid, int timeoutMs) = 0;

    // Main thread. The focused window; none when no window has the focus.
    virtual Result<std::optional<ActiveWindow>, PlatformError> activeWindow() {
        return failure(PlatformError::notAvailable(QStringLiteral("Window activation")));
    }
    // The process that made the window; none when it is not known. Asked of one window, so an answer about the
    // active window read just before cannot belong to a window that came to the front meanwhile.
    virtual std::optional<qint64> windowProcess(quint64 windowId) {
        (void)windowId;
        return std::nullopt;
    }
    // Main thread. Brings the window to the front again (as a pager would) and waits until it is the active one,
    // at most `timeoutMs`; true when it became active.
    virtual Result<bool, PlatformError> activateWindow(quint64 windowId, int timeoutMs) {
        (void)windowId;
        (void)timeoutMs;
        return failure(PlatformError::notAvailable(QStringLiteral("Window activation")));
    }
    // Whether the program that owns the window also owns the primary selection (its selected text).
    virtual bool ownsPrimarySelection(quint64 windowId) {
        (void)windowId;
        return false;
    }
    // Any thread. A client window (one the window manager lists) of the program that owns the clipboard now;
    // none when it has no such window (a command-line tool such as xclip) or nobody owns it.
    virtual std::optional<quint64> clipboardOwnerWindow() { return std::nullopt; }
};
