#pragma once

#include "Halden/Settings/SettingsSearchIndex.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

enum class ShortcutCategory;

// The searchable rows of the settings panes. Each pane declares its rows beside itself (`searchRows` of its
// class, named in its entry of SettingsPanes); this is where the index gathers them, and what they are made with.
namespace SettingsPaneSearchRows {

// One fixed row; `subtitle` may be null.
struct Text {
    const char* id;
    const char* title;
    const char* subtitle;
    SettingsSection section;
    const char* symbol;
    const char* keywords; // lower-case, single spaces
};
SettingsSearchResult row(const Text& text);
// Appends a table's rows in order.
template <size_t N> void append(QList<SettingsSearchResult>& rows, const Text (&table)[N]) {
    for (const Text& t : table) rows << row(t);
}
template <size_t N> QList<SettingsSearchResult> rows(const Text (&table)[N]) {
    QList<SettingsSearchResult> out;
    append(out, table);
    return out;
}

// The rows of every pane, in section order, each filed under its pane's section; the rows of a section the
// sidebar does not list are left out.
QList<SettingsSearchResult> all(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

// A row that carries a combination: its hint as subtitle, its words (and `words`) as keywords, its key for key
// searches.
SettingsSearchResult shortcutRow(const QString& id, const QString& title, SettingsSection section, const QString& icon,
                                 quint16 keyCode, ModifierSet modifiers, const QString& words);
// The palette's and the settings window's combinations in force, listed in General and in Shortcuts.
struct ApplicationShortcut {
    const char* id;
    const char* title;
    const char* icon;
    quint16 keyCode;
    ModifierSet modifiers;
    const char* words;
};
QList<ApplicationShortcut> applicationShortcuts(const HaldenConfig& config);

// A pane's own shortcut list by name, as the pane shows it: a row per shortcut of `category` (of `module` only,
// when given; numbered families as one row), found by "shortcut" and `keywords` too.
QList<SettingsSearchResult> shortcutNames(const HaldenConfig& config, ShortcutCategory category, const QString& idPrefix,
                                          SettingsSection section, const QString& keywords,
                                          const std::optional<QString>& module = std::nullopt);

} // namespace SettingsPaneSearchRows
