#pragma once

#include "HaldenCore/Palette/HaldenModule.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AlarmPlayback;
class AlarmSound;
class HaldenHUD;
class UserDefaults;

// A duration typed for a timer, in whole seconds (at least 1), with its natural label ("5 minutes").
struct ParsedDuration {
    qint64 seconds = 0;
    QString label;

    QString formattedDuration() const; // clock text, "5:00"
    bool operator==(const ParsedDuration&) const = default;
};

// What a start action asks for: its seconds and the countdown's label.
struct TimerStartRequest {
    qint64 seconds = 0;
    QString label;
    bool operator==(const TimerStartRequest&) const = default;
};

// The intervals of the timer's 1-second ticks and of the alarm's auto-stop; tests shorten them.
struct TimerTiming {
    int tickMs = 1000;
    int alarmAutoStopMs = 120'000;
};

// One countdown and one stopwatch at a time, offered as palette items; rings an alarm when the countdown ends
// and keeps both across a restart through "timer.savedState" in the user defaults. Main thread only.
class TimerModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    using Timing = TimerTiming;

    static inline const QString savedStateKey = QStringLiteral("timer.savedState");
    static inline const QString tooLongMessage = QStringLiteral("Too long for a timer");
    // What the row of text the timer cannot read says how to write one; Enter repeats it in the HUD.
    static inline const QString unreadableHint = QStringLiteral("Type a time only, such as 25m, 1h 30m, 10:00 or 5");
    static inline const QString unreadableActionId = QStringLiteral("timer.unreadable");
    // Freedesktop sound theme names, tried in this order.
    static const QStringList alarmSoundNames;

    // `alarmSound` null: the one installed in the platform registry (none: the alarm is silent).
    explicit TimerModule(UserDefaults& defaults, std::shared_ptr<AlarmSound> alarmSound = nullptr, Clock clock = {},
                         Timing timing = {}, QObject* parent = nullptr);
    ~TimerModule() override;

    // Where the timer's confirmations show; the shared display unless another is handed in.
    void useHUD(HaldenHUD& hud) { m_hud = &hud; }
    HaldenHUD& hud() const { return *m_hud; }

    QString id() const override { return QStringLiteral("timer"); }
    QString displayName() const override { return QStringLiteral("Timer"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return {}; }
    void handleShortcut(const QString&) override {}

    bool isTimerRunning() const { return m_countdownTimer != nullptr; }
    bool isStopwatchRunning() const { return m_stopwatchTimer != nullptr; }
    std::optional<double> remainingTime() const;
    std::optional<double> stopwatchElapsed() const;
    bool isAlarmRinging() const { return m_alarmPlayer != nullptr; }

    // Whether a countdown of this many seconds from now has an end the clock can name.
    bool canHold(qint64 seconds) const;
    // False, with the running countdown left alone and `tooLongMessage` in the HUD, when it cannot hold the time.
    bool startTimer(qint64 seconds, const QString& label);
    void cancelTimer();
    void stopAlarm();
    void startStopwatch();
    std::optional<double> stopStopwatch();
    void restoreSavedState();

    QList<CommandItem> activeItems() const;
    QList<CommandItem> searchItems(const QString& query) const;
    // The timer mode's row for text that is neither a time nor the stopwatch; none for such text or none at all.
    static std::optional<CommandItem> unreadableItem(const QString& query);

    std::function<void()> onRefreshPalette;
    std::function<void()> onTimerTick;
    std::function<void(const QString& label)> onTimerComplete;

    // Text functions of the palette and the menu bar.
    static std::optional<ParsedDuration> parseDuration(const QString& text);
    static bool isTimerLikeQuery(const QString& text);
    static QString formatInterval(double seconds);
    static QString formatNatural(qint64 seconds);

    // A row's start action: "timer.start.<seconds>.<label>".
    static inline const QString startActionPrefix = QStringLiteral("timer.start.");
    static QString startActionId(qint64 seconds, const QString& label);
    // The payload after the prefix, "<seconds>[.<label>]": an optional sign and decimal digits only. A negative
    // count, a count that does not fit in 64 bits, or a non-numeric one gives nothing. Without a label the label
    // is "<seconds>s".
    static std::optional<TimerStartRequest> startRequest(const QString& payload);

private:
    QDateTime now() const { return m_clock(); }
    std::unique_ptr<QTimer> makeTick(void (TimerModule::*tick)());
    void countdownTick();
    void stopwatchTick();
    void complete();
    void saveState();
    QString currentLabel() const;
    void call(const std::function<void()>& callback) const {
        if (callback) callback();
    }

    UserDefaults& m_defaults;
    HaldenHUD* m_hud;
    std::shared_ptr<AlarmSound> m_alarmSound;
    Clock m_clock;
    Timing m_timing;
    std::unique_ptr<QTimer> m_countdownTimer;
    std::optional<QDateTime> m_countdownEnd;
    std::optional<QString> m_countdownLabel;
    std::unique_ptr<QTimer> m_stopwatchTimer;
    std::optional<QDateTime> m_stopwatchStart;
    std::unique_ptr<AlarmPlayback> m_alarmPlayer;
};
