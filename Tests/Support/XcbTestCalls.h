#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Small xcb calls the X11 test helpers share.
namespace XcbTestCalls {

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Once it returns, the server has handled every request sent before on `c`.
inline void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

inline bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool yes = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return yes;
}

} // namespace XcbTestCalls
