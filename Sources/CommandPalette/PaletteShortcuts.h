#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The key tables the palette's shortcut help lists (a mode may bring its own). Display data only: the keys themselves are handled by the
// panel's key commands. Inside the palette Ctrl stands for the other platform's Command and Alt for Option.
namespace PaletteShortcuts {

struct ShortcutEntry {
    QString label;
    QStringList keys; // one key cap each
    bool operator==(const ShortcutEntry&) const = default;
};

// "Open in <terminal>" only with a terminal to open.
QList<ShortcutEntry> fileShortcuts(const std::optional<QString>& terminal);
const QList<ShortcutEntry>& clipboardShortcuts();

} // namespace PaletteShortcuts
