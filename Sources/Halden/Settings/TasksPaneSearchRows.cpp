#include "Halden/Settings/TasksPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "TaskIntegration/TaskIntegrationModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text tasksRows[] = {
    {"tasks.overlay", "Task Overlay", nullptr, SettingsSections::tasks, "rectangle.inset.filled.and.person.filled", "overlay indicator counter floating task overlay"},
    {"tasks.dictation", "Create from Dictation", nullptr, SettingsSections::tasks, "mic.badge.plus", "dictation voice spoken create tasks"},
    {"tasks.api", "Local API", nullptr, SettingsSections::tasks, "network", "local api server port http listening allow local network lan bearer token"},
    {"tasks.agents", "AI Agents", "Tasks MCP Server", SettingsSections::tasks, "cpu", "ai agents mcp server copy config claude agent"},
    {"tasks.regenerate", "Regenerate Token", nullptr, SettingsSections::tasks, "arrow.clockwise", "regenerate token new api token bearer"},
    {"tasks.varnel", "Varnel", "Sync tasks with a Varnel server", SettingsSections::tasks, "server.rack", "varnel sync server url token connection sync now"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TasksPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(tasksRows);
}

SettingsPaneEntry TasksPane::entry() {
    return {SettingsSections::tasks, "Tasks", "checklist", "tasks", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                return new TasksPane(c.configManager, SettingsModules::shared().get<TaskIntegrationModule>(QStringLiteral("tasks")));
            },
            TasksPane::searchRows};
}
