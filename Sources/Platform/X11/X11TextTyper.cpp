/*
 * Turns characters into XTEST key presses: each call checks the connection, lets go of modifiers,
 * presses a key the map already has or a spare one given the wanted keysym, and flushes. Requests
 * share one connection, so a remapped key and its press reach the server in the order written. The
 * spare keys and a Caps Lock turned off outlive the call that changed them: finish() puts the lock
 * back at once and the keys after a pause, and the destructor does both without waiting.
 */
#include "Platform/X11/X11TextTyper.h"

#include "Platform/KeyTranslation.h"
#include "Platform/X11/XcbXkb.h"

#include <QTimer>

#include <xcb/xtest.h>

#include <vector>

namespace {

const QString feature = QStringLiteral("Typing text");

constexpr quint32 returnKeysym = 0xff0d, tabKeysym = 0xff09, backSpaceKeysym = 0xff08;

// 'A' (U+0041) gives 0x41, while the euro sign (U+20AC) gives 0x010020ac. Control codes fall
// outside both ranges and take the offset too.
quint32 keysymForCodePoint(char32_t u) {
    if ((u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff)) return quint32(u);
    return 0x01000000u + quint32(u);
}

} // namespace

X11TextTyper::~X11TextTyper() {
    restoreCapsLock();
    restoreSpareKeys();
}

Result<void, PlatformError> X11TextTyper::ready() {
    if (!m_connection.open()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    if (!m_checked) {
        m_checked = true;
        m_hasXTest = m_connection.queryExtension("XTEST");
    }
    if (!m_hasXTest) return failure(PlatformError::notAvailable(feature, QStringLiteral("no XTEST extension")));
    m_connection.drainEvents();
    // Counted before a key goes out: a restore left pending by an earlier finish() then sees
    // another number and leaves the spare keys alone.
    ++m_keysTyped;
    return {};
}

Result<void, PlatformError> X11TextTyper::type(const QString& character) {
    if (auto ok = ready(); !ok) return ok;
    prepareKeyboard(true);
    // A carriage return with its line feed is one press of Return, not two.
    if (character == u"\n" || character == u"\r" || character == u"\r\n") return pressKeysym(returnKeysym);
    if (character == u"\t") return pressKeysym(tabKeysym);
    // toUcs4() joins surrogate pairs, so U+1F600 is one press with keysym 0x0101f600. An empty
    // string presses nothing.
    for (char32_t u : character.toUcs4())
        if (auto ok = typeOnSpareKey(keysymForCodePoint(u)); !ok) return ok;
    return sent();
}

Result<void, PlatformError> X11TextTyper::backspace() {
    if (auto ok = ready(); !ok) return ok;
    prepareKeyboard(false);
    return pressKeysym(backSpaceKeysym);
}

Result<void, PlatformError> X11TextTyper::pressKeysym(quint32 keysym) {
    const QList<xcb_keycode_t> codes = m_connection.keycodesForKeysym(keysym);
    if (codes.isEmpty()) {
        if (auto ok = typeOnSpareKey(keysym); !ok) return ok;
    } else {
        press(codes.first());
    }
    return sent();
}

bool X11TextTyper::findSpareKeys() {
    xcb_connection_t* c = m_connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Key codes 8 to 255 make 248 rows, which still fits the request's 8-bit count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbPtr<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0) return false;
    m_keysymsPerKeycode = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    // From the top: the highest key codes are the ones no physical key sends.
    for (int i = count - 1; i >= 0 && m_spare.size() < poolSize; --i) {
        bool empty = true;
        // The map is one flat table, a row of keysyms per key code: with 7 per code, row 247
        // starts at 1729. A single symbol at any level rules the key out.
        for (int level = 0; level < m_keysymsPerKeycode && empty; ++level)
            empty = syms[i * m_keysymsPerKeycode + level] == 0;
        if (empty) m_spare.append(xcb_keycode_t(setup->min_keycode + i));
    }
    m_spareKeysym = QList<quint32>(m_spare.size(), 0);
    return !m_spare.isEmpty();
}

Result<void, PlatformError> X11TextTyper::typeOnSpareKey(quint32 keysym) {
    if (m_spare.isEmpty() && !findSpareKeys())
        return failure(PlatformError::failed(feature, QStringLiteral("the keyboard has no spare key code")));
    int slot = m_slotOfKeysym.value(keysym, -1);
    if (slot < 0) {
        // Slots are taken in turn: with ten of them, the eleventh new keysym goes back to slot 0.
        slot = m_nextSlot;
        m_nextSlot = (m_nextSlot + 1) % int(m_spare.size());
        // The slot's old keysym must be forgotten, or a later lookup would press this key for a
        // symbol it no longer carries. An unused slot holds 0, which the hash never contains.
        m_slotOfKeysym.remove(m_spareKeysym[slot]);
        // With the same keysym at each level, it does not matter which level the keyboard state
        // picks.
        const std::vector<xcb_keysym_t> levels(m_keysymsPerKeycode, keysym);
        xcb_change_keyboard_mapping(m_connection.get(), 1, m_spare[slot], m_keysymsPerKeycode, levels.data());
        m_spareKeysym[slot] = keysym;
        m_slotOfKeysym.insert(keysym, slot);
    }
    press(m_spare[slot]);
    return {};
}

void X11TextTyper::press(xcb_keycode_t code) {
    xcb_connection_t* c = m_connection.get();
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
}

Result<void, PlatformError> X11TextTyper::sent() {
    // press() only queues its events; without the flush the last keys could stay in the client's
    // buffer.
    xcb_flush(m_connection.get());
    if (m_connection.hasError()) return failure(PlatformError::failed(feature, QStringLiteral("X11 connection lost")));
    return {};
}

// The user's Shift, Control, Alt or Super would turn a typed key into a shortcut: they are let go first. Caps Lock
// would make capitals of the letters on spare keys: while it is on it is let go too, checked before every key, so a
// Caps Lock the user presses during the run counts as well. Both questions take one round trip.
void X11TextTyper::prepareKeyboard(bool releaseCapsLock) {
    xcb_connection_t* c = m_connection.get();
    const bool askLock = releaseCapsLock && m_connection.useXkb();
    // Asked before the keymap reply is waited for and read after it, which is what saves the
    // second round trip. When the lock is not asked about, the empty cookie is never read.
    const xcb_xkb_get_state_cookie_t stateCookie =
        askLock ? xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD) : xcb_xkb_get_state_cookie_t{};
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    // 1 << 7 is X's Mod5 bit. Only keys reported down get a release; without a keymap reply typing
    // goes on with the modifiers as they are.
    if (keymap)
        for (quint16 mask : {KeyTranslation::x11ShiftMask, KeyTranslation::x11ControlMask, KeyTranslation::x11Mod1Mask,
                             KeyTranslation::x11Mod4Mask, quint16(1 << 7)})
            for (xcb_keycode_t code : m_connection.modifierKeycodes(mask))
                if (XcbConnection::isKeyDown(keymap.get(), code))
                    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, m_connection.root(), 0, 0, 0);
    if (!askLock) return;
    XcbPtr<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(c, stateCookie, nullptr));
    if (!state || !(state->lockedMods & XCB_MOD_MASK_LOCK)) return;
    // The first mask names the locks to change and the second their new value, so only Lock is
    // cleared and Num Lock stays.
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0, 0);
    // Set only after a lock was really found on, so restoreCapsLock() cannot turn on one the user
    // had off.
    m_capsLockReleased = true;
}

// The target reads the lock's change after the last key, in the order the server sent them.
void X11TextTyper::restoreCapsLock() {
    if (!m_capsLockReleased || !m_connection.isOpen()) return;
    m_capsLockReleased = false;
    xcb_xkb_latch_lock_state(m_connection.get(), XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_LOCK, 0, 0, 0, 0, 0);
    xcb_flush(m_connection.get());
}

void X11TextTyper::finish() {
    restoreCapsLock();
    if (m_spare.isEmpty()) return;
    // After two calls with no typing between, both timers pass the test, but the second finds the
    // pool empty and does nothing.
    QTimer::singleShot(restoreDelayMs, &m_restoreContext, [this, typed = m_keysTyped] {
        if (m_keysTyped == typed) restoreSpareKeys(); // else a new run uses the keys
    });
}

void X11TextTyper::restoreSpareKeys() {
    if (!m_connection.isOpen() || m_spare.isEmpty()) return;
    // A row of zeros makes the key symbolless again, which is how findSpareKeys() recognises it in
    // the next run.
    const std::vector<xcb_keysym_t> none(m_keysymsPerKeycode, 0);
    for (qsizetype i = 0; i < m_spare.size(); ++i)
        if (m_spareKeysym[i] != 0)
            xcb_change_keyboard_mapping(m_connection.get(), 1, m_spare[i], m_keysymsPerKeycode, none.data());
    // A round trip, so the map is whole again when the run is over.
    xcb_connection_t* c = m_connection.get();
    XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    m_spare.clear();
    m_spareKeysym.clear();
    m_slotOfKeysym.clear();
    m_nextSlot = 0;
}

Result<quint16, PlatformError> X11TextTyper::heldModifiers() {
    // Does not go through ready(): asking for modifiers needs no XTEST and does not hold back a
    // pending restore.
    if (!m_connection.open()) return failure(PlatformError::notAvailable(feature, m_connection.failure()));
    xcb_connection_t* c = m_connection.get();
    if (!m_connection.useXkb()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no XKB extension")));
    XcbPtr<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state) return failure(PlatformError::failed(feature, QStringLiteral("no keyboard state")));
    // The modifiers of keys held down; latched and locked ones (Caps Lock, Num Lock) do not count.
    return KeyTranslation::modifiersForX11Mask(state->baseMods);
}
