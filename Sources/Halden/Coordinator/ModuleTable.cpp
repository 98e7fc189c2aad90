#include "Halden/Coordinator/ModuleTable.h"

#include "BetterDisplayIntegration/BetterDisplayWiring.h"
#include "CommandPalette/Integrations/GitHubWiring.h"
#include "Halden/Coordinator/DictationWiring.h"
#include "Modes/ModesWiring.h"
#include "RazidodOruzuvudi/RoutineWiring.h"
#include "WindowManagement/WindowManagementWiring.h"
#include "WritingTools/WritingToolsWiring.h"

namespace ModuleTable {

const QList<Row>& rows() {
    using E = EnabledSource;
    static const QList<Row> table{
        WindowManagementWiring::row(),
        {QStringLiteral("commandPalette"), QStringLiteral("Command Palette"), E::keepsOwn, {}},
        {QStringLiteral("clipboardManager"), QStringLiteral("Clipboard Manager"), E::section, QStringLiteral("clipboard")},
        {QStringLiteral("applicationLauncher"), QStringLiteral("Application Launcher"), E::section, QStringLiteral("applicationLauncher")},
        {QStringLiteral("aiTextProcessing"), QStringLiteral("AI Text Processing"), E::section, QStringLiteral("aiProcessing")},
        {QStringLiteral("downloadsPaste"), QStringLiteral("Downloads Paste"), E::keepsOwn, {}},
        GitHubWiring::row(),
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), E::section, QStringLiteral("whatsapp")},
        {QStringLiteral("timer"), QStringLiteral("Timer"), E::always, {}},
        {QStringLiteral("systemSettings"), QStringLiteral("Settings"), E::keepsOwn, {}},
        {QStringLiteral("obsidian"), QStringLiteral("Obsidian"), E::section, QStringLiteral("obsidian")},
        BetterDisplayWiring::row(),
        {QStringLiteral("homeAssistant"), QStringLiteral("Home Assistant"), E::section, QStringLiteral("homeAssistant")},
        {QStringLiteral("reachy"), QStringLiteral("Reachy"), E::section, QStringLiteral("reachy")},
        {QStringLiteral("yourls"), QStringLiteral("YOURLS"), E::section, QStringLiteral("yourls")},
        {QStringLiteral("timeTracking"), QStringLiteral("Time Tracking"), E::section, QStringLiteral("timeTracking")},
        {QStringLiteral("shortcuts"), QStringLiteral("Shortcuts"), E::section, QStringLiteral("shortcuts")},
        {QStringLiteral("tasks"), QStringLiteral("Tasks"), E::section, QStringLiteral("tasks")},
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
