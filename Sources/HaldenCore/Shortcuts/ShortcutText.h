#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QString>
#include <QStringList>

// How a person reads a key combination on this desktop: "Ctrl+Alt+Shift+Super+K". Stored shortcuts keep their
// key codes and modifier bits; every text on screen that names keys comes from here (Command reads Super,
// Option Alt, Control Ctrl; keys as the desktop names them: Space, Enter, Backspace, Esc, Left, F5, ",").
namespace ShortcutText {
inline constexpr QChar separator = u'+';

// The modifier words in the desktop's order: Ctrl, Alt, Shift, Super.
QStringList modifierWords(AbstractModifierTypes types);
QString modifierWord(AbstractModifierTypes type); // one kind: "Super"

// The key's name, or "Key <code>" for a key code without one.
QString keyName(quint16 keyCode);

// "Ctrl+Alt+K"; the keys one by one ({"Ctrl", "Alt", "K"}) for key caps.
QString combination(quint16 keyCode, ModifierSet modifiers);
QStringList keys(quint16 keyCode, ModifierSet modifiers);
// The modifiers alone: "Ctrl+Alt"; empty for none.
QString modifiers(ModifierSet modifiers);

// Splits a combination text back into its key texts ("Ctrl+Alt+," gives {"Ctrl", "Alt", ","}; "Ctrl++" ends in "+").
QStringList split(const QString& combination);
} // namespace ShortcutText
