#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QList>
#include <QString>

// One line of the cheat sheet.
struct CheatSheetEntry {
    QString id;           // the binding's; a folded run's lowest-digit binding's followed by ".group"
    QString shortcutText; // Ctrl+Alt+1, or Ctrl+Alt+1–9 for a folded run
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
// "Ctrl+Alt+1" (ShortcutText::combination), "Key <code>" for a key without a name.
QString displayString(quint16 keyCode, ModifierSet modifiers);
// "Ctrl + Alt Shortcuts"; "Shortcuts" with no modifier.
QString modifierTitle(ModifierSet modifiers);
// Folds each run of three or more consecutive digit shortcuts with one prefix into a single line;
// the result is sorted by action name.
QList<CheatSheetEntry> collapseSequentialEntries(const QList<CheatSheetEntry>& entries);
// Text order of the sheet: case-sensitive, by Unicode scalar values after canonical normalisation.
bool textLess(const QString& a, const QString& b);
} // namespace CheatSheetDisplayHelper
