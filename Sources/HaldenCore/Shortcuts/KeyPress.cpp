/*
 * Turns the fields of a Qt key event into a stored key code and modifier bits. KeyPress::of turns
 * away lone modifier keys, has keyCodeOf find the code from up to three sources in order, then
 * translates the held modifiers.
 */
#include "HaldenCore/Shortcuts/KeyPress.h"

#include "Platform/KeyTranslation.h"
#include "Platform/KeyboardMap.h"

#include <QHash>

namespace {

bool isModifierKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_AltGr: case Qt::Key_CapsLock: return true;
    default: return false;
    }
}

// The keysym of a Qt key where the event names none: Latin-1 keys share their code with it.
std::optional<quint32> keysymOfQtKey(int qtKey) {
    // Qt reports Shift+Tab as Backtab, so that shares Tab's keysym; the Shift still arrives
    // through the event's modifiers.
    static const QHash<int, quint32> named{
        {Qt::Key_Escape, 0xff1b}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d}, {Qt::Key_Tab, 0xff09},
        {Qt::Key_Backtab, 0xff09}, {Qt::Key_Backspace, 0xff08}, {Qt::Key_Delete, 0xffff}, {Qt::Key_Up, 0xff52},
        {Qt::Key_Down, 0xff54}, {Qt::Key_Left, 0xff51}, {Qt::Key_Right, 0xff53}, {Qt::Key_Home, 0xff50},
        {Qt::Key_End, 0xff57}, {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}};
    if (named.contains(qtKey)) return named.value(qtKey);
    // Both numberings are consecutive, so the offset carries over: F5 is 4 past F1, giving 0xffbe
    // + 4 = 0xffc2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20) return 0xffbe + quint32(qtKey - Qt::Key_F1);
    if (qtKey >= 0x20 && qtKey <= 0xff) return quint32(qtKey);
    return std::nullopt;
}

std::optional<quint16> keyCodeOf(int qtKey, quint32 nativeScanCode, quint32 nativeVirtualKey, KeyboardMap* keyboard) {
    // If the unshifted symbol is unknown or has no key code, the search goes on to the next source
    // instead of ending here.
    if (keyboard && nativeScanCode)
        if (const auto unshifted = keyboard->unshiftedKeysym(nativeScanCode))
            if (const auto code = KeyTranslation::keyCodeForKeysym(*unshifted)) return code;
    // A nonzero native key is final: when it has no code the result is none, and the Qt key is not
    // tried.
    if (nativeVirtualKey) return KeyTranslation::keyCodeForKeysym(nativeVirtualKey);
    const auto keysym = keysymOfQtKey(qtKey);
    return keysym ? KeyTranslation::keyCodeForKeysym(*keysym) : std::nullopt;
}

} // namespace

std::optional<KeyPress> KeyPress::of(int qtKey, quint32 nativeScanCode, quint32 nativeVirtualKey,
                                     Qt::KeyboardModifiers modifiers, KeyboardMap* keyboard) {
    if (isModifierKey(qtKey)) return std::nullopt;
    const auto keyCode = keyCodeOf(qtKey, nativeScanCode, nativeVirtualKey, keyboard);
    if (!keyCode) return std::nullopt;
    ModifierSet set;
    // Ctrl+Shift gives 0x01 | 0x04 = 0x05. No right-side bit is ever set here, so a binding that
    // holds one cannot equal this set under the exact strategy.
    if (modifiers & Qt::ControlModifier) set.insert(ModifierSet::leftControl);
    if (modifiers & Qt::ShiftModifier) set.insert(ModifierSet::leftShift);
    if (modifiers & Qt::AltModifier) set.insert(ModifierSet::leftOption);
    if (modifiers & Qt::MetaModifier) set.insert(ModifierSet::leftCommand);
    return KeyPress{*keyCode, set};
}
