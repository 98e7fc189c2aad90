/*
 * Registers the Home Assistant pane with the settings window and its search. A constant table of
 * rows feeds searchRows, and entry hands out that function together with the section, the sidebar
 * label and icon, and a factory that builds the pane.
 */
#include "Halden/Settings/Integrations/HomeAssistantPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text homeAssistantRows[] = {
    {"homeAssistant.baseURL", "Base URL", nullptr, SettingsSections::homeAssistant, "globe", "home assistant base url address server"},
    {"homeAssistant.token", "Access Token", nullptr, SettingsSections::homeAssistant, "key.fill", "home assistant long-lived access token keyring"},
    {"homeAssistant.connection", "Connection", nullptr, SettingsSections::homeAssistant, "checkmark.circle", "home assistant connection test save entities cached"},
    {"homeAssistant.entities", "Palette Entities", "Entities", SettingsSections::homeAssistant, "checklist", "home assistant palette entities choose no entities yet lights switches"},
    {"homeAssistant.trigger", "Palette Trigger", nullptr, SettingsSections::homeAssistant, "command", "home assistant palette trigger ha browse entities"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> HomeAssistantPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    // The table is the only input: neither the current configuration nor the shortcut overrides
    // change which rows are offered.
    return SettingsPaneSearchRows::rows(homeAssistantRows);
}

SettingsPaneEntry HomeAssistantPane::entry() {
    return {SettingsSections::homeAssistant, "Home Assistant", "house.fill", "homeAssistant", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The module is looked up by its key when the factory runs, not when the entry is
                // built, so it has to be registered by the time the pane is created.
                return new HomeAssistantPane(c.configManager, SettingsModules::shared().get<HomeAssistantModule>(QStringLiteral("homeAssistant")));
            },
            HomeAssistantPane::searchRows};
}
