#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Every application desktop entry GIO knows, read once and read again only when something in an applications
// folder changed (a file added, removed, renamed or rewritten) or the XDG data folders are others. Every entry
// is parsed on a read; the catalogue, the workspace's window matching and the settings ask often.
struct DesktopEntryInfo {
    QString id;             // "org.gnome.Calculator.desktop"
    QString name;           // localised
    QString iconName;
    QString startupWMClass;
    QString program;        // lower-cased file name of the Exec program
    QStringList categories;
    QString genericName;    // localised; "Terminal emulator"
    QString comment;        // localised
    bool shown = false;     // listed in menus (not NoDisplay, shown in this desktop)
};

namespace DesktopEntryIndex {

// Any thread. The applications folders in precedence order, each one's entries by file name; an earlier
// folder's entry (even a hidden one) masks a later one with the same desktop id.
std::shared_ptr<const QList<DesktopEntryInfo>> entries();
// What the folders looked like at the last read; tests and the benchmark use it to tell a read from a reuse.
quint64 generation();

} // namespace DesktopEntryIndex
