#pragma once

#include <QStringList>

// Shortcut hints of palette items come in the stored glyph form ("⌃⌥⌘K", "⌥1") or already in words from
// ShortcutText ("Ctrl+Alt+Super+K"); on screen they read as the Linux desktop names keys: one badge per word,
// modifiers first in the order Ctrl, Alt, Shift, Super.
namespace PaletteKeyWords {
QStringList badgeWords(const QString& glyphHint);
QString text(const QString& glyphHint); // the words joined with "+"
} // namespace PaletteKeyWords
