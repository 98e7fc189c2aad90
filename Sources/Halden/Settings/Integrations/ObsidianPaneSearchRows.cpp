/*
 * Registers the Obsidian pane with the settings window and its search: a constant row table
 * answers searchRows, and entry joins that function to the section, its sidebar label and icon,
 * and the pane's factory.
 */
#include "Halden/Settings/Integrations/ObsidianPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "CommandPalette/Tools/ObsidianCLI.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text obsidianRows[] = {
    {"obsidian.cli", "Obsidian CLI", nullptr, SettingsSections::obsidian, "terminal", "obsidian cli command line verified check content search"},
    {"obsidian.vault", "Preferred Vault", nullptr, SettingsSections::obsidian, "books.vertical", "obsidian preferred vault active"},
    {"obsidian.quickCapture", "Quick Capture", nullptr, SettingsSections::obsidian, "bolt.fill", "obsidian quick capture daily note ctrl enter"},
    {"obsidian.trigger", "Palette Trigger", nullptr, SettingsSections::obsidian, "command", "obsidian palette trigger ob mode"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> ObsidianPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    // Every search gets the same table, whatever the configuration or the shortcut overrides say.
    return SettingsPaneSearchRows::rows(obsidianRows);
}

SettingsPaneEntry ObsidianPane::entry() {
    return {SettingsSections::obsidian, "Obsidian", "book.closed", "obsidian", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The pane keeps both shared objects by reference and does not own them, so they
                // must live at least as long as it does.
                return new ObsidianPane(c.configManager, ObsidianVaultDetector::shared(), ObsidianCLI::shared());
            },
            ObsidianPane::searchRows};
}
