#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11HeldKey.h"
#include "Platform/X11/X11UserTime.h"

#include "Platform/KeyTranslation.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>

#include "Platform/X11/XcbXkb.h"

namespace {
const QString feature = QStringLiteral("Global shortcut handling");
constexpr quint16 grabbedMasks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
} // namespace

X11GlobalHotKeys::X11GlobalHotKeys() = default;

X11GlobalHotKeys::~X11GlobalHotKeys() {
    m_notifier.reset();
    if (!m_connection.isOpen()) return;
    for (const Grab& grab : std::as_const(m_grabs)) ungrab(grab, false);
    xcb_flush(m_connection.get());
}

bool X11GlobalHotKeys::connect() {
    if (m_connection.isOpen()) return true;
    if (!m_connection.open()) return false;
    // Held keys repeat as presses only, so a repeat is told apart from a new press.
    if (m_connection.useXkb()) {
        const quint32 flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        XcbPtr<xcb_xkb_per_client_flags_reply_t>(xcb_xkb_per_client_flags_reply(
            m_connection.get(),
            xcb_xkb_per_client_flags(m_connection.get(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    }
    return true;
}

Result<void, PlatformError> X11GlobalHotKeys::installHandler(Handler handler) {
    if (!connect()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    m_handler = std::move(handler);
    if (!m_notifier) {
        m_notifier = std::make_unique<QSocketNotifier>(m_connection.fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_receiver, [this] { readEvents(); });
    }
    scheduleRead();
    return {};
}

void X11GlobalHotKeys::removeHandler() {
    m_handler = nullptr;
    dropNotifier();
}

void X11GlobalHotKeys::dropNotifier() {
    // May run inside the notifier's own signal. Until it is deleted it must not call this object, which may be gone
    // by then, its descriptor number taken by another connection.
    if (!m_notifier) return;
    m_notifier->setEnabled(false);
    QObject::disconnect(m_notifier.get(), nullptr, &m_receiver, nullptr);
    m_notifier.release()->deleteLater();
}

Result<void, HotKeyRefusal> X11GlobalHotKeys::registerHotKey(quint32 hotKeyId, quint16 keyCode,
                                                             quint16 modifierBits) {
    return registerHotKeys({Request{hotKeyId, keyCode, modifierBits}}).first();
}

QList<Result<void, HotKeyRefusal>> X11GlobalHotKeys::registerHotKeys(const QList<Request>& requests) {
    QList<Result<void, HotKeyRefusal>> answers;
    if (!connect()) {
        for (qsizetype i = 0; i < requests.size(); ++i)
            answers.append(failure(HotKeyRefusal{HotKeyRefusal::notAvailableStatus,
                                                 PlatformError::notAvailable(feature, m_connection.failure())}));
        return answers;
    }
    struct Sent {
        qsizetype answer;
        quint32 hotKeyId;
        Grab grab;
        QList<xcb_void_cookie_t> cookies;
    };
    QList<Sent> sent;
    for (const Request& r : requests) {
        unregisterHotKey(r.hotKeyId);
        answers.append(Result<void, HotKeyRefusal>{});
        Grab grab{m_connection.keycodesForKeyCode(r.keyCode), KeyTranslation::x11MaskForModifiers(r.modifierBits)};
        if (grab.keycodes.isEmpty()) {
            answers.last() = failure(HotKeyRefusal{HotKeyRefusal::noSuchKeyStatus,
                                                   PlatformError::failed(feature, QStringLiteral("no key for key code %1").arg(r.keyCode))});
            continue;
        }
        if (std::any_of(grab.keycodes.cbegin(), grab.keycodes.cend(),
                        [&](xcb_keycode_t code) { return m_combos.contains(comboKey(code, grab.mask)); })) {
            answers.last() = failure(HotKeyRefusal{HotKeyRefusal::badAccessStatus,
                                                   PlatformError::failed(feature, QStringLiteral("combination already taken"))});
            continue;
        }
        Sent s{answers.size() - 1, r.hotKeyId, grab, {}};
        for (xcb_keycode_t code : grab.keycodes)
            for (quint16 variant : m_connection.lockVariants())
                s.cookies.append(xcb_grab_key_checked(m_connection.get(), 0, m_connection.root(), grab.mask | variant,
                                                      code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // Held for this list's later requests too; given back below when the server refuses it.
        for (xcb_keycode_t code : grab.keycodes) m_combos.insert(comboKey(code, grab.mask), r.hotKeyId);
        m_grabs.insert(r.hotKeyId, grab);
        sent.append(std::move(s));
    }
    bool refused = false;
    for (const Sent& s : std::as_const(sent)) {
        qint32 status = 0;
        for (xcb_void_cookie_t cookie : s.cookies)
            if (XcbPtr<xcb_generic_error_t> error{xcb_request_check(m_connection.get(), cookie)}; error && !status)
                status = error->error_code;
        if (!status) continue;
        // Another client holds some variant: give back the ones that were taken.
        Grab grab;
        forget(s.hotKeyId, &grab);
        ungrab(grab, false);
        refused = true;
        answers[s.answer] = failure(HotKeyRefusal{status, PlatformError::failed(feature, QStringLiteral("X error %1").arg(status))});
    }
    if (refused) waitForServer();
    scheduleRead();
    return answers;
}

void X11GlobalHotKeys::unregisterHotKey(quint32 hotKeyId) {
    Grab grab;
    if (forget(hotKeyId, &grab)) ungrab(grab, true);
}

void X11GlobalHotKeys::unregisterHotKeys(const QList<quint32>& hotKeyIds) {
    bool any = false;
    for (quint32 id : hotKeyIds) {
        Grab grab;
        if (!forget(id, &grab)) continue;
        ungrab(grab, false);
        any = true;
    }
    if (any) waitForServer();
}

void X11GlobalHotKeys::waitForServer() {
    xcb_connection_t* c = m_connection.get();
    XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool X11GlobalHotKeys::forget(quint32 hotKeyId, Grab* grab) {
    const auto it = m_grabs.constFind(hotKeyId);
    if (it == m_grabs.constEnd()) return false;
    *grab = *it;
    m_grabs.erase(it);
    for (xcb_keycode_t code : grab->keycodes) {
        m_combos.remove(comboKey(code, grab->mask));
        if (m_pressed.value(code) == hotKeyId) m_pressed.remove(code);
    }
    return true;
}

void X11GlobalHotKeys::ungrab(const Grab& grab, bool waitForServer) {
    xcb_void_cookie_t last{};
    for (xcb_keycode_t code : grab.keycodes)
        for (quint16 variant : m_connection.lockVariants())
            last = xcb_ungrab_key_checked(m_connection.get(), code, m_connection.root(), grab.mask | variant);
    if (waitForServer)
        XcbPtr<xcb_generic_error_t>(xcb_request_check(m_connection.get(), last));
    else
        xcb_discard_reply(m_connection.get(), last.sequence);
}

bool X11GlobalHotKeys::isSystemShortcut(quint16, quint16) {
    return false; // X11 keeps no list of the desktop's own shortcuts
}

std::optional<QString> X11GlobalHotKeys::windowManagerName() {
    if (!m_ewmh.open()) return std::nullopt;
    return m_ewmh.windowManagerName();
}

void X11GlobalHotKeys::scheduleRead() {
    // Events that arrived while waiting for a reply sit in xcb's queue; the socket does not announce them.
    if (m_notifier) QMetaObject::invokeMethod(&m_receiver, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11GlobalHotKeys::readEvents() {
    if (!m_connection.isOpen()) return;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            if (!handleKey(event.get(), true) && m_heldKeys) {
                const KeyHandler onKey = m_heldKeys; // it may set another
                onKey(X11HeldKey::of(m_connection, reinterpret_cast<xcb_key_press_event_t*>(event.get())));
            }
            break;
        case XCB_KEY_RELEASE: handleKey(event.get(), false); break;
        case XCB_MAPPING_NOTIFY: m_connection.refreshKeyboardMapping(event.get()); break;
        default: break;
        }
    }
    if (m_connection.hasError()) dropNotifier(); // the server went away; nothing more will come
}

// True for a press, repeat or release of a hot key.
bool X11GlobalHotKeys::handleKey(xcb_generic_event_t* generic, bool pressed) {
    const auto* event = reinterpret_cast<xcb_key_press_event_t*>(generic);
    const xcb_keycode_t code = event->detail;
    quint32 hotKeyId = 0;
    if (pressed) {
        if (m_pressed.contains(code)) return true; // a repeat of a held key
        const auto it = m_combos.constFind(comboKey(code, event->state & grabbedMasks));
        if (it == m_combos.constEnd()) return false;
        hotKeyId = *it;
        m_pressed.insert(code, hotKeyId);
        X11UserTime::latest().store(event->time);
    } else {
        const auto it = m_pressed.constFind(code);
        if (it == m_pressed.constEnd()) return false;
        hotKeyId = *it;
        m_pressed.erase(it);
    }
    if (!m_handler) return true;
    m_currentKey = KeyMoment{event->time, QPoint(event->root_x, event->root_y)};
    m_handler(hotKeyId, pressed ? Event::pressed : Event::released);
    m_currentKey.reset();
    return true;
}
