#pragma once

#include <QtGlobal>

#include <optional>

// The one table between the configuration's virtual key codes and modifier bits and X11's keysyms and masks.
// Option is Alt, Command is Super; sides come from the _L/_R keysyms. Nothing else knows X11 key codes.
namespace KeyTranslation {

// X11 core modifier masks.
inline constexpr quint16 x11ShiftMask = 1 << 0;
inline constexpr quint16 x11LockMask = 1 << 1;
inline constexpr quint16 x11ControlMask = 1 << 2;
inline constexpr quint16 x11Mod1Mask = 1 << 3; // Alt
inline constexpr quint16 x11Mod2Mask = 1 << 4; // Num Lock
inline constexpr quint16 x11Mod4Mask = 1 << 6; // Super

std::optional<quint32> keysymForKeyCode(quint16 keyCode);
// Letters match in either case.
std::optional<quint16> keyCodeForKeysym(quint32 keysym);

// The X11 mask that grabs a combination of these modifier bits (sides are not distinguishable in a grab).
quint16 x11MaskForModifiers(quint16 modifierBits);
// Modifier bits from an X11 state mask; without side information the left bits are used.
quint16 modifiersForX11Mask(quint16 mask);

// The modifier bit of a modifier keysym (Shift_R gives right Shift, 0x08); none for other keys.
std::optional<quint16> modifierBitForKeysym(quint32 keysym);
// The keysym of one side-specific modifier bit.
std::optional<quint32> keysymForModifierBit(quint16 bit);

// Keyboard taps report modifiers as an event flag word: one family flag per modifier kind, the Caps Lock flag,
// and one device flag per side.
inline constexpr quint64 eventFlagCapsLock = 0x10000;
inline constexpr quint64 eventFlagShift = 0x20000;
inline constexpr quint64 eventFlagControl = 0x40000;
inline constexpr quint64 eventFlagOption = 0x80000;
inline constexpr quint64 eventFlagCommand = 0x100000;

// The device flag of one side-specific modifier bit (left Control 0x1 ... right Control 0x2000); 0 for other bits.
quint64 deviceFlagForModifierBit(quint16 bit);
// The flag word of held modifier bits: every side's device flag and its family's flag.
quint64 eventFlagsForModifiers(quint16 modifierBits);

} // namespace KeyTranslation
