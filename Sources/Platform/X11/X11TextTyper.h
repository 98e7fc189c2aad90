#pragma once

#include "Platform/TextTyper.h"
#include "Platform/X11/XcbConnection.h"

#include <QHash>
#include <QList>
#include <QObject>

// Typing through XTEST. Return, Tab and BackSpace are the keyboard's own keys; every other code point's keysym
// (Latin-1 as is, else 0x01000000 + code point) is put on a spare key code (one without symbols) at every level,
// pressed and released. A small pool of spare keys rotates, so a key is remapped only after the others were used;
// finish() empties them again a moment later: a client reads a key through the map it fetches on the change
// notice, which must still hold the last keys typed. X11 carries one keysym per event: a grapheme of several code points is one press
// per code point. Caps Lock would make capitals of the letters on spare keys: it is let go before each key while
// it is on, and put back on when the run ends.
class X11TextTyper : public TextTyper {
public:
    ~X11TextTyper() override;

    Result<void, PlatformError> type(const QString& character) override;
    Result<void, PlatformError> backspace() override;
    void finish() override;
    Result<quint16, PlatformError> heldModifiers() override;

    static constexpr int poolSize = 10;
    static constexpr int restoreDelayMs = 300;

private:
    Result<void, PlatformError> ready();
    bool findSpareKeys();
    // The keyboard's own key for a keysym, else a spare key.
    Result<void, PlatformError> pressKeysym(quint32 keysym);
    Result<void, PlatformError> typeOnSpareKey(quint32 keysym);
    // Lets go of held modifiers and, when asked, of Caps Lock.
    void prepareKeyboard(bool releaseCapsLock);
    void restoreCapsLock();
    void press(xcb_keycode_t code);
    Result<void, PlatformError> sent();
    void restoreSpareKeys();

    XcbConnection m_connection;
    bool m_checked = false;
    bool m_hasXTest = false;
    quint8 m_keysymsPerKeycode = 0;
    QList<xcb_keycode_t> m_spare;          // the pool, found afresh for each run
    QList<quint32> m_spareKeysym;          // what each pool key carries now (0: nothing)
    QHash<quint32, int> m_slotOfKeysym;    // keysym -> pool index
    int m_nextSlot = 0;
    QObject m_restoreContext; // a pending restore dies with it
    quint64 m_keysTyped = 0;  // a restore waits for a pause in typing
    bool m_capsLockReleased = false; // this run turned Caps Lock off
};
