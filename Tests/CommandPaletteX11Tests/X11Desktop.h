#pragma once

#include "Support/OpenboxSession.h"

#include <QPoint>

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
    void click(QPoint at);
    void sync();
    xcb_window_t activeWindow();
    xcb_window_t inputFocus();

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
    OpenboxSession m_windowManager;
};
