#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The key tables the palette's shortcut help lists. Display data only: the keys themselves are handled by the
// panel's key commands. Inside the palette Ctrl stands for the other platform's Command and Alt for Option.
namespace PaletteShortcuts {

struct ShortcutEntry {
    QString label;
    QStringList keys; // one key cap each
    bool operator==(const ShortcutEntry&) const = default;
};

const QList<ShortcutEntry>& fileShortcuts();
const QList<ShortcutEntry>& clipboardShortcuts();
const QList<ShortcutEntry>& githubShortcuts();

} // namespace PaletteShortcuts
