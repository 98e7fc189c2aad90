#include "Platform/X11/X11KeyEventTap.h"

#include "Platform/KeyTranslation.h"

#include <QSocketNotifier>

#include "Platform/X11/XcbXkb.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace {

const QString feature = QStringLiteral("The keyboard event tap");
constexpr quint32 capsLockKeysym = 0xffe5;

} // namespace

Result<std::unique_ptr<KeyEventTap>, PlatformError> X11KeyEventTap::create(KeyEventTaps::Mode mode,
                                                                          std::optional<quint16> filteredKey,
                                                                          Callback callback) {
    std::unique_ptr<X11KeyEventTap> tap(new X11KeyEventTap(mode, std::move(callback)));
    if (auto ready = tap->setUp(mode == KeyEventTaps::Mode::filter ? filteredKey : std::nullopt); !ready)
        return failure(ready.error());
    return std::unique_ptr<KeyEventTap>(std::move(tap));
}

X11KeyEventTap::X11KeyEventTap(KeyEventTaps::Mode mode, Callback callback)
    : m_mode(mode), m_callback(std::move(callback)) {}

X11KeyEventTap::~X11KeyEventTap() {
    m_notifier.reset();
    if (!m_connection.isOpen() || m_connection.hasError()) return;
    holdModifiers(0);
    for (xcb_keycode_t code : std::as_const(m_filteredCodes))
        for (quint16 mask : std::as_const(m_filterGrabMasks))
            xcb_ungrab_key(m_connection.get(), code, m_connection.root(), mask);
    XcbPtr<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
}

Result<void, PlatformError> X11KeyEventTap::setUp(std::optional<quint16> filteredKey) {
    if (!m_connection.open()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    xcb_connection_t* c = m_connection.get();
    if (!m_connection.queryExtension("XInputExtension", &m_xinputOpcode))
        return failure(PlatformError::notAvailable(feature, QStringLiteral("no XInput extension")));
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return failure(PlatformError::notAvailable(feature, QStringLiteral("no XInput 2")));
    if (!m_connection.queryExtension("XTEST") || !m_connection.useXkb())
        return failure(PlatformError::notAvailable(feature, QStringLiteral("no XTEST or XKB extension")));

    struct {
        xcb_input_event_mask_t head;
        quint32 bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    if (XcbPtr<xcb_generic_error_t> error{
            xcb_request_check(c, xcb_input_xi_select_events_checked(c, m_connection.root(), 1, &mask.head))})
        return failure(PlatformError::failed(feature, QStringLiteral("X error %1").arg(error->error_code)));

    if (filteredKey)
        if (auto grabbed = grabFilteredKey(*filteredKey); !grabbed) return grabbed;

    m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    QMetaObject::invokeMethod(m_notifier.get(), [this] { readEvents(); }, Qt::QueuedConnection);
    return {};
}

Result<void, PlatformError> X11KeyEventTap::grabFilteredKey(quint16 keyCode) {
    xcb_connection_t* c = m_connection.get();
    m_filteredCodes = m_connection.keycodesForKeyCode(keyCode);
    if (m_filteredCodes.isEmpty())
        return failure(PlatformError::notAvailable(feature, QStringLiteral("no key for key code %1").arg(keyCode)));
    for (xcb_keycode_t code : std::as_const(m_filteredCodes))
        if (m_connection.modifierMaskOf(code) & XCB_MOD_MASK_LOCK) m_filteredLocks = true;

    // With any modifiers first; where another client grabs the key with some modifiers (Alt+Tab), the plain key.
    const QList<QList<quint16>> attempts = {{XCB_MOD_MASK_ANY}, m_connection.lockVariants()};
    for (const QList<quint16>& masks : attempts) {
        QList<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : std::as_const(m_filteredCodes))
            for (quint16 mask : masks)
                cookies.append(xcb_grab_key_checked(c, 0, m_connection.root(), mask, code, XCB_GRAB_MODE_ASYNC,
                                                    XCB_GRAB_MODE_SYNC));
        bool refused = false;
        for (xcb_void_cookie_t cookie : cookies)
            if (XcbPtr<xcb_generic_error_t>(xcb_request_check(c, cookie))) refused = true;
        if (!refused) {
            m_filterGrabMasks = masks;
            return {};
        }
        for (xcb_keycode_t code : std::as_const(m_filteredCodes))
            for (quint16 mask : masks) xcb_ungrab_key(c, code, m_connection.root(), mask);
    }
    m_filteredCodes.clear();
    return failure(PlatformError::failed(feature, QStringLiteral("another application holds the key")));
}

void X11KeyEventTap::readEvents() {
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
            if (ge->extension != m_xinputOpcode) continue;
            const auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event.get());
            if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS) handleRawKey(raw, true);
            else if (ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) handleRawKey(raw, false);
        } else if (type == XCB_KEY_PRESS) {
            handleGrabbedPress(reinterpret_cast<xcb_key_press_event_t*>(event.get()));
        } else if (type == XCB_MAPPING_NOTIFY) {
            m_connection.refreshKeyboardMapping(event.get());
        }
    }
    if (m_connection.hasError()) m_notifier.release()->deleteLater(); // the server went away
}

void X11KeyEventTap::handleRawKey(const xcb_input_raw_key_press_event_t* event, bool pressed) {
    const xcb_keycode_t code = xcb_keycode_t(event->detail);
    if (consumeEcho(pressed ? m_echoRawPress : m_echoRawRelease, code)) return;
    const bool filtered = m_filteredCodes.contains(code);
    if (filtered && pressed) return; // the grab reports it, and waits for the verdict
    if (filtered && !m_filteredDown) return; // its release was already found by handleGrabbedPress
    if (event->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) {
        if (!track(code, true)) deliver(KeyTapEvent::Type::keyDown, code);
        return;
    }
    if (filtered) {
        releaseFilteredKey(code);
        return;
    }
    KeyTapEvent::Type type = pressed ? KeyTapEvent::Type::keyDown : KeyTapEvent::Type::keyUp;
    if (track(code, pressed)) type = KeyTapEvent::Type::flagsChanged;
    else if (!pressed && m_mode == KeyEventTaps::Mode::listenOnly) return;
    deliver(type, code);
}

void X11KeyEventTap::releaseFilteredKey(xcb_keycode_t code) {
    m_filteredDown = false;
    const KeyTapEvent::Type type = track(code, false) ? KeyTapEvent::Type::flagsChanged : KeyTapEvent::Type::keyUp;
    // The release of a swallowed key is the grab's; only a lock it toggled is left to undo.
    if (deliver(type, code).kind == KeyTapVerdict::Kind::swallow) undoLock();
}

void X11KeyEventTap::handleGrabbedPress(const xcb_key_press_event_t* event) {
    xcb_connection_t* c = m_connection.get();
    const xcb_keycode_t code = event->detail;
    if (consumeEcho(m_echoGrabbedPress, code)) {
        xcb_allow_events(c, XCB_ALLOW_REPLAY_KEYBOARD, event->time);
        xcb_flush(c);
        return;
    }
    if (m_filteredDown) {
        // A repeat takes the grab again: it goes where its press went.
        if (m_filteredSwallowed) {
            endGrab();
        } else {
            xcb_allow_events(c, XCB_ALLOW_REPLAY_KEYBOARD, event->time);
        }
        xcb_flush(c);
        return;
    }
    m_filteredDown = true;
    const KeyTapEvent::Type type = track(code, true) ? KeyTapEvent::Type::flagsChanged : KeyTapEvent::Type::keyDown;
    // The keyboard is frozen until the verdict: what the client posts meanwhile must follow the thaw, or it
    // would queue behind the freeze and lose its raw events.
    m_deferOutput = true;
    const KeyTapVerdict verdict = deliver(type, code);
    m_deferOutput = false;
    m_filteredSwallowed = verdict.kind == KeyTapVerdict::Kind::swallow;
    if (!m_filteredSwallowed) {
        xcb_allow_events(c, XCB_ALLOW_REPLAY_KEYBOARD, event->time);
        flushDeferred();
        return;
    }
    // Consumed; ending the grab at once lets the keys typed while it is held reach the focused window (which
    // then sees the trigger's release alone).
    endGrab();
    undoLock();
    flushDeferred();
    // Events that queued up behind the freeze come without raw events: a quick release would go unseen.
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keymap && !XcbConnection::isKeyDown(keymap.get(), code)) releaseFilteredKey(code);
}

// Ungrabbing (rather than thawing first) sends the keys queued behind the freeze to the focused window: thawed
// while the grab still held, they would be reported to this tap as grabbed presses and lost.
void X11KeyEventTap::endGrab() { xcb_ungrab_keyboard(m_connection.get(), XCB_CURRENT_TIME); }

void X11KeyEventTap::flushDeferred() {
    const QList<std::function<void()>> deferred = std::exchange(m_deferred, {});
    for (const auto& output : deferred) output();
    xcb_flush(m_connection.get());
}

bool X11KeyEventTap::track(xcb_keycode_t code, bool pressed) {
    const quint32 keysym = m_connection.keysymOf(code);
    if (keysym == capsLockKeysym) {
        m_capsLockDown = pressed;
        return true;
    }
    const auto bit = KeyTranslation::modifierBitForKeysym(keysym);
    if (!bit) return false;
    if (pressed) m_downModifierKeys.insert(code, *bit);
    else m_downModifierKeys.remove(code);
    return true;
}

KeyTapVerdict X11KeyEventTap::deliver(KeyTapEvent::Type type, xcb_keycode_t code) {
    quint16 bits = 0;
    for (quint16 bit : std::as_const(m_downModifierKeys)) bits |= bit;
    KeyTapEvent event;
    event.type = type;
    event.keyCode = KeyTranslation::keyCodeForKeysym(m_connection.keysymOf(code)).value_or(KeyTapEvent::unknownKeyCode);
    event.flags = KeyTranslation::eventFlagsForModifiers(bits) | (m_capsLockDown ? KeyTranslation::eventFlagCapsLock : 0);
    return m_callback ? m_callback(event) : KeyTapVerdict::pass();
}

void X11KeyEventTap::undoLock() {
    if (!m_filteredLocks) return;
    xcb_xkb_latch_lock_state(m_connection.get(), XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0, 0);
    xcb_flush(m_connection.get());
}

void X11KeyEventTap::holdModifiers(quint16 modifierBits) {
    if (m_deferOutput) {
        m_deferred.append([this, modifierBits] { holdModifiers(modifierBits); });
        return;
    }
    for (quint16 bit = 1; bit <= 0x80; bit <<= 1) {
        const bool want = modifierBits & bit;
        const auto held = m_heldByTap.constFind(bit);
        if (want && held == m_heldByTap.constEnd()) {
            const auto keysym = KeyTranslation::keysymForModifierBit(bit);
            const QList<xcb_keycode_t> codes = keysym ? m_connection.keycodesForKeysym(*keysym) : QList<xcb_keycode_t>{};
            if (codes.isEmpty()) continue;
            m_heldByTap.insert(bit, codes.first());
            ++m_echoRawPress[codes.first()];
            fakeKey(codes.first(), true);
        } else if (!want && held != m_heldByTap.constEnd()) {
            const xcb_keycode_t code = *held;
            m_heldByTap.erase(held);
            ++m_echoRawRelease[code];
            fakeKey(code, false);
        }
    }
    xcb_flush(m_connection.get());
}

void X11KeyEventTap::postKey(quint16 keyCode) {
    if (m_deferOutput) {
        m_deferred.append([this, keyCode] { postKey(keyCode); });
        return;
    }
    const QList<xcb_keycode_t> codes = m_connection.keycodesForKeyCode(keyCode);
    if (codes.isEmpty()) return;
    const xcb_keycode_t code = codes.first();
    if (m_filteredCodes.contains(code)) ++m_echoGrabbedPress[code];
    ++m_echoRawPress[code];
    ++m_echoRawRelease[code];
    fakeKey(code, true);
    fakeKey(code, false);
    xcb_flush(m_connection.get());
}

void X11KeyEventTap::fakeKey(xcb_keycode_t code, bool press) {
    xcb_test_fake_input(m_connection.get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                        m_connection.root(), 0, 0, 0);
}

bool X11KeyEventTap::consumeEcho(QHash<xcb_keycode_t, int>& echoes, xcb_keycode_t code) {
    auto it = echoes.find(code);
    if (it == echoes.end()) return false;
    if (--*it == 0) echoes.erase(it);
    return true;
}
