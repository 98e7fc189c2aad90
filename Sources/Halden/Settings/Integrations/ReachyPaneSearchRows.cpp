/*
 * Registers the Reachy pane with the settings window and its search: a constant row table answers
 * searchRows, and entry joins that function to the section, its sidebar label and icon, and the
 * pane's factory.
 */
#include "Halden/Settings/Integrations/ReachyPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Integrations/ReachyModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text reachyRows[] = {
    {"reachy.url", "Agent URL", nullptr, SettingsSections::reachy, "link", "reachy agent url address robot"},
    {"reachy.connection", "Connection", nullptr, SettingsSections::reachy, "checkmark.circle", "reachy connection test health voice"},
    {"reachy.music", "Music on this computer", nullptr, SettingsSections::reachy, "speaker.wave.2", "reachy music volume lower while talking"},
    {"reachy.behavior", "While Reachy Is Talking", nullptr, SettingsSections::reachy, "speaker.wave.2", "reachy talking lower volume none"},
    {"reachy.ceiling", "Volume Ceiling", nullptr, SettingsSections::reachy, "speaker.wave.2", "reachy volume ceiling percent"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> ReachyPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    // The rows are the same for every configuration, so the volume ceiling can be found even while
    // the pane hides it.
    return SettingsPaneSearchRows::rows(reachyRows);
}

SettingsPaneEntry ReachyPane::entry() {
    return {SettingsSections::reachy, "Reachy", "figure.wave", "reachy", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The pane shares ownership of the module and accepts an empty pointer, which its
                // connection test reports as unavailable.
                return new ReachyPane(c.configManager, SettingsModules::shared().get<ReachyModule>(QStringLiteral("reachy")));
            },
            ReachyPane::searchRows};
}
