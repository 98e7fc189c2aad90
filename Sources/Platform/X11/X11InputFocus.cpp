#include "Platform/X11/X11InputFocus.h"

#include "Platform/X11/XcbConnection.h"

namespace X11InputFocus {

std::optional<bool> isIn(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    XcbPtr<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return std::nullopt;
    xcb_window_t at = focus->focus;
    for (int depth = 0; depth < 64 && at > XCB_INPUT_FOCUS_POINTER_ROOT && at != root; ++depth) {
        if (at == window) return true;
        XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr));
        if (!tree) return false;
        at = tree->parent;
    }
    return false;
}

} // namespace X11InputFocus
