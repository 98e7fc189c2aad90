#include "Platform/X11/X11KeyboardMap.h"

std::optional<quint32> X11KeyboardMap::unshiftedKeysym(quint32 nativeScanCode) {
    // X key codes run from 8 to 255.
    if (nativeScanCode < 8 || nativeScanCode > 255 || !m_connection.open()) return std::nullopt;
    m_connection.drainEvents(); // a changed layout arrives as a mapping notification
    const quint32 keysym = m_connection.keysymOf(xcb_keycode_t(nativeScanCode));
    if (keysym == 0) return std::nullopt;
    return keysym;
}
