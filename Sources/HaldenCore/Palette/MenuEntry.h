#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// One entry of the tray menu, independent of the widget that shows it.
struct MenuEntry {
    enum class Kind { item, separator };

    Kind kind = Kind::item;
    QString title;
    QString action;         // the entry's action name; empty for parents and status lines
    QString shortcutText;   // a global combination shown beside the title; the menu binds no key itself
    QString toolTip;
    bool enabled = true;
    bool checked = false;
    int tag = 0;
    QVariant representedObject;
    QList<MenuEntry> submenu;
    // What choosing the entry does; the tray gives the shell's own entries theirs by `action`.
    std::function<void()> perform;

    static MenuEntry separator() {
        MenuEntry e;
        e.kind = Kind::separator;
        return e;
    }
    static MenuEntry item(const QString& title, const QString& action) {
        MenuEntry e;
        e.title = title;
        e.action = action;
        return e;
    }
    bool isSeparator() const { return kind == Kind::separator; }
};
