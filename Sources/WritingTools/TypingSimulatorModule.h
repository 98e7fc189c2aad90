#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "WritingTools/TypingPlan.h"

#include <QElapsedTimer>
#include <QObject>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class EscapeKeyMonitor;
class HaldenHUD;
class KeyEventTaps;
class Pasteboard;
class TextTyper;

// Types the clipboard or a file into the focused window like a person: optionally cleaned, turned into a plan,
// counted down in the heads-up display, started once the shortcut's modifiers are up, then played key by key on
// the main thread. Escape, the toggle, the palette's stop item or the settings pane stop it. Main thread.
class TypingSimulatorModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("typingSimulator");
    static inline const QString toggleShortcutId = QStringLiteral("typingSimulator.toggle");
    static inline const QString startClipboardActionId = QStringLiteral("typingSimulator.startClipboard");
    static inline const QString startFileActionId = QStringLiteral("typingSimulator.startFile");
    static inline const QString stopActionId = QStringLiteral("typingSimulator.stop");

    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<TextTyper> typer;
        std::shared_ptr<KeyEventTaps> taps; // for the Escape monitor
        std::function<bool()> canType;      // XTEST is there
        std::function<TypingSimulatorConfig()> settings; // read at each start
        std::function<TextCleanupConfig()> cleanupRules;
        HaldenHUD* hud = nullptr;
        QString homePath;
        std::function<std::optional<quint64>()> seed; // none or empty: a fresh random seed per run
        int secondMs = 1000;
        int modifierWaitMs = 3000;
        int modifierPollMs = 30;
        // The platform's clipboard, typer and taps, XTEST, the stored configuration and the shared display.
        static Services standard();
    };

    explicit TypingSimulatorModule(Services services = Services::standard(), QObject* parent = nullptr);
    ~TypingSimulatorModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Typing Simulator"); }
    void activate() override {}
    void deactivate() override { stop(); }
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // Starts a run from the source, or the configured one; ignored while running.
    void start(std::optional<TypingSourceMode> sourceOverride = std::nullopt);
    // Stops a run with "Typing stopped"; nothing while idle.
    void stop();
    bool isRunning() const { return m_isRunning; }
    // The Escape monitor of the runs (made on first use); for sending our own Escape past it.
    EscapeKeyMonitor& escapeMonitor();

    // "1 s", "59 s", "3 min", "1 h 0 min".
    static QString formatDuration(qint64 milliseconds);

Q_SIGNALS:
    void isRunningChanged(bool running);

private:
    std::expected<QString, QString> loadText(TypingSourceMode source) const;
    void countDown(quint64 run, qint64 n, qint64 countdown, const QString& info);
    void waitForKeys(quint64 run, qint64 countdown, const QElapsedTimer& waited);
    void play(quint64 run, qsizetype next);
    void finish();
    void setRunning(bool running);
    void later(quint64 run, qint64 ms, std::function<void()> step);

    Services m_services;
    bool m_isRunning = false;
    quint64 m_run = 0; // bumped by every start and finish; a step of an older run does nothing
    TypingPlan m_plan;
    QElapsedTimer m_clock;     // since typing began
    qint64 m_scheduledMs = 0;  // when the next key is due, on m_clock
    std::unique_ptr<EscapeKeyMonitor> m_escapeMonitor;
};
