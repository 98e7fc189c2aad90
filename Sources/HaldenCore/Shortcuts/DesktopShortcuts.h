#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QList>
#include <QString>

#include <optional>

// Combinations the common Linux desktops keep for themselves out of the box, and the editing keys every
// application uses. Quorlin's default shortcuts stay clear of them; a refused shortcut is explained with them, and
// with the keys of window managers the defaults do not avoid (IceWM's), while those run.
namespace DesktopShortcuts {

struct Entry {
    QString holder;      // "GNOME", "KDE Plasma", "Xfce", "openbox", "input methods", "every application"
    quint16 keyCode = 0;
    ModifierSet modifiers; // both sides of each kind
    QString use;         // "the window menu"
};

// Every entry the defaults stay clear of, desktops first.
const QList<Entry>& all();

// Reads "Ctrl+Alt+T" (the words and key names on screen); none for a text that names no key.
std::optional<std::pair<quint16, ModifierSet>> parse(const QString& combination);

// The entries that hold the combination (modifier kinds compared, sides ignored).
QList<Entry> holders(quint16 keyCode, ModifierSet modifiers);

// Who keeps the combination, for a sentence: "openbox uses it for the window menu". The running desktop's entry
// wins (`currentDesktop` as runningDesktops gives it), then a running window manager's whose keys the defaults do
// not avoid ("IceWM uses it for the taskbar's address bar"); several holders and none running give "the desktop
// uses it for <use>" when they share the use, else "the desktop uses it"; none when no entry holds it.
std::optional<QString> holderText(quint16 keyCode, ModifierSet modifiers, const QString& currentDesktop);

// What runs, as holderText reads it: XDG_CURRENT_DESKTOP's names ("ubuntu:GNOME") and the first word of the name the
// window manager announces ("IceWM" of "IceWM 3.3.1 (Linux/x86_64)"), which a session without a desktop has alone.
QString runningDesktops(const QString& xdgCurrentDesktop, const std::optional<QString>& windowManagerName);

} // namespace DesktopShortcuts
