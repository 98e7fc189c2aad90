#pragma once

#include "Platform/KeyEventTap.h"
#include "Platform/X11/XcbConnection.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_input_raw_key_press_event_t;
struct xcb_key_press_event_t;

// One tap on its own X connection, read on the thread that created it. Modifier state is tracked from the raw
// key events themselves (raw events carry none); keys the tap posts or holds through XTEST are not reported.
class X11KeyEventTap : public KeyEventTap {
public:
    static Result<std::unique_ptr<KeyEventTap>, PlatformError> create(KeyEventTaps::Mode mode,
                                                                      std::optional<quint16> filteredKey,
                                                                      Callback callback);
    ~X11KeyEventTap() override;

    void holdModifiers(quint16 modifierBits) override;
    void postKey(quint16 keyCode) override;

private:
    X11KeyEventTap(KeyEventTaps::Mode mode, Callback callback);
    Result<void, PlatformError> setUp(std::optional<quint16> filteredKey);
    Result<void, PlatformError> grabFilteredKey(quint16 keyCode);

    void readEvents();
    void handleRawKey(const xcb_input_raw_key_press_event_t* event, bool pressed);
    void handleGrabbedPress(const xcb_key_press_event_t* event);
    void releaseFilteredKey(xcb_keycode_t code);
    void endGrab();
    void flushDeferred();
    // Notes a key going down or up; true when it is a modifier or Caps Lock (a flags change).
    bool track(xcb_keycode_t code, bool pressed);
    KeyTapVerdict deliver(KeyTapEvent::Type type, xcb_keycode_t code);
    void undoLock();
    void fakeKey(xcb_keycode_t code, bool press);
    static bool consumeEcho(QHash<xcb_keycode_t, int>& echoes, xcb_keycode_t code);

    XcbConnection m_connection;
    KeyEventTaps::Mode m_mode;
    Callback m_callback;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint8 m_xinputOpcode = 0;

    QList<xcb_keycode_t> m_filteredCodes;
    QList<quint16> m_filterGrabMasks;
    bool m_filteredDown = false;
    bool m_filteredSwallowed = false; // the verdict on its press
    bool m_filteredLocks = false; // the filtered key toggles Lock (Caps Lock)

    QHash<xcb_keycode_t, quint16> m_downModifierKeys; // modifier keys down now -> their modifier bit
    bool m_capsLockDown = false;

    bool m_deferOutput = false;
    QList<std::function<void()>> m_deferred; // posts asked for while the keyboard is frozen
    QHash<quint16, xcb_keycode_t> m_heldByTap; // modifier bit -> key code the tap keeps pressed
    // Events of our own XTEST input still to come back, per key code.
    QHash<xcb_keycode_t, int> m_echoRawPress, m_echoRawRelease, m_echoGrabbedPress;
};
