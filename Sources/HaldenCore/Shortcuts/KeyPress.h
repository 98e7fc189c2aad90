#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <Qt>

#include <optional>

class KeyboardMap;

// A key press as the configuration stores a combination: the virtual key code of the key pressed and the modifier
// bits held (left side: key events carry no side).
struct KeyPress {
    quint16 keyCode = 0;
    ModifierSet modifiers;
    bool operator==(const KeyPress&) const = default;

    // The press of a key event. The key is the physical one: its unshifted symbol from `keyboard` (Shift+3 is the
    // 3 key with Shift, not "#"), else the symbol the event reports (X11's native virtual key; a keypad digit with
    // Num Lock), else Qt's key. None for a lone modifier or a key the configuration has no code for.
    static std::optional<KeyPress> of(int qtKey, quint32 nativeScanCode, quint32 nativeVirtualKey,
                                      Qt::KeyboardModifiers modifiers, KeyboardMap* keyboard);
};
