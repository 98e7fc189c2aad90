/*
 * Sends key and button events through XTEST over an X connection of its own, so the server treats
 * them like real input and not like events from the program under test. Keysyms are turned into
 * keycodes by the symbol table, and each event goes through fake, which waits until the server has
 * taken it. The sleeps between events are therefore real gaps on the server's side too.
 */
#include "X11Person.h"

#include <QThread>

#include <xcb/xtest.h>

#include <cstdlib>

// The symbol table is built from the connection, so m_c has to stay declared before m_symbols.
X11Person::X11Person() : m_c(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_c)) {}

X11Person::~X11Person() {
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_c);
}

// Asking for the focus needs an answer, and the server handles a connection's requests in order,
// so the reply means that the requests before it are done. The reply itself is thrown away.
void X11Person::sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

void X11Person::fake(quint8 type, quint8 detail) {
    xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void X11Person::down(quint32 keysym) {
    // The first keycode carrying the keysym is pressed alone: no Shift is added for a symbol on a
    // shifted level. The list belongs to the caller and is freed after use.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    fake(XCB_KEY_PRESS, codes ? codes[0] : 0);
    std::free(codes);
}

void X11Person::up(quint32 keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    fake(XCB_KEY_RELEASE, codes ? codes[0] : 0);
    std::free(codes);
}

void X11Person::tap(quint32 keysym) {
    down(keysym);
    QThread::msleep(80);
    up(keysym);
}

void X11Person::chord(std::initializer_list<quint32> keysyms) {
    for (quint32 k : keysyms) {
        down(k);
        QThread::msleep(20);
    }
    QThread::msleep(80);
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it) {
        up(*it);
        QThread::msleep(20);
    }
}

void X11Person::click(int x, int y, int count) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(x), qint16(y), 0);
    sync();
    QThread::msleep(50);
    for (int i = 0; i < count; ++i) {
        fake(XCB_BUTTON_PRESS, 1);
        QThread::msleep(30);
        fake(XCB_BUTTON_RELEASE, 1);
        QThread::msleep(60);
    }
}
