#include "Halden/Settings/Integrations/HomeAssistantPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text homeAssistantRows[] = {
    {"homeAssistant.baseURL", "Base URL", nullptr, S::homeAssistant, "globe", "home assistant base url address server"},
    {"homeAssistant.token", "Access Token", nullptr, S::homeAssistant, "key.fill", "home assistant long-lived access token keyring"},
    {"homeAssistant.connection", "Connection", nullptr, S::homeAssistant, "checkmark.circle", "home assistant connection test save entities cached"},
    {"homeAssistant.entities", "Palette Entities", "Entities", S::homeAssistant, "checklist", "home assistant palette entities choose no entities yet lights switches"},
    {"homeAssistant.trigger", "Palette Trigger", nullptr, S::homeAssistant, "command", "home assistant palette trigger ha browse entities"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> HomeAssistantPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(homeAssistantRows);
}
