#pragma once

#include "Platform/GlobalHotKeys.h"
#include "Platform/PanelWindowing.h"
#include "Platform/X11/X11Ewmh.h"
#include "Platform/X11/XcbConnection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Global hot keys as passive key grabs on the root window, one per X key code and Caps Lock / Num Lock variant.
// A combination another client holds is refused with BadAccess. Key repeats are not reported: a held key gives
// one press and one release. Events are read on the main thread.
class X11GlobalHotKeys : public GlobalHotKeys {
public:
    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;

    Result<void, PlatformError> installHandler(Handler handler) override;
    void removeHandler() override;
    Result<void, HotKeyRefusal> registerHotKey(quint32 hotKeyId, quint16 keyCode, quint16 modifierBits) override;
    void unregisterHotKey(quint32 hotKeyId) override;
    // Every grab is sent before any answer is awaited: one round trip for the whole list.
    QList<Result<void, HotKeyRefusal>> registerHotKeys(const QList<Request>& requests) override;
    void unregisterHotKeys(const QList<quint32>& hotKeyIds) override;
    bool isSystemShortcut(quint16 keyCode, quint16 modifierBits) override;
    std::optional<QString> windowManagerName() override;

    // While set, the presses that are no hot key go to `onKey`: they reach this client only while a hot key's own
    // grab holds the keyboard, its key still down, and are otherwise lost.
    using KeyHandler = PanelWindowing::KeyHandler;
    void setHeldKeysHandler(KeyHandler onKey) { m_heldKeys = std::move(onKey); }

    // The key event the handler is being told of, as the X server saw it: its time and where the pointer was.
    // Only while the handler runs; it may run long after the keys went down.
    struct KeyMoment {
        quint32 serverTime = 0;
        QPoint pointer; // root-window pixels
    };
    const std::optional<KeyMoment>& currentKey() const { return m_currentKey; }

private:
    struct Grab {
        QList<xcb_keycode_t> keycodes;
        quint16 mask = 0;
    };

    bool connect();
    bool forget(quint32 hotKeyId, Grab* grab);
    void waitForServer(); // one round trip: every request sent before it has been carried out
    void ungrab(const Grab& grab, bool waitForServer);
    void scheduleRead();
    void dropNotifier();
    void readEvents();
    bool handleKey(xcb_generic_event_t* event, bool pressed);
    static quint32 comboKey(xcb_keycode_t keycode, quint16 mask) { return quint32(keycode) << 16 | mask; }

    XcbConnection m_connection;
    X11Ewmh m_ewmh; // opened when the window manager's name is first asked for
    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The context of the notifier's signal and of queued reads: they end with this object.
    QObject m_receiver;
    QHash<quint32, Grab> m_grabs;             // hot-key number -> its grabs
    QHash<quint32, quint32> m_combos;         // (key code, mask) -> hot-key number
    QHash<xcb_keycode_t, quint32> m_pressed;  // key held now -> hot-key number it fired
    KeyHandler m_heldKeys;
    std::optional<KeyMoment> m_currentKey;
};
