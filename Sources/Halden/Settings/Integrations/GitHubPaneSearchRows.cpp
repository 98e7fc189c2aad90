#include "Halden/Settings/Integrations/GitHubPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text githubRows[] = {
    {"github.token", "Personal Access Token", nullptr, S::github, "key.fill", "github personal access token pat repo scope keyring"},
    {"github.connection", "Connection", nullptr, S::github, "checkmark.circle", "github connection test save repositories cached"},
    {"github.folders", "Local Repositories", nullptr, S::github, "folder", "github local repositories clones folders no directories add directory"},
    {"github.trigger", "Palette Trigger", nullptr, S::github, "command", "github palette trigger gh search repositories"},
    {"github.ctrlEnter", "Ctrl+Enter", "Runs on the selected repository.", S::github, "command", "github ctrl enter quick action repository"},
    {"github.shiftEnter", "Shift+Enter", "Runs on the selected repository.", S::github, "command", "github shift enter quick action repository"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> GitHubPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(githubRows);
}
