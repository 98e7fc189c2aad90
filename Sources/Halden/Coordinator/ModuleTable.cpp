#include "Halden/Coordinator/ModuleTable.h"

#include "BetterDisplayIntegration/BetterDisplayWiring.h"
#include "ClipboardManager/ClipboardWiring.h"
#include "CommandPalette/DownloadsPaste/DownloadsPasteWiring.h"
#include "CommandPalette/Integrations/GitHubWiring.h"
#include "CommandPalette/Integrations/HomeAssistantWiring.h"
#include "CommandPalette/Integrations/ReachyWiring.h"
#include "CommandPalette/Integrations/TimeTrackingWiring.h"
#include "CommandPalette/Integrations/YourlsWiring.h"
#include "CommandPalette/Tools/ObsidianWiring.h"
#include "CommandPalette/Tools/TimerWiring.h"
#include "CommandPalette/Tools/ToolsWiring.h"
#include "CommandPalette/Tools/WhatsAppWiring.h"
#include "Halden/Coordinator/DictationWiring.h"
#include "Modes/ModesWiring.h"
#include "RazidodOruzuvudi/RoutineWiring.h"
#include "TaskIntegration/TaskIntegrationWiring.h"
#include "WindowManagement/WindowManagementWiring.h"
#include "WritingTools/WritingToolsWiring.h"

namespace ModuleTable {

const QList<Row>& rows() {
    using E = EnabledSource;
    static const QList<Row> table{
        WindowManagementWiring::row(),
        {QStringLiteral("commandPalette"), QStringLiteral("Command Palette"), E::keepsOwn, {}},
        ClipboardWiring::row(),
        {QStringLiteral("applicationLauncher"), QStringLiteral("Application Launcher"), E::section, QStringLiteral("applicationLauncher")},
        {QStringLiteral("aiTextProcessing"), QStringLiteral("AI Text Processing"), E::section, QStringLiteral("aiProcessing")},
        DownloadsPasteWiring::row(),
        GitHubWiring::row(),
        WhatsAppWiring::row(),
        TimerWiring::row(),
        ToolsWiring::systemSettingsRow(),
        ObsidianWiring::row(),
        BetterDisplayWiring::row(),
        HomeAssistantWiring::row(),
        ReachyWiring::row(),
        YourlsWiring::row(),
        TimeTrackingWiring::row(),
        ToolsWiring::shortcutsRow(),
        TaskIntegrationWiring::row(),
        DictationWiring::row(),
        WritingToolsWiring::typingSimulatorRow(),
        WritingToolsWiring::textCleanupRow(),
        RoutineWiring::row(),
        ModesWiring::row(),
    };
    return table;
}

QList<Row> creationOrder() {
    QList<Row> order = rows();
    const auto from = std::find_if(order.begin(), order.end(), [](const Row& r) { return r.id == QLatin1String("voiceTranscription"); });
    Row dictation = *from;
    order.erase(from);
    const auto display = std::find_if(order.begin(), order.end(), [](const Row& r) { return r.id == QLatin1String("betterDisplay"); });
    order.insert(display + 1, dictation);
    return order;
}

const Row* row(const QString& id) {
    for (const Row& r : rows())
        if (r.id == id) return &r;
    return nullptr;
}

} // namespace ModuleTable
