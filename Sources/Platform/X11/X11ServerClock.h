#pragma once

#include "Platform/X11/XcbConnection.h"

#include <optional>

// The X server's time now, for a request of the user's that came with no X event to carry a time (another start of
// the program, a click the toolkit read): the time the server gives a property change on a window of this clock's
// own. One round trip, on a connection of its own. Main thread.
class X11ServerClock {
public:
    X11ServerClock() = default;
    ~X11ServerClock();
    X11ServerClock(const X11ServerClock&) = delete;
    X11ServerClock& operator=(const X11ServerClock&) = delete;

    // None without an X server.
    std::optional<quint32> now();

private:
    bool open();

    XcbConnection m_x;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = 0;
};
