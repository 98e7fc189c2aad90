#pragma once

#include "Platform/PanelWindowing.h"
#include "Platform/X11/XcbConnection.h"

#include <QString>
#include <Qt>

namespace X11HeldKey {

// A key press taken by a keyboard hold, as a panel gets it: its X key code, the keysym of its shift level from
// `connection`'s keyboard map, its text (Latin-1 keysyms are their own characters; empty for other keys) and the
// held modifiers.
inline HeldKeyPress of(XcbConnection& connection, const xcb_key_press_event_t* key) {
    HeldKeyPress held;
    held.nativeScanCode = key->detail;
    held.keysym = connection.keysymOf(key->detail, (key->state & XCB_MOD_MASK_SHIFT) ? 1 : 0);
    if (key->state & XCB_MOD_MASK_SHIFT) held.modifiers |= Qt::ShiftModifier;
    if (key->state & XCB_MOD_MASK_CONTROL) held.modifiers |= Qt::ControlModifier;
    if (key->state & XCB_MOD_MASK_1) held.modifiers |= Qt::AltModifier;
    if (key->state & XCB_MOD_MASK_4) held.modifiers |= Qt::MetaModifier;
    const quint32 k = held.keysym;
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) held.text = QString(QChar(char16_t(k)));
    return held;
}

} // namespace X11HeldKey
