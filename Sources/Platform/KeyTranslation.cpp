#include "Platform/KeyTranslation.h"

#include <QHash>

namespace KeyTranslation {

namespace {

struct Pair {
    quint16 keyCode;
    quint32 keysym;
};

// Virtual key codes of the ANSI layout against X11 keysyms.
constexpr Pair table[] = {
    {0, 0x61}, {1, 0x73}, {2, 0x64}, {3, 0x66}, {4, 0x68}, {5, 0x67}, {6, 0x7a}, {7, 0x78}, {8, 0x63}, {9, 0x76},
    {10, 0xa7}, // section sign (ISO key)
    {11, 0x62}, {12, 0x71}, {13, 0x77}, {14, 0x65}, {15, 0x72}, {16, 0x79}, {17, 0x74},
    {18, 0x31}, {19, 0x32}, {20, 0x33}, {21, 0x34}, {22, 0x36}, {23, 0x35}, {24, 0x3d}, {25, 0x39}, {26, 0x37},
    {27, 0x2d}, {28, 0x38}, {29, 0x30}, {30, 0x5d}, {31, 0x6f}, {32, 0x75}, {33, 0x5b}, {34, 0x69}, {35, 0x70},
    {36, 0xff0d}, // Return
    {37, 0x6c}, {38, 0x6a}, {39, 0x27}, {40, 0x6b}, {41, 0x3b}, {42, 0x5c}, {43, 0x2c}, {44, 0x2f}, {45, 0x6e},
    {46, 0x6d}, {47, 0x2e},
    {48, 0xff09}, // Tab
    {49, 0x20},   // space
    {50, 0x60},   // grave
    {51, 0xff08}, // Delete (backspace)
    {53, 0xff1b}, // Escape
    {54, 0xffec}, {55, 0xffeb}, // right and left Command: Super
    {56, 0xffe1}, {57, 0xffe5}, {58, 0xffe9}, {59, 0xffe3}, // Shift, Caps Lock, Option (Alt), Control
    {60, 0xffe2}, {61, 0xffea}, {62, 0xffe4},               // right Shift, right Option, right Control
    {64, 0xffce}, // F17
    {65, 0xffae}, {67, 0xffaa}, {69, 0xffab}, {71, 0xff7f}, // keypad . * + clear (Num Lock)
    {72, 0x1008ff13}, {73, 0x1008ff11}, {74, 0x1008ff12},  // volume up, down, mute
    {75, 0xffaf}, {76, 0xff8d}, {78, 0xffad},               // keypad / enter -
    {79, 0xffcf}, {80, 0xffd0}, {81, 0xffbd},               // F18 F19 keypad =
    {82, 0xffb0}, {83, 0xffb1}, {84, 0xffb2}, {85, 0xffb3}, {86, 0xffb4}, {87, 0xffb5}, {88, 0xffb6}, {89, 0xffb7},
    {90, 0xffd1}, {91, 0xffb8}, {92, 0xffb9},               // F20 keypad 8 9
    {96, 0xffc2}, {97, 0xffc3}, {98, 0xffc4}, {99, 0xffc0}, {100, 0xffc5}, {101, 0xffc6}, {103, 0xffc8}, // F5 F6 F7 F3 F8 F9 F11
    {105, 0xffca}, {106, 0xffcd}, {107, 0xffcb}, {109, 0xffc7}, {111, 0xffc9}, {113, 0xffcc},           // F13 F16 F14 F10 F12 F15
    {114, 0xff63}, {115, 0xff50}, {116, 0xff55}, {117, 0xffff}, {118, 0xffc1}, {119, 0xff57},           // Help (Insert) Home PgUp Del F4 End
    {120, 0xffbf}, {121, 0xff56}, {122, 0xffbe},                                                        // F2 PgDn F1
    {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52},                                         // arrows
};

struct ModifierKey {
    quint16 bit;
    quint32 keysym;
};

constexpr ModifierKey modifierKeys[] = {
    {0x01, 0xffe3}, {0x02, 0xffe4}, {0x04, 0xffe1}, {0x08, 0xffe2},
    {0x10, 0xffe9}, {0x20, 0xffea}, {0x40, 0xffeb}, {0x80, 0xffec},
};

struct DeviceFlag {
    quint16 bit;
    quint64 device;
    quint64 family;
};

constexpr DeviceFlag deviceFlags[] = {
    {0x01, 0x1, eventFlagControl}, {0x02, 0x2000, eventFlagControl}, {0x04, 0x2, eventFlagShift},
    {0x08, 0x4, eventFlagShift},   {0x10, 0x20, eventFlagOption},    {0x20, 0x40, eventFlagOption},
    {0x40, 0x8, eventFlagCommand}, {0x80, 0x10, eventFlagCommand},
};

quint32 lowerLatin(quint32 keysym) { return (keysym >= 0x41 && keysym <= 0x5a) ? keysym + 0x20 : keysym; }

// Other names of the Alt keys.
quint32 canonicalAltKeysym(quint32 keysym) {
    switch (keysym) {
    case 0xfe03: return 0xffea; // ISO_Level3_Shift is the right Alt on many layouts
    case 0xffe7: return 0xffe9; // Meta_L
    case 0xffe8: return 0xffea; // Meta_R
    default: return keysym;
    }
}

} // namespace

std::optional<quint32> keysymForKeyCode(quint16 keyCode) {
    for (const Pair& p : table)
        if (p.keyCode == keyCode) return p.keysym;
    return std::nullopt;
}

std::optional<quint16> keyCodeForKeysym(quint32 keysym) {
    keysym = canonicalAltKeysym(lowerLatin(keysym));
    for (const Pair& p : table)
        if (p.keysym == keysym) return p.keyCode;
    return std::nullopt;
}

quint16 x11MaskForModifiers(quint16 bits) {
    quint16 mask = 0;
    if (bits & 0x03) mask |= x11ControlMask;
    if (bits & 0x0C) mask |= x11ShiftMask;
    if (bits & 0x30) mask |= x11Mod1Mask;
    if (bits & 0xC0) mask |= x11Mod4Mask;
    return mask;
}

quint16 modifiersForX11Mask(quint16 mask) {
    quint16 bits = 0;
    if (mask & x11ControlMask) bits |= 0x01;
    if (mask & x11ShiftMask) bits |= 0x04;
    if (mask & x11Mod1Mask) bits |= 0x10;
    if (mask & x11Mod4Mask) bits |= 0x40;
    return bits;
}

std::optional<quint16> modifierBitForKeysym(quint32 keysym) {
    keysym = canonicalAltKeysym(keysym);
    for (const ModifierKey& m : modifierKeys)
        if (m.keysym == keysym) return m.bit;
    return std::nullopt;
}

std::optional<quint32> keysymForModifierBit(quint16 bit) {
    for (const ModifierKey& m : modifierKeys)
        if (m.bit == bit) return m.keysym;
    return std::nullopt;
}

quint64 deviceFlagForModifierBit(quint16 bit) {
    for (const DeviceFlag& f : deviceFlags)
        if (f.bit == bit) return f.device;
    return 0;
}

quint64 eventFlagsForModifiers(quint16 modifierBits) {
    quint64 flags = 0;
    for (const DeviceFlag& f : deviceFlags)
        if (modifierBits & f.bit) flags |= f.device | f.family;
    return flags;
}

} // namespace KeyTranslation
