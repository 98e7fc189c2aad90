#include "Platform/X11/X11FocusWatch.h"

#include <QSocketNotifier>

#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <cstring>

// Sequence numbers of the reads sent and not answered yet.
struct X11FocusWatch::Pending {
    std::optional<unsigned> active;
    std::optional<unsigned> geometry, origin;
};

namespace {
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void discard(xcb_connection_t* c, std::optional<unsigned>& sequence) {
    if (sequence) xcb_discard_reply(c, *sequence);
    sequence.reset();
}

// The answer to `sequence` once it is there (or, with `wait`, after waiting for it); errors count as no answer.
// False while it has not come.
bool take(xcb_connection_t* c, std::optional<unsigned>& sequence, bool wait, void** reply) {
    *reply = nullptr;
    if (!sequence) return false;
    xcb_generic_error_t* error = nullptr;
    if (wait) *reply = xcb_wait_for_reply(c, *sequence, &error);
    else if (!xcb_poll_for_reply(c, *sequence, reply, &error)) return false;
    std::free(error);
    sequence.reset();
    return true;
}
} // namespace

X11FocusWatch::X11FocusWatch() : m_pending(std::make_unique<Pending>()) {}
X11FocusWatch::~X11FocusWatch() = default;

bool X11FocusWatch::start() {
    if (m_notifier) return true;
    if (!m_connection.open()) return false;
    xcb_connection_t* c = m_connection.get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return false;
    XcbPtr<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!version) return false;
    m_xfixesEvent = xfixes->first_event;
    m_activeAtom = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_compositorAtom = internAtom(c, "_NET_WM_CM_S0");
    const quint32 rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_connection.root(), XCB_CW_EVENT_MASK, &rootMask);
    xcb_xfixes_select_selection_input(c, m_connection.root(), m_compositorAtom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Read after the watches are in force: a change after these reads is announced.
    askActive();
    XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_compositorAtom), nullptr));
    m_compositor = owner && owner->owner != XCB_WINDOW_NONE;
    settle(true);
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

xcb_window_t X11FocusWatch::activeWindow() {
    readEvents();
    settle(true);
    return m_active;
}

std::optional<QRect> X11FocusWatch::activeFrame() {
    readEvents();
    settle(true);
    return m_frame;
}

bool X11FocusWatch::hasCompositor() {
    readEvents();
    return m_compositor;
}

void X11FocusWatch::readEvents() {
    xcb_connection_t* c = m_connection.get();
    if (!c || m_connection.hasError()) return;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        const quint8 type = event->response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (p->window == m_connection.root() && p->atom == m_activeAtom) askActive();
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            // Real ones when the client's own size changes, sent ones (in root coordinates) when its frame moves.
            if (reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window == m_active) askFrame();
        } else if (type == XCB_DESTROY_NOTIFY) {
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == m_active) askFrame();
        } else if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* s = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
            if (s->selection == m_compositorAtom)
                m_compositor = s->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && s->owner != XCB_WINDOW_NONE;
        }
    }
    settle(false);
    if (m_connection.hasError() && m_notifier) m_notifier.release()->deleteLater();
}

void X11FocusWatch::settle(bool wait) {
    xcb_connection_t* c = m_connection.get();
    if (!c || m_connection.hasError()) return;
    void* reply = nullptr;
    if (take(c, m_pending->active, wait, &reply)) {
        XcbPtr<xcb_get_property_reply_t> property(static_cast<xcb_get_property_reply_t*>(reply));
        xcb_window_t window = 0;
        if (property && property->format == 32 && xcb_get_property_value_length(property.get()) >= 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
        if (window != m_active) follow(window);
    }
    // The origin is asked after the geometry: with it answered, the geometry is too.
    if (!m_pending->origin) return;
    if (!take(c, m_pending->origin, wait, &reply)) return;
    XcbPtr<xcb_translate_coordinates_reply_t> origin(static_cast<xcb_translate_coordinates_reply_t*>(reply));
    take(c, m_pending->geometry, true, &reply);
    XcbPtr<xcb_get_geometry_reply_t> geometry(static_cast<xcb_get_geometry_reply_t*>(reply));
    if (origin && geometry) m_frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    else m_frame.reset(); // the window is gone
}

void X11FocusWatch::askActive() {
    xcb_connection_t* c = m_connection.get();
    discard(c, m_pending->active);
    m_pending->active = xcb_get_property(c, 0, m_connection.root(), m_activeAtom, XCB_ATOM_WINDOW, 0, 1).sequence;
    xcb_flush(c);
}

void X11FocusWatch::askFrame() {
    xcb_connection_t* c = m_connection.get();
    discard(c, m_pending->geometry);
    discard(c, m_pending->origin);
    if (!m_active) {
        m_frame.reset();
        return;
    }
    m_pending->geometry = xcb_get_geometry(c, m_active).sequence;
    m_pending->origin = xcb_translate_coordinates(c, m_active, m_connection.root(), 0, 0).sequence;
    xcb_flush(c);
}

// Hears the new active window's moves instead of the old one's.
void X11FocusWatch::follow(xcb_window_t window) {
    xcb_connection_t* c = m_connection.get();
    const quint32 none = 0, structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (m_active) xcb_change_window_attributes(c, m_active, XCB_CW_EVENT_MASK, &none); // an error if gone: ignored
    m_active = window;
    if (window) xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &structure);
    askFrame();
}
