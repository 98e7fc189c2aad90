#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/HomeAssistantConfig.h"
#include "HaldenCore/Sections/RoutineConfig.h"
#include "RazidodOruzuvudi/BreakOverlayPresenter.h"
#include "RazidodOruzuvudi/BreakScheduler.h"
#include "RazidodOruzuvudi/CalendarSource.h"
#include "RazidodOruzuvudi/PresenceSource.h"
#include "RazidodOruzuvudi/RoutinePause.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class HaldenHUD;

// The routine companion as a feature module: every presence sample is one tick of the break scheduler, with the
// calendar's busy intervals and the Home Assistant location pause; the scheduler's events become the break
// overlay, heads-up messages and the status the tray menu and the settings pane show. Main thread.
class RoutineModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("routine");

    struct Services {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        QTimeZone zone = QTimeZone::systemTimeZone(); // day boundaries, waking hours, times shown
        std::unique_ptr<PresenceSource> presence;     // none: no samples
        std::shared_ptr<CalendarSource> calendar;     // none: never busy
        std::unique_ptr<BreakOverlayPresenter> overlay;
        std::unique_ptr<PhrasePrompt> confirmation;
        HaldenHUD* hud = nullptr;
        // Asks Home Assistant for an entity's state; `done` runs on `context`'s thread.
        std::function<void(const QString& entity, const QString& baseURL, QObject* context,
                           std::function<void(std::optional<QString>)> done)>
            fetchState;
        int headsUpMs = 6000;
        int homeAssistantPollMs = 60000;
        // The desktop's presence monitor and calendar, the break windows, the typed-phrase panel, the shared
        // heads-up display and Home Assistant's state answers.
        static Services standard();
    };

    // `directory`: the store's folder; none means the default one.
    explicit RoutineModule(std::optional<QString> directory = std::nullopt, Services services = Services::standard(),
                           QObject* parent = nullptr);
    ~RoutineModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Routine"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return {}; }
    void handleShortcut(const QString&) override {}

    void apply(const RoutineConfig& config);
    // The "homeAssistant" section (its switch and address), handed in at start and on each change; the location
    // pause reads it at its next check.
    void applyHomeAssistant(const HomeAssistantConfig& section) { m_homeAssistant = section; }
    const HomeAssistantConfig& homeAssistantSection() const { return m_homeAssistant; }
    void takeBreakNow();
    // Pauses only after the user typed the pause phrase.
    void requestPause(RoutinePause pause);
    void resume();

    QString statusLine() const { return m_statusLine; }
    QString todaySummary() const { return m_todaySummary; }
    bool isPaused() const { return m_isPaused; }
    CalendarSource& availability() { return *m_services.calendar; }

    const BreakScheduler& scheduler() const { return *m_scheduler; }
    const RoutineConfig& config() const { return m_config; }
    bool isActive() const { return m_active; }
    bool isLocationPaused() const { return m_locationPaused; }
    bool isPollingHomeAssistant() const { return m_homeAssistantTimer.isActive(); }

    QString statusText(const QDateTime& now) const;
    // "Break in 2 min" for a warning `seconds` ahead.
    static QString warningText(double seconds);
    static QString describe(const SuppressionReason& reason, const QTimeZone& zone);
    // "Today: 1 break taken, 0 skipped".
    static QString summary(qint64 taken, qint64 skipped);
    // The locale's short time of day without seconds.
    static QString shortTime(const QDateTime& time, const QTimeZone& zone);

Q_SIGNALS:
    void statusLineChanged();
    void todaySummaryChanged();
    void isPausedChanged();

private:
    void sample(const PresenceSignals& reading);
    void handle(const QList<RoutineEvent>& events);
    void pushOverlay(const QDateTime& now);
    void showHeadsUp(const QString& text);
    void refreshStatus();
    void startHomeAssistantPolling();
    void checkHomeAssistant();
    void setPresenceInterval(double seconds);

    Services m_services;
    RoutineConfig m_config;
    HomeAssistantConfig m_homeAssistant;
    std::unique_ptr<RoutineStore> m_store;
    std::unique_ptr<BreakScheduler> m_scheduler;
    QString m_statusLine = QStringLiteral("Routine is off");
    QString m_todaySummary;
    bool m_isPaused = false;
    bool m_locationPaused = false;
    bool m_active = false;
    QTimer m_homeAssistantTimer;
    QTimer m_headsUpDismiss;
};
