#pragma once

#include <QtGlobal>

#include <optional>

// The keyboard's layout as the window system holds it. Main thread.
class KeyboardMap {
public:
    virtual ~KeyboardMap() = default;

    // The symbol a key gives at its first level, without Shift ("3" for the key of Shift+3's "#"), from the native
    // scan code a key event carries (the X key code on X11); none for a scan code the keyboard does not have.
    virtual std::optional<quint32> unshiftedKeysym(quint32 nativeScanCode) = 0;
};
