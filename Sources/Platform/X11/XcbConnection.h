#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

// Replies and errors from xcb, freed with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// One client connection to the X server named by DISPLAY, with the keyboard map it needs to turn virtual key
// codes into X key codes. Connects lazily; without an X server `isOpen()` stays false.
class XcbConnection {
public:
    XcbConnection() = default;
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // Connects on first use; false when there is no X server (then `failure()` says why).
    bool open();
    bool isOpen() const { return m_connection != nullptr; }
    QString failure() const { return m_failure; }

    xcb_connection_t* get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // The number of the display's default screen (the one DISPLAY names).
    int screenNumber() const { return m_screenNumber; }
    int fileDescriptor() const { return xcb_get_file_descriptor(m_connection); }
    bool hasError() const { return m_connection && xcb_connection_has_error(m_connection); }

    // X key codes that carry the keysym of a virtual key code; empty when the keyboard has none.
    QList<xcb_keycode_t> keycodesForKeyCode(quint16 keyCode);
    QList<xcb_keycode_t> keycodesForKeysym(quint32 keysym);
    // The unshifted keysym of an X key code (0 for none); `column` 1 for the shifted one.
    quint32 keysymOf(xcb_keycode_t keycode, int column = 0);

    // The core modifier masks that an X key code sets (from the modifier mapping).
    quint16 modifierMaskOf(xcb_keycode_t keycode) const;
    // The key codes that set one core modifier (a mask of one bit), in the mapping's order.
    QList<xcb_keycode_t> modifierKeycodes(quint16 mask) const;
    // The mask Num Lock sets (Mod2 on most keyboards).
    quint16 numLockMask() const { return m_numLockMask; }
    // The masks each grab is repeated with, so that Caps Lock and Num Lock do not matter.
    QList<quint16> lockVariants() const;
    // Whether a key is down in a keymap reply (false without one).
    static bool isKeyDown(const xcb_query_keymap_reply_t* keymap, xcb_keycode_t keycode) {
        return keymap && (keymap->keys[keycode / 8] & (1 << (keycode % 8)));
    }

    // Reloads the keyboard and modifier maps after a MappingNotify event.
    void refreshKeyboardMapping(xcb_generic_event_t* mappingNotify);
    // For connections that select no events: reads what arrived anyway and follows keyboard map changes.
    void drainEvents();

    // Whether the X extension is present; its first event code through `firstEvent`, its opcode through `opcode`.
    bool queryExtension(const char* name, quint8* opcode = nullptr, quint8* firstEvent = nullptr);
    // Initialises the XKB extension for this client; false when the server has none.
    bool useXkb();

private:
    void loadModifierMapping();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_screenNumber = 0;
    xcb_key_symbols_t* m_keySymbols = nullptr;
    std::array<QList<xcb_keycode_t>, 8> m_modifierKeys; // per core modifier: Shift, Lock, Control, Mod1..Mod5
    quint16 m_numLockMask = 1 << 4;
    bool m_tried = false;
    bool m_xkbReady = false;
    QString m_failure;
};
