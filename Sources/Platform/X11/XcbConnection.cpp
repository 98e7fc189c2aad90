#include "Platform/X11/XcbConnection.h"

#include "Platform/KeyTranslation.h"
#include "Platform/X11/XcbConnect.h"

#include <xcb/xcb_keysyms.h>
#include "Platform/X11/XcbXkb.h"

#include <cstring>

namespace {
constexpr quint32 numLockKeysym = 0xff7f;
}

XcbConnection::~XcbConnection() {
    if (m_keySymbols) xcb_key_symbols_free(m_keySymbols);
    if (m_connection) xcb_disconnect(m_connection);
}

bool XcbConnection::open() {
    if (m_connection) return true;
    if (m_tried) return false;
    m_tried = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_failure = QStringLiteral("no X11 display");
        return false;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcbConnect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        m_failure = QStringLiteral("cannot connect to the X11 display");
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    m_connection = connection;
    m_root = it.data->root;
    m_screenNumber = screenNumber;
    m_keySymbols = xcb_key_symbols_alloc(connection);
    loadModifierMapping();
    return true;
}

QList<xcb_keycode_t> XcbConnection::keycodesForKeyCode(quint16 keyCode) {
    const auto keysym = KeyTranslation::keysymForKeyCode(keyCode);
    if (!keysym) return {};
    return keycodesForKeysym(*keysym);
}

QList<xcb_keycode_t> XcbConnection::keycodesForKeysym(quint32 keysym) {
    QList<xcb_keycode_t> out;
    if (!m_keySymbols) return out;
    XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_keySymbols, keysym));
    for (xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
        if (!out.contains(*code)) out.append(*code);
    return out;
}

quint32 XcbConnection::keysymOf(xcb_keycode_t keycode, int column) {
    return m_keySymbols ? xcb_key_symbols_get_keysym(m_keySymbols, keycode, column) : 0;
}

quint16 XcbConnection::modifierMaskOf(xcb_keycode_t keycode) const {
    quint16 mask = 0;
    for (int row = 0; row < 8; ++row)
        if (m_modifierKeys[row].contains(keycode)) mask |= quint16(1 << row);
    return mask;
}

QList<xcb_keycode_t> XcbConnection::modifierKeycodes(quint16 mask) const {
    for (int row = 0; row < 8; ++row)
        if (mask == (1 << row)) return m_modifierKeys[row];
    return {};
}

QList<quint16> XcbConnection::lockVariants() const {
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

void XcbConnection::refreshKeyboardMapping(xcb_generic_event_t* mappingNotify) {
    xcb_refresh_keyboard_mapping(m_keySymbols, reinterpret_cast<xcb_mapping_notify_event_t*>(mappingNotify));
    loadModifierMapping();
}

void XcbConnection::drainEvents() {
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)})
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) refreshKeyboardMapping(event.get());
}

void XcbConnection::loadModifierMapping() {
    for (auto& row : m_modifierKeys) row.clear();
    XcbPtr<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!reply) return;
    const int perRow = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < perRow; ++i)
            if (xcb_keycode_t code = codes[row * perRow + i]) m_modifierKeys[row].append(code);
    for (xcb_keycode_t code : keycodesForKeysym(numLockKeysym)) {
        const quint16 mask = modifierMaskOf(code);
        if (mask) m_numLockMask = mask;
    }
}

bool XcbConnection::queryExtension(const char* name, quint8* opcode, quint8* firstEvent) {
    XcbPtr<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, quint16(strlen(name)), name), nullptr));
    if (!reply || !reply->present) return false;
    if (opcode) *opcode = reply->major_opcode;
    if (firstEvent) *firstEvent = reply->first_event;
    return true;
}

bool XcbConnection::useXkb() {
    if (m_xkbReady) return true;
    XcbPtr<xcb_xkb_use_extension_reply_t> reply(
        xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
    m_xkbReady = reply && reply->supported;
    return m_xkbReady;
}
