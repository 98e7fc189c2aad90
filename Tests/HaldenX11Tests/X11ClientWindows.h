#pragma once

#include <vector>

// The windows of another process on this test's display (kept apart: Xlib's macros clash with the test framework).
namespace X11ClientWindows {

struct Window {
    unsigned long id = 0;
    int width = 0, height = 0;
};

// The viewable windows whose _NET_WM_PID is `pid`, top-level or inside a window manager's frame.
std::vector<Window> viewableWindowsOf(long pid);

} // namespace X11ClientWindows
