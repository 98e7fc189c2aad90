/*
 * Supplies the settings search with its entries for the file manager pane. A fixed table describes
 * the pane's cards, each with a view id, a title, an optional subtitle, a symbol and extra search
 * words; the action shortcuts are added from the configuration, so the two sources together form
 * the result.
 */
#include "Halden/Settings/Files/FinderPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text finderRows[] = {
    {"finder.folders", "Folder Shortcuts", "Open a folder in the file manager with a shortcut", S::finder, "folder.fill", "folder folders shortcuts add folder open file manager"},
    {"finder.actions", "File Manager Shortcuts", nullptr, S::finder, "folder", "file manager action shortcuts shortcut copy path symlink terminal editor"},
    {"finder.filters", "File Type Filters", nullptr, S::finder, "doc", "file type filters filter alias extensions images documents"},
    {"finder.excluded", "Excluded Folders", nullptr, S::finder, "folder.badge.minus", "excluded folders exclude ignore hide search results"},
    {"finder.index", "Search Index", nullptr, S::finder, "magnifyingglass", "search index file index indexed folders depth subfolders"},
    {"finder.rebuild", "Rebuild Index", nullptr, S::finder, "arrow.clockwise", "rebuild index reindex refresh scan files"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> FinderPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // The fixed rows come first, then one call adds the finder category's shortcut names, with
    // "finder.action." as id prefix and "file manager" as extra text.
    return SettingsPaneSearchRows::rows(finderRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::finder, QStringLiteral("finder.action."), S::finder,
                                                 QStringLiteral("file manager"));
}
