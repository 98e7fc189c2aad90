/*
 * Builds the settings search rows for window management by joining two lists: a fixed table for
 * the switches, then the names of the shortcuts in the windowManagement category. The table takes
 * nothing from the configuration, so a switch has its row whether it is on or off.
 */
#include "Halden/Settings/Features/WindowManagementPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text windowRows[] = {
    {"windows.enabled", "Window Management", "Snap and arrange windows with shortcuts", S::windowManagement, "rectangle.grid.2x2", "windows window management snap arrange tile halves"},
    {"windows.smartOpen", "Smart Open", nullptr, S::windowManagement, "sparkles", "smart open new apps half screen place"},
    {"windows.animations", "Snap Animations", nullptr, S::windowManagement, "wand.and.stars", "snap animations animate motion"},
    {"windows.overlay", "Snap Overlay", nullptr, S::windowManagement, "square.dashed", "snap overlay preview target position"},
};
// clang-format on

} // namespace

// The overrides parameter has no name because nothing here reads it; the configuration goes to the
// shortcut half alone.
QList<SettingsSearchResult> WindowManagementPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // Every window shortcut by its name, as the pane lists them.
    return SettingsPaneSearchRows::rows(windowRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::windowManagement, QStringLiteral("windows."),
                                                 S::windowManagement, QStringLiteral("window"));
}
