/*
 * Talks to the X server over an xcb connection of its own, so the server sees a client separate
 * from the code under test. Window methods end in a round trip through sync(), so their effect is
 * in place when they return, while key presses and releases are only flushed. Key events sent to
 * the focus window wait in xcb's queue until pump() moves them into the list that pressedKeysyms()
 * and firstPress() search.
 */
#include "X11TestClient.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

X11TestClient::X11TestClient() {
    m_c = xcb_connect(nullptr, nullptr);
    // xcb_connect() does not return null on failure; only the connection's error state tells.
    if (xcb_connection_has_error(m_c)) throw std::runtime_error("no X server for the test client");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    m_symbols = xcb_key_symbols_alloc(m_c);
}

X11TestClient::~X11TestClient() {
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_c);
}

// Takes the first of the keycodes that carry the keysym, or 0 when the keyboard has none. The
// library allocates the list, so it is freed here.
xcb_keycode_t X11TestClient::keycode(quint32 keysym) const {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void X11TestClient::press(quint32 keysym) {
    xcb_test_fake_input(m_c, XCB_KEY_PRESS, keycode(keysym), XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_flush(m_c);
}

void X11TestClient::release(quint32 keysym) {
    xcb_test_fake_input(m_c, XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_flush(m_c);
}

void X11TestClient::tap(quint32 keysym) {
    press(keysym);
    release(keysym);
}

// The server handles one client's requests in order, so once this reply is back everything sent
// earlier has been processed. The reply's content does not matter.
void X11TestClient::sync() {
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

xcb_window_t X11TestClient::createFocusWindow() {
    m_focusWindow = xcb_generate_id(m_c);
    const quint32 events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_focusWindow, m_root, 0, 0, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // The server refuses the focus to a window that is not viewable, so mapping has to come before
    // xcb_set_input_focus().
    xcb_map_window(m_c, m_focusWindow);
    sync();
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_focusWindow, XCB_CURRENT_TIME);
    sync();
    return m_focusWindow;
}

void X11TestClient::pump() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        // The top bit only marks events sent by another client through SendEvent; without the mask
        // those would match neither type.
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Press and release events share one layout, so one cast serves both. Column 0 is the
            // unshifted keysym: Shift with the A key is recorded as "a", with Shift in the state.
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            keys.append({type == XCB_KEY_PRESS, xcb_key_symbols_get_keysym(m_symbols, key->detail, 0), key->state});
        }
        std::free(event);
    }
}

QList<quint32> X11TestClient::pressedKeysyms() const {
    QList<quint32> out;
    for (const Key& k : keys)
        if (k.press) out.append(k.keysym);
    return out;
}

std::optional<X11TestClient::Key> X11TestClient::firstPress(quint32 keysym) const {
    for (const Key& k : keys)
        if (k.press && k.keysym == keysym) return k;
    return std::nullopt;
}

bool X11TestClient::grab(quint32 keysym, quint16 mask) {
    // A grab has no reply, so the checked form is needed to learn of a refusal, such as a
    // combination another client already holds.
    xcb_generic_error_t* error = xcb_request_check(
        m_c, xcb_grab_key_checked(m_c, 0, m_root, mask, keycode(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool granted = !error;
    std::free(error);
    return granted;
}

quint16 X11TestClient::modifierState() {
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
    // The low eight bits are the modifiers; the bits above them are pointer buttons.
    const quint16 mask = reply ? reply->mask & 0xff : 0;
    std::free(reply);
    return mask;
}

xcb_atom_t X11TestClient::atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

xcb_window_t X11TestClient::createWindow(std::optional<quint32> pid, const QString& title) {
    const xcb_window_t window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    if (pid) xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &*pid);
    const QByteArray utf8 = title.toUtf8();
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        quint32(utf8.size()), utf8.constData());
    sync();
    return window;
}

// Only the root property changes. The input focus stays where it was, and the windows from
// createWindow() are never mapped.
void X11TestClient::setActiveWindow(xcb_window_t window) {
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
    sync();
}
