#include "Platform/X11/X11KeyPoster.h"

#include "Platform/KeyTranslation.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xtest.h>

#include <algorithm>

namespace {
const QString feature = QStringLiteral("Posting key strokes");
} // namespace

Result<void, PlatformError> X11KeyPoster::postKeyStroke(quint16 keyCode, quint16 modifierBits) {
    return post(keyCode, modifierBits, false);
}

Result<void, PlatformError> X11KeyPoster::postExactKeyStroke(quint16 keyCode, quint16 modifierBits) {
    return post(keyCode, modifierBits, true);
}

Result<void, PlatformError> X11KeyPoster::post(quint16 keyCode, quint16 modifierBits, bool exact) {
    QMutexLocker lock(&m_mutex);
    if (!m_connection.open()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    if (!m_checked) {
        m_checked = true;
        m_hasXTest = m_connection.queryExtension("XTEST");
    }
    if (!m_hasXTest) return failure(PlatformError::notAvailable(feature, QStringLiteral("no XTEST extension")));
    m_connection.drainEvents();
    const QList<xcb_keycode_t> codes = m_connection.keycodesForKeyCode(keyCode);
    if (codes.isEmpty()) return failure(PlatformError::failed(feature, QStringLiteral("no key for key code %1").arg(keyCode)));

    xcb_connection_t* c = m_connection.get();
    QList<xcb_keycode_t> modifierCodes;
    for (quint16 family : {quint16(0x03), quint16(0x0C), quint16(0x30), quint16(0xC0)})
        modifierCodes += m_connection.modifierKeycodes(KeyTranslation::x11MaskForModifiers(family));
    if (exact) {
        // While a shortcut's key is down its passive grab sends our synthetic keys back to us: wait for its release.
        QDeadlineTimer deadline(1000);
        for (;;) {
            XcbPtr<xcb_query_keymap_reply_t> now(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
            bool otherKeyDown = false;
            for (int code = 8; code < 256 && now && !otherKeyDown; ++code)
                otherKeyDown = XcbConnection::isKeyDown(now.get(), xcb_keycode_t(code)) &&
                               !modifierCodes.contains(xcb_keycode_t(code));
            if (!otherKeyDown || deadline.hasExpired()) break;
            QThread::msleep(10);
        }
        // Lift the modifiers of other kinds still held (the shortcut's Ctrl+Alt would turn Ctrl+C into Ctrl+Alt+C).
        XcbPtr<xcb_query_keymap_reply_t> held(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        for (quint16 family : {quint16(0x03), quint16(0x0C), quint16(0x30), quint16(0xC0)}) {
            if (modifierBits & family) continue;
            for (xcb_keycode_t code : m_connection.modifierKeycodes(KeyTranslation::x11MaskForModifiers(family)))
                if (held && XcbConnection::isKeyDown(held.get(), code))
                    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
        }
        xcb_flush(c);
    }
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    // Press only the modifier kinds that are not held already, so the user's own keys stay down.
    QList<xcb_keycode_t> pressed;
    for (quint16 family : {quint16(0x03), quint16(0x0C), quint16(0x30), quint16(0xC0)}) {
        if (!(modifierBits & family)) continue;
        const QList<xcb_keycode_t> modifierKeys =
            m_connection.modifierKeycodes(KeyTranslation::x11MaskForModifiers(family));
        const bool held = std::any_of(modifierKeys.cbegin(), modifierKeys.cend(),
                                      [&](xcb_keycode_t code) { return XcbConnection::isKeyDown(keymap.get(), code); });
        if (held || modifierKeys.isEmpty()) continue;
        xcb_test_fake_input(c, XCB_KEY_PRESS, modifierKeys.first(), XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
        pressed.append(modifierKeys.first());
    }
    xcb_test_fake_input(c, XCB_KEY_PRESS, codes.first(), XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, codes.first(), XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    for (auto it = pressed.crbegin(); it != pressed.crend(); ++it)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    xcb_flush(c);
    if (m_connection.hasError()) return failure(PlatformError::failed(feature, QStringLiteral("X11 connection lost")));
    return {};
}
