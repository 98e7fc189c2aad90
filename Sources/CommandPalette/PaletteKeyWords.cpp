#include "CommandPalette/PaletteKeyWords.h"

#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QHash>

#include <algorithm>

namespace PaletteKeyWords {

QStringList badgeWords(const QString& hint) {
    static const QHash<QChar, QString> keys{
        {QChar(0x21A9), QStringLiteral("Enter")}, {QChar(0x23CE), QStringLiteral("Enter")}, {QChar(0x232B), QStringLiteral("Backspace")},
        {QChar(0x2326), QStringLiteral("Delete")}, {QChar(0x238B), QStringLiteral("Esc")},  {QChar(0x21E5), QStringLiteral("Tab")},
        {QChar(0x2190), QStringLiteral("Left")},   {QChar(0x2192), QStringLiteral("Right")}, {QChar(0x2191), QStringLiteral("Up")},
        {QChar(0x2193), QStringLiteral("Down")},   {QChar(0x2423), QStringLiteral("Space")},
    };
    // Hints made by ShortcutText already read "Ctrl+Alt+K": one badge per key.
    static const QString glyphs = QStringLiteral("\u2303\u2325\u21E7\u2318");
    if (std::none_of(hint.begin(), hint.end(), [](QChar c) { return glyphs.contains(c); }) && hint.size() > 1 &&
        hint.contains(ShortcutText::separator))
        return ShortcutText::split(hint);
    bool ctrl = false, alt = false, shift = false, super = false;
    QString rest;
    for (QChar c : hint) {
        switch (c.unicode()) {
        case 0x2303: ctrl = true; break;  // ⌃
        case 0x2325: alt = true; break;   // ⌥
        case 0x21E7: shift = true; break; // ⇧
        case 0x2318: super = true; break; // ⌘
        default: rest += keys.value(c, QString(c));
        }
    }
    QStringList words;
    if (ctrl) words << QStringLiteral("Ctrl");
    if (alt) words << QStringLiteral("Alt");
    if (shift) words << QStringLiteral("Shift");
    if (super) words << QStringLiteral("Super");
    rest = rest.trimmed();
    if (rest == QLatin1String(" ") || rest.compare(QLatin1String("space"), Qt::CaseInsensitive) == 0) rest = QStringLiteral("Space");
    if (!rest.isEmpty()) words << (rest.size() == 1 ? rest.toUpper() : rest);
    return words;
}

QString text(const QString& glyphHint) { return badgeWords(glyphHint).join(QLatin1Char('+')); }

} // namespace PaletteKeyWords
