#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <unordered_set>

// Which of this program's windows the X server sends the keys to, followed from the focus events on the
// toolkit's own connection. The toolkit counts a window as active as soon as its own activation request comes
// back to it, before the window manager has moved the focus: keys typed in between still go to the window that
// had it. Main thread.
class X11KeyboardFocus : public QAbstractNativeEventFilter {
public:
    // Installed on first use (one round trip, for the focus at that moment); null without an X11 toolkit and off
    // its main thread.
    static X11KeyboardFocus* shared();

    // Whether the keys go to `window` or one of its children.
    bool has(xcb_window_t window) const { return m_focused.contains(window); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // One focus or window event as the X server sent it.
    void take(const xcb_generic_event_t* event);

private:
    X11KeyboardFocus() = default;
    std::unordered_set<xcb_window_t> m_focused;
};
