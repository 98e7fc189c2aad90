/*
 * Builds the label and key-cap tables that PaletteShortcutHelpView::tableFor() falls back on when
 * a mode brings no help of its own. The file table is made anew for each call because one of its
 * rows depends on the terminal, while the clipboard table is fixed and shared. No key is bound
 * here, so changing a row changes the help text and nothing else.
 */
#include "CommandPalette/PaletteShortcuts.h"

namespace PaletteShortcuts {

namespace {
const QString ctrl = QStringLiteral("Ctrl");
const QString alt = QStringLiteral("Alt");
const QString shift = QStringLiteral("Shift");
const QString enter = QStringLiteral("Enter");
} // namespace

QList<ShortcutEntry> fileShortcuts(const std::optional<QString>& terminal) {
    QList<ShortcutEntry> table{
        {QStringLiteral("Open"), {enter}},
        {QStringLiteral("Preview"), {ctrl, QStringLiteral("Y")}},
        {QStringLiteral("Open With…"), {ctrl, QStringLiteral("O")}},
        {QStringLiteral("Show in File Manager"), {ctrl, shift, QStringLiteral("F")}},
        {QStringLiteral("Enclosing Folder"), {ctrl, alt, shift, QStringLiteral("F")}},
        {QStringLiteral("Show Info"), {ctrl, QStringLiteral("I")}},
        {QStringLiteral("Copy File"), {ctrl, shift, QStringLiteral("C")}},
        {QStringLiteral("Copy Name"), {ctrl, alt, QStringLiteral("N")}},
        {QStringLiteral("Copy Path"), {ctrl, alt, QStringLiteral("C")}},
        {QStringLiteral("Move to…"), {ctrl, QStringLiteral("M")}},
        {QStringLiteral("Copy to…"), {ctrl, shift, QStringLiteral("M")}},
        {QStringLiteral("Duplicate"), {ctrl, QStringLiteral("D")}},
        {QStringLiteral("Move to Trash"), {ctrl, alt, QStringLiteral("X")}},
        {QStringLiteral("Toggle Details"), {ctrl, alt, QStringLiteral("T")}},
    };
    // Index 4 puts the row between Show in File Manager and Enclosing Folder and takes the table
    // from 14 to 15 entries. A row added or removed above that point shifts the place, so the
    // index has to move with it.
    if (terminal) table.insert(4, {QStringLiteral("Open in ") + *terminal, {ctrl, QStringLiteral(".")}});
    return table;
}

// The table is built on the first call and kept until exit, which is why a reference can be
// returned.
const QList<ShortcutEntry>& clipboardShortcuts() {
    static const QList<ShortcutEntry> table{
        {QStringLiteral("Paste"), {enter}},
        {QStringLiteral("Preview"), {ctrl, QStringLiteral("Y")}},
        {QStringLiteral("Copy to Clipboard"), {ctrl, shift, QStringLiteral("C")}},
        {QStringLiteral("Pin / Unpin"), {ctrl, shift, QStringLiteral("P")}},
        {QStringLiteral("Delete Entry"), {ctrl, alt, QStringLiteral("X")}},
        {QStringLiteral("Toggle Details"), {ctrl, alt, QStringLiteral("T")}},
        {QStringLiteral("Multi-Select"), {ctrl, QStringLiteral("Click")}},
        {QStringLiteral("Range Select"), {shift, QStringLiteral("Click")}},
    };
    return table;
}

} // namespace PaletteShortcuts
