/*
 * Builds the text of a shortcut from a key code and modifiers, and splits such text into its parts
 * again. Sides are dropped first, so left and right keys read the same.
 */
#include "HaldenCore/Shortcuts/ShortcutText.h"

#include "HaldenCore/Shortcuts/KeyCode.h"

namespace ShortcutText {

QStringList modifierWords(AbstractModifierTypes types) {
    QStringList words;
    // These tests fix the display order, which differs from the bit order: Alt comes before Shift.
    if (types.contains(AbstractModifierTypes::control)) words << QStringLiteral("Ctrl");
    if (types.contains(AbstractModifierTypes::option)) words << QStringLiteral("Alt");
    if (types.contains(AbstractModifierTypes::shift)) words << QStringLiteral("Shift");
    if (types.contains(AbstractModifierTypes::command)) words << QStringLiteral("Super");
    return words;
}

// An empty set gives an empty string; of several kinds, the first in display order wins.
QString modifierWord(AbstractModifierTypes type) { return modifierWords(type).value(0); }

QString keyName(quint16 keyCode) { return KeyCode::name(keyCode).value_or(QStringLiteral("Key %1").arg(keyCode)); }

QStringList keys(quint16 keyCode, ModifierSet modifiers) {
    return modifierWords(modifiers.abstractTypes()) << keyName(keyCode);
}

QString combination(quint16 keyCode, ModifierSet modifiers) { return keys(keyCode, modifiers).join(separator); }

QString modifiers(ModifierSet modifiers) { return modifierWords(modifiers.abstractTypes()).join(separator); }

QStringList split(const QString& combination) {
    QStringList parts;
    QString current;
    for (QChar c : combination) {
        // A separator with nothing before it is kept as text, so "Ctrl++" splits into "Ctrl" and
        // "+".
        if (c == separator && !current.isEmpty()) {
            parts << std::exchange(current, QString());
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) parts << current;
    return parts;
}

} // namespace ShortcutText
