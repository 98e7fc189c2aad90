/*
 * Plays the user and a pager for the X11 tests over an xcb connection of its own, apart from the
 * one Qt uses. Input goes out as XTEST events and window requests as plain X requests, followed by
 * a round trip in sync(). Queries read the server's present state, free their replies and give 0,
 * an empty value or false when no reply comes. The keyboard watch is the one part with memory: it
 * selects focus events first and later drains them from the connection's queue.
 */
#include "X11Desktop.h"

#include <algorithm>

#include <xcb/xtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace {
// The 0 after the connection means the atom is created when it does not exist yet, so 0 comes back
// only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}
} // namespace

X11Desktop::X11Desktop() {
    // A null display name makes xcb take the display from the DISPLAY variable.
    m_c = xcb_connect(nullptr, nullptr);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_c);
}

X11Desktop::~X11Desktop() {
    // The member is destroyed only after this body, so without this call the window manager would
    // outlive the connection.
    m_windowManager.stop();
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_c);
}

bool X11Desktop::startWindowManager() { return m_windowManager.start(); }

// The focus itself is not wanted. The server handles one connection's requests in order, so this
// reply means that all earlier ones were processed; it does not mean that other clients have
// reacted to them.
void X11Desktop::sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

xcb_keycode_t X11Desktop::keycode(quint32 keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    // Several keys may carry the same keysym and the first is taken. 0 stands for no key, as real
    // keycodes start at 8.
    const xcb_keycode_t c = codes ? codes[0] : 0;
    std::free(codes);
    return c;
}

void X11Desktop::key(quint32 keysym, bool down) {
    xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void X11Desktop::tap(quint32 keysym, quint32 modifierKeysym) {
    const xcb_keycode_t key = keycode(keysym);
    const xcb_keycode_t mod = modifierKeysym ? keycode(modifierKeysym) : 0;
    // The modifier goes down before the key and up after it, so the key is seen with the modifier
    // held for both its press and its release.
    if (mod) xcb_test_fake_input(m_c, XCB_KEY_PRESS, mod, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (mod) xcb_test_fake_input(m_c, XCB_KEY_RELEASE, mod, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void X11Desktop::click(QPoint at) {
    // Detail 0 makes the coordinates absolute, measured from the root's top left corner. The
    // button events carry no position and act where the pointer now is.
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

xcb_window_t X11Desktop::activeWindow() {
    const xcb_atom_t active = atom(m_c, "_NET_ACTIVE_WINDOW");
    auto* reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, m_root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t w = 0;
    // One 32-bit item was asked for, so a set property gives exactly 4 bytes; a missing one gives
    // 0 bytes and the result stays 0.
    if (reply && xcb_get_property_value_length(reply) == 4) w = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return w;
}

xcb_window_t X11Desktop::inputFocus() {
    auto* reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
    // Besides a window this may be 0 for no focus or 1 for the focus following the pointer's root.
    const xcb_window_t w = reply ? reply->focus : 0;
    std::free(reply);
    return w;
}

// The root's child that holds `window`: the window itself, or the window manager's frame around it.
xcb_window_t X11Desktop::topLevel(xcb_window_t window) {
    // Climbs one parent at a time. For a client inside a frame, the first round moves to the
    // frame, and the second finds the root as its parent and returns the frame. The root has no
    // parent, so asking for the root itself ends with 0.
    while (window) {
        auto* reply = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
        if (!reply) return 0;
        const xcb_window_t parent = reply->parent;
        std::free(reply);
        if (parent == m_root) return window;
        window = parent;
    }
    return 0;
}

bool X11Desktop::isStackedAbove(xcb_window_t window, xcb_window_t other) {
    // Only children of the same parent have an order among them, so both windows are first
    // replaced by their ancestors directly under the root.
    const xcb_window_t a = topLevel(window), b = topLevel(other);
    auto* reply = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (!reply || !a || !b) {
        std::free(reply);
        return false;
    }
    // Children come bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(reply);
    int at = -1, otherAt = -1;
    for (int i = 0; i < xcb_query_tree_children_length(reply); ++i) {
        if (children[i] == a) at = i;
        if (children[i] == b) otherAt = i;
    }
    std::free(reply);
    // With children {other, x, window} the indexes are 2 and 0, so the answer is true. Two windows
    // inside one frame get equal indexes and give false.
    return at >= 0 && otherAt >= 0 && at > otherAt;
}

QString X11Desktop::visibleName(xcb_window_t window) {
    const xcb_atom_t name = atom(m_c, "_NET_WM_VISIBLE_NAME");
    // The length counts 32-bit units, so at most 1024 bytes of the title are read.
    auto* reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    QString text;
    // A property that does not exist is reported with format 0, which leaves the text empty.
    if (reply && reply->format == 8)
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

quint32 X11Desktop::processOf(xcb_window_t window) {
    const xcb_atom_t pid = atom(m_c, "_NET_WM_PID");
    auto* reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    quint32 p = 0;
    if (reply && xcb_get_property_value_length(reply) == 4) p = *static_cast<quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return p;
}

void X11Desktop::activate(xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(m_c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // a pager
    // The message goes to the root with the masks a window manager selects there, while
    // `event.window` names the target. The round trip shows only that the server took it; the
    // activation itself comes later.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    sync();
}

void X11Desktop::resize(xcb_window_t window, QSize size) {
    const quint32 values[] = {quint32(size.width()), quint32(size.height())};
    // For a managed window the server passes this on to the window manager as a request, so
    // sizeOf() right afterwards may still give the old size.
    xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

QSize X11Desktop::sizeOf(xcb_window_t window) {
    auto* reply = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    const QSize size = reply ? QSize(reply->width, reply->height) : QSize();
    std::free(reply);
    return size;
}

QRect X11Desktop::rootGeometry(xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    // A window's own position is relative to its parent, often a frame, so its origin is
    // translated to the root. Without borders, a client at (1, 20) in a frame at (100, 50) gives
    // (101, 70).
    auto* at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
    const QRect rect = geometry && at ? QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) : QRect();
    std::free(geometry);
    std::free(at);
    return rect;
}

bool X11Desktop::waitWithoutEvents(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 5000) return false;
        // A plain sleep keeps this thread's Qt events and timers pending, where an event loop
        // would run them.
        QThread::usleep(500);
    }
    sync();
    return true;
}

void X11Desktop::watchKeyboardOf(std::initializer_list<xcb_window_t> windows) {
    const uint32_t focusChanges = XCB_EVENT_MASK_FOCUS_CHANGE;
    // Event masks are kept per client, so this selection leaves the one made by the window's owner
    // as it is.
    for (const xcb_window_t window : windows) xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &focusChanges);
    sync();
    m_watched.assign(windows);
    m_keyboardTaken = false;
}

// A keyboard grab tells the window that had the keys with a focus-out of its own kind.
bool X11Desktop::keyboardWasTaken() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        // The top bit marks events sent by another client and is masked off first: 138 becomes 10,
        // a focus-out. The mode then separates a grab from an ordinary change of focus.
        if ((event->response_type & ~0x80) == XCB_FOCUS_OUT && e->mode == XCB_NOTIFY_MODE_GRAB &&
            std::ranges::find(m_watched, e->event) != m_watched.end())
            m_keyboardTaken = true;
        std::free(event);
    }
    // Once seen, a grab stays reported on later calls until watchKeyboardOf() clears the flag.
    return m_keyboardTaken;
}
