#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// A key press taken while the keyboard is held: the native scan code of its key (the X key code, the same whatever
// the shift level), the keysym of its shift level ("#" for Shift+3), its text (empty for keys without one) and the
// held modifiers.
struct HeldKeyPress {
    quint32 nativeScanCode = 0;
    quint32 keysym = 0;
    QString text;
    Qt::KeyboardModifiers modifiers;
};

// What a floating, focus-taking panel (the command palette) needs of the window system beyond the toolkit:
// staying above others on every desktop without a taskbar entry, taking the keyboard focus and giving it back,
// and hearing of mouse presses anywhere on the screen. Main thread only.
class PanelWindowing {
public:
    using KeyHandler = std::function<void(const HeldKeyPress&)>;

    virtual ~PanelWindowing() = default;

    // The window that has the keyboard focus now; none when no window has it.
    virtual std::optional<quint64> activeWindow() = 0;
    // The frame of `window` in global coordinates; none when it is gone.
    virtual std::optional<QRect> windowFrame(quint64 window) = 0;
    virtual bool windowExists(quint64 window) = 0;
    // Readies what opening a panel asks of the window system: from now on the active window, its frame and the
    // compositor's presence follow the window system's announcements, and presses anywhere can be heard, so that
    // the opening (on the main thread) waits for nothing. Nothing where each question is answered anew.
    virtual void prepareForOpening() {}
    // Marks the shown panel: above others, on every desktop, no taskbar or pager entry.
    virtual void preparePanel(QWidget* panel) = 0;
    // Gives `window` the keyboard focus through the window manager.
    virtual Result<void, PlatformError> activate(quint64 window) = 0;
    // The window system's time of the user's request being answered now: the key press of the global shortcut
    // being handled, else this moment (a click in the tray menu, another start of the program). None where this
    // system keeps no such time.
    virtual std::optional<quint32> requestTime() { return std::nullopt; }
    // Brings `window`, a top-level window of this program's own, to the front with the keyboard focus, as the
    // answer to the user's request made at `time` (`requestTime()`): window managers that guard against focus
    // stealing weigh that time against the user's last action in the active window. An error where the window
    // manager takes no such request; the toolkit's own activation is all there is then.
    virtual Result<void, PlatformError> activateOwnWindow(QWidget* window, quint32 time) {
        (void)window;
        (void)time;
        return failure(PlatformError::notAvailable(QStringLiteral("Window focus")));
    }
    // Whether the keys go to `window` (this program's or another's) now; none where this system cannot tell (the
    // toolkit's active window is then all there is to go by).
    virtual std::optional<bool> hasKeyboardFocus(quint64 window) {
        (void)window;
        return std::nullopt;
    }
    // Whether a compositing manager draws translucent windows (else rounded panels need a shape mask).
    virtual bool hasCompositor() = 0;
    // Calls `onPress` with the pointer's global position for every mouse button press anywhere, until
    // `stopWatchingPresses()`; an error when presses cannot be heard on this system.
    virtual Result<void, PlatformError> watchPresses(std::function<void(QPoint)> onPress) = 0;
    virtual void stopWatchingPresses() = 0;
    // Takes the whole keyboard until `releaseKeyboard()`, for keys typed before the panel has the focus: `onKey`
    // gets each press. Fails while another client holds the keyboard (a global shortcut still held down); callers
    // retry. A system may send the request without waiting for its answer: `holdsKeyboard()` turns false once it
    // was refused.
    virtual Result<void, PlatformError> grabKeyboard(KeyHandler onKey) = 0;
    // Whether the keyboard taken by `grabKeyboard()` is held (or its answer has not come yet); false after
    // `releaseKeyboard()` and once the grab was refused.
    virtual bool holdsKeyboard() = 0;
    virtual void releaseKeyboard() = 0;
    // While a global shortcut's key is still down its grab holds the keyboard, and keys typed meanwhile reach no
    // window: `onKey` gets them (as for `grabKeyboard`) until it is set to nothing. Nothing where no such grab is.
    virtual void takeKeysTypedDuringShortcuts(KeyHandler onKey) {
        (void)onKey;
    }
    // Where the pointer is, relative to the top-left corner of `window` (mapped or not), in device pixels; none
    // when it is on another screen of the display (separate X screens each have a root of their own, all
    // starting at 0,0) or when this system cannot tell.
    virtual std::optional<QPoint> pointerIn(quint64 window) {
        (void)window;
        return std::nullopt;
    }
};
