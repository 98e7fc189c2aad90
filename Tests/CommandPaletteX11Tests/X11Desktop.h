#pragma once

#include "Support/OpenboxSession.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// The desktop around the palette in X11 tests: a window manager (openbox) and a user who types and clicks
// through XTEST.
class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();

    // Starts openbox and waits until it manages windows; false when it did not get that far.
    bool startWindowManager();

    void tap(quint32 keysym, quint32 modifierKeysym = 0);
    // One key down or up, as a person holding a shortcut presses them.
    void key(quint32 keysym, bool down);
    void click(QPoint at);
    void sync();
    xcb_window_t activeWindow();
    xcb_window_t inputFocus();
    // The _NET_WM_PID of a window (0 when it has none).
    quint32 processOf(xcb_window_t window);
    // The title the window manager shows for `window` (_NET_WM_VISIBLE_NAME); empty until it names it.
    QString visibleName(xcb_window_t window);
    // Asks the window manager to activate `window`, as a pager does.
    void activate(xcb_window_t window);
    // Asks for a new size of `window`; the window manager gives it.
    void resize(xcb_window_t window, QSize size);
    QSize sizeOf(xcb_window_t window);
    // Where `window` is on the screen as the X server has it (root coordinates); null when it is gone.
    QRect rootGeometry(xcb_window_t window);
    // Asks the X server until `done` (at most 5 s), without handling any event of this process meanwhile; then
    // one more round trip, after which whatever the server sent any client before is at that client.
    bool waitWithoutEvents(const std::function<bool()>& done);
    // Whether `window` (or the frame the window manager put it in) is stacked above `other` (or its frame).
    bool isStackedAbove(xcb_window_t window, xcb_window_t other);
    // From now on hears whether a client takes the whole keyboard away from whichever of `windows` has the keys.
    void watchKeyboardOf(std::initializer_list<xcb_window_t> windows);
    bool keyboardWasTaken();

private:
    xcb_keycode_t keycode(quint32 keysym);
    xcb_window_t topLevel(xcb_window_t window);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
    std::vector<xcb_window_t> m_watched;
    bool m_keyboardTaken = false;
    OpenboxSession m_windowManager;
};
