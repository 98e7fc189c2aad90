#include "Halden/Settings/TasksPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text tasksRows[] = {
    {"tasks.overlay", "Task Overlay", nullptr, S::tasks, "rectangle.inset.filled.and.person.filled", "overlay indicator counter floating task overlay"},
    {"tasks.dictation", "Create from Dictation", nullptr, S::tasks, "mic.badge.plus", "dictation voice spoken create tasks"},
    {"tasks.api", "Local API", nullptr, S::tasks, "network", "local api server port http listening allow local network lan bearer token"},
    {"tasks.agents", "AI Agents", "Tasks MCP Server", S::tasks, "cpu", "ai agents mcp server copy config claude agent"},
    {"tasks.regenerate", "Regenerate Token", nullptr, S::tasks, "arrow.clockwise", "regenerate token new api token bearer"},
    {"tasks.varnel", "Varnel", "Sync tasks with a Varnel server", S::tasks, "server.rack", "varnel sync server url token connection sync now"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TasksPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(tasksRows);
}
