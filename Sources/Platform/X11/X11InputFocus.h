#pragma once

#include <xcb/xcb.h>

#include <optional>

// Where the X server sends the keys: its own answer, not a toolkit's or a window manager's idea of the active window.
namespace X11InputFocus {

// Whether the keys go to `window` or to a window inside it; none when the server does not answer.
std::optional<bool> isIn(xcb_connection_t* c, xcb_window_t root, xcb_window_t window);

} // namespace X11InputFocus
