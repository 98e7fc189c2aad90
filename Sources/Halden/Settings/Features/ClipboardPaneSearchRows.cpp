/*
 * Supplies the Clipboard pane's entries for the settings search: a fixed table for the switches,
 * steppers and buttons, followed by rows derived from the shortcuts of the clipboard category. The
 * table's texts are literals of their own, so a control reworded in the pane needs the same edit
 * here.
 */
#include "Halden/Settings/Features/ClipboardPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text clipboardRows[] = {
    {"clipboard.enabled", "Clipboard Manager", "Keep a searchable history of what you copy.", S::clipboard, "doc.on.clipboard", "clipboard manager history copy paste turn on off"},
    {"clipboard.historySize", "History Size", "How many entries to keep.", S::clipboard, "list.bullet", "history size entries items limit number how many keep"},
    {"clipboard.retention", "Retention", "Older entries are removed automatically.", S::clipboard, "calendar", "retention days keep older entries remove expire age history"},
    {"clipboard.preserveOrder", "Preserve History Order", "Pasting an entry doesn't move it to the top.", S::clipboard, "arrow.uturn.backward", "preserve history order paste move top"},
    {"clipboard.clear", "Clear History", "Delete all entries except pinned ones.", S::clipboard, "trash", "clear history delete erase entries pinned"},
    {"clipboard.excludedApps", "Excluded Apps", nullptr, S::clipboard, "app.dashed", "excluded apps applications ignore never record password manager privacy"},
};
// clang-format on

} // namespace

// The shortcut overrides are left unnamed because the result doesn't depend on them.
QList<SettingsSearchResult> ClipboardPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // The shortcut rows get "clipboard.shortcut." for their ids; no id in the table starts that
    // way, so the two groups stay apart.
    return SettingsPaneSearchRows::rows(clipboardRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::clipboard, QStringLiteral("clipboard.shortcut."), S::clipboard,
                                                 QStringLiteral("clipboard paste"));
}
