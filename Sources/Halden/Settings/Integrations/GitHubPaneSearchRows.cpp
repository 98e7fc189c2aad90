/*
 * Connects the GitHub pane to the settings window and its search through two static members of
 * GitHubPane. The search rows come from a fixed table, and entry() returns the section's
 * description together with a function that creates the pane and the function that lists those
 * rows.
 */
#include "Halden/Settings/Integrations/GitHubPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text githubRows[] = {
    {"github.token", "Personal Access Token", nullptr, SettingsSections::github, "key.fill", "github personal access token pat repo scope keyring"},
    {"github.connection", "Connection", nullptr, SettingsSections::github, "checkmark.circle", "github connection test save repositories cached"},
    {"github.folders", "Local Repositories", nullptr, SettingsSections::github, "folder", "github local repositories clones folders no directories add directory"},
    {"github.trigger", "Palette Trigger", nullptr, SettingsSections::github, "command", "github palette trigger gh search repositories"},
    {"github.ctrlEnter", "Ctrl+Enter", "Runs on the selected repository.", SettingsSections::github, "command", "github ctrl enter quick action repository"},
    {"github.shiftEnter", "Shift+Enter", "Runs on the selected repository.", SettingsSections::github, "command", "github shift enter quick action repository"},
};
// clang-format on

} // namespace

// Both parameters are unnamed because the rows depend on neither the configuration nor the
// shortcuts. They stay in the signature because entry() passes this function on as a callback.
QList<SettingsSearchResult> GitHubPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(githubRows);
}

SettingsPaneEntry GitHubPane::entry() {
    return {SettingsSections::github, "GitHub", "chevron.left.forwardslash.chevron.right", "github", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The module is looked up when the pane is created, not when the entry is. The
                // pane accepts a null module. The folder chooser and home folder are left at their
                // defaults, the file dialog and QDir::homePath(). The pane is created without a
                // parent, so whoever calls this function has to take ownership of it.
                return new GitHubPane(c.configManager, SettingsModules::shared().get<GitHubModule>(QStringLiteral("github")));
            },
            GitHubPane::searchRows};
}
