/*
 * Supplies the settings search with two fixed rows of the Applications pane, the launcher switch
 * and "Add App". Neither argument is read, so a change of configuration or of shortcut overrides
 * does not alter the table handed on here.
 */
#include "Halden/Settings/Apps/ApplicationsPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text applicationsRows[] = {
    {"applications.enabled", "Application Launcher", "Launch or switch to apps with a shortcut.", S::applications, "app.badge", "application launcher launch switch to apps shortcut turn on off"},
    {"applications.add", "Add App", nullptr, S::applications, "plus.circle.fill", "add app application binding shortcut folder website"},
};
// clang-format on

} // namespace

// The bindings themselves are the index's own rows.
QList<SettingsSearchResult> ApplicationsPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(applicationsRows);
}
