#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QList>
#include <QString>

// One line of the cheat sheet.
struct CheatSheetEntry {
    QString id;           // the binding's; a folded run's lowest-digit binding's followed by ".group"
    QString shortcutText; // ⌃⌥1, or ⌃⌥1–9 for a folded run
    QString actionName;
    bool operator==(const CheatSheetEntry&) const = default;
};

// One module's block of lines.
struct CheatSheetGroup {
    QString moduleName;
    QList<CheatSheetEntry> entries;
    bool operator==(const CheatSheetGroup&) const = default;
};

// The cheat sheet's texts. Pure; any thread.
namespace CheatSheetDisplayHelper {
// Modifier glyphs (⌃⌥⇧⌘) then the key's name, or "Key(<code>)" for a key without one.
QString displayString(quint16 keyCode, ModifierSet modifiers);
// "Control + Option Shortcuts"; "Shortcuts" with no modifier.
QString modifierTitle(ModifierSet modifiers);
// Folds each run of three or more consecutive digit shortcuts with one prefix into a single line;
// the result is sorted by action name.
QList<CheatSheetEntry> collapseSequentialEntries(const QList<CheatSheetEntry>& entries);
// Text order of the sheet: case-sensitive, by Unicode scalar values after canonical normalisation.
bool textLess(const QString& a, const QString& b);
} // namespace CheatSheetDisplayHelper
