#include "Halden/Coordinator/ModuleTable.h"

namespace ModuleTable {

const QList<Row>& rows() {
    using E = EnabledSource;
    static const QList<Row> table{
        {QStringLiteral("windowManagement"), QStringLiteral("Window Management"), E::section, QStringLiteral("windowManagement")},
        {QStringLiteral("commandPalette"), QStringLiteral("Command Palette"), E::keepsOwn, {}},
        {QStringLiteral("clipboardManager"), QStringLiteral("Clipboard Manager"), E::section, QStringLiteral("clipboard")},
        {QStringLiteral("applicationLauncher"), QStringLiteral("Application Launcher"), E::section, QStringLiteral("applicationLauncher")},
        {QStringLiteral("aiTextProcessing"), QStringLiteral("AI Text Processing"), E::section, QStringLiteral("aiProcessing")},
        {QStringLiteral("downloadsPaste"), QStringLiteral("Downloads Paste"), E::keepsOwn, {}},
        {QStringLiteral("github"), QStringLiteral("GitHub Repos"), E::section, QStringLiteral("github")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), E::section, QStringLiteral("whatsapp")},
        {QStringLiteral("timer"), QStringLiteral("Timer"), E::always, {}},
        {QStringLiteral("systemSettings"), QStringLiteral("Settings"), E::keepsOwn, {}},
        {QStringLiteral("obsidian"), QStringLiteral("Obsidian"), E::section, QStringLiteral("obsidian")},
        {QStringLiteral("betterDisplay"), QStringLiteral("Display"), E::section, QStringLiteral("betterDisplay")},
        {QStringLiteral("homeAssistant"), QStringLiteral("Home Assistant"), E::section, QStringLiteral("homeAssistant")},
        {QStringLiteral("reachy"), QStringLiteral("Reachy"), E::section, QStringLiteral("reachy")},
        {QStringLiteral("yourls"), QStringLiteral("YOURLS"), E::section, QStringLiteral("yourls")},
        {QStringLiteral("timeTracking"), QStringLiteral("Time Tracking"), E::section, QStringLiteral("timeTracking")},
        {QStringLiteral("shortcuts"), QStringLiteral("Shortcuts"), E::section, QStringLiteral("shortcuts")},
        {QStringLiteral("tasks"), QStringLiteral("Tasks"), E::section, QStringLiteral("tasks")},
        {QStringLiteral("voiceTranscription"), QStringLiteral("Voice Transcription"), E::section, QStringLiteral("transcription")},
        {QStringLiteral("typingSimulator"), QStringLiteral("Typing Simulator"), E::section, QStringLiteral("typingSimulator")},
        {QStringLiteral("textCleanup"), QStringLiteral("Text Cleanup"), E::section, QStringLiteral("textCleanup")},
        {QStringLiteral("routine"), QStringLiteral("Routine"), E::section, QStringLiteral("routine")},
        {QStringLiteral("modes"), QStringLiteral("Modes"), E::section, QStringLiteral("modes")},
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
