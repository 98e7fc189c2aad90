#include "Platform/X11/X11ServerClock.h"

X11ServerClock::~X11ServerClock() {
    if (m_window && !m_x.hasError()) xcb_destroy_window(m_x.get(), m_window);
}

bool X11ServerClock::open() {
    if (m_window) return !m_x.hasError();
    if (!m_x.open()) return false;
    xcb_connection_t* c = m_x.get();
    const char name[] = "_QUORLIN_SERVER_TIME";
    XcbPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
    if (!atom) return false;
    m_property = atom->atom;
    m_window = xcb_generate_id(c);
    const quint32 values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE}; // override-redirect: no window manager sees it
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return true;
}

std::optional<quint32> X11ServerClock::now() {
    if (!open()) return std::nullopt;
    xcb_connection_t* c = m_x.get();
    // Appending nothing changes nothing, yet the server announces the change with its time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, m_window, m_property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (XcbPtr<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window == m_window && change->atom == m_property) return change->time;
    }
    return std::nullopt; // the connection broke
}
