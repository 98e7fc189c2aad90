#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QString>

// What a combination needs to be taken for the whole desktop. A global grab of a typing key with no modifier or
// Shift only would swallow that key (capital letters included) in every application, so it needs Ctrl, Alt or
// Super, as GNOME and KDE ask. Function keys and the volume keys may stand alone; the navigation keys need at least
// Shift (a bare arrow would stop moving in every list and editor).
namespace GlobalCombination {
inline const QString missingModifierReason = QStringLiteral("Add Ctrl, Alt or Super");

// F1–F20, the volume keys, the arrows, Home, End, Page Up and Page Down: the keys exempt from Ctrl, Alt or Super.
bool isStandaloneKey(quint16 keyCode);
// Whether the combination may be bound globally as far as its modifiers go.
bool hasEnoughModifiers(quint16 keyCode, ModifierSet modifiers);
} // namespace GlobalCombination
