#pragma once

#include "Halden/Settings/SettingsSearchIndex.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <functional>

// The searchable rows of the settings panes. Each pane lists its titles and rows with the words people use for
// them; a pane that lands later adds its own through `add`, the one way into the index.
namespace SettingsPaneSearchRows {
using Provider = std::function<QList<SettingsSearchResult>(const HaldenConfig&)>;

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

// Registers a pane's rows (once, at start, on the main thread).
void add(SettingsSection section, Provider provider);
// The rows of every pane, built-in ones first, then those added, each in its own order.
QList<SettingsSearchResult> all(const HaldenConfig& config);

// A row per shortcut of the Shortcuts list (the catalogue with the user's changes; families as one row), found by
// its combination when it has one, plus the palette and settings combinations in General and in Shortcuts.
QList<SettingsSearchResult> shortcutRows(const HaldenConfig& config, const QList<ShortcutBinding>& overrides);
} // namespace SettingsPaneSearchRows
