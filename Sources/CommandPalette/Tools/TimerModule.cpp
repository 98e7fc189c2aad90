/*
 * Runs a countdown and a stopwatch from stored dates rather than counted ticks: remaining and
 * elapsed times are worked out from the clock on request, and the QTimers just refresh the display
 * and notice the end. A change to either date is followed by saveState, which writes both clocks
 * as one JSON record that restoreSavedState reads back. When the countdown's end has passed,
 * complete clears it, starts the alarm and reports the label. The palette rows are built from the
 * same members, and their action ids name what to start, cancel or stop.
 */
#include "CommandPalette/Tools/TimerModule.h"

#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/AlarmSound.h"
#include "Platform/PlatformRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcTimer, "com.quorlin.app.TimerModule")

namespace {

// Saved dates are seconds since 1 January 2001 00:00:00 UTC, with fraction.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

double secondsSinceReference(const QDateTime& date) { return double(referenceDate.msecsTo(date)) / 1000.0; }
// The product can land just under a whole millisecond, so it is rounded to the nearest one;
// cutting it off could move a date by a millisecond on a save and restore.
QDateTime dateFromReference(double seconds) { return referenceDate.addMSecs(qint64(std::llround(seconds * 1000.0))); }

struct SavedState {
    std::optional<QDateTime> countdownEnd;
    std::optional<QString> countdownLabel;
    std::optional<QDateTime> stopwatchStart;
};

// A field without a value is left out of the object, and decode reads the missing key as none
// again.
QByteArray encode(const SavedState& state) {
    QJsonObject object;
    if (state.countdownEnd) object.insert(QStringLiteral("countdownEnd"), secondsSinceReference(*state.countdownEnd));
    if (state.countdownLabel) object.insert(QStringLiteral("countdownLabel"), *state.countdownLabel);
    if (state.stopwatchStart) object.insert(QStringLiteral("stopwatchStart"), secondsSinceReference(*state.stopwatchStart));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Absent or null keys are none; a key of another type makes the whole record undecodable.
std::optional<SavedState> decode(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    SavedState state;
    // Both dates follow the same rule, so each key is paired with the address of the field it
    // fills.
    for (const auto& [key, date] : {std::pair{QStringLiteral("countdownEnd"), &state.countdownEnd},
                                    std::pair{QStringLiteral("stopwatchStart"), &state.stopwatchStart}}) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isDouble()) return std::nullopt;
        *date = dateFromReference(value.toDouble());
    }
    const QJsonValue label = object.value(QStringLiteral("countdownLabel"));
    if (label.isString()) state.countdownLabel = label.toString();
    else if (!label.isUndefined() && !label.isNull()) return std::nullopt;
    return state;
}

// The name is used twice, in the row's title and as the countdown's label, so it should read well
// in both: "Timer — 5 minutes" and "Timer started — 5 minutes".
struct Preset {
    const char* name;
    qint64 seconds;
};
constexpr Preset presets[] = {{"1 minute", 60},    {"2 minutes", 120},   {"3 minutes", 180},
                              {"5 minutes", 300},  {"10 minutes", 600},  {"15 minutes", 900},
                              {"25 minutes", 1500}, {"30 minutes", 1800}, {"1 hour", 3600}};

// "sw" has to be the whole text, so that "swift" does not count, while whatever begins with
// "stopwatch" does. isTimerLikeQuery carries the same test and should change along with it. The
// text must come trimmed.
bool isStopwatchQuery(const QString& text) {
    const QString lower = text.toLower();
    return lower.startsWith(QLatin1String("stopwatch")) || lower == QLatin1String("sw");
}

CommandItem item(const QString& id, const QString& title, std::optional<QString> subtitle, const QString& icon,
                 const QString& actionId) {
    CommandItem result;
    result.id = id;
    result.title = title;
    result.subtitle = std::move(subtitle);
    result.iconSystemName = icon;
    result.category = CommandItem::Category::system;
    result.moduleId = QStringLiteral("timer");
    result.actionId = actionId;
    return result;
}

} // namespace

const QStringList TimerModule::alarmSoundNames{QStringLiteral("alarm-clock-elapsed"), QStringLiteral("complete"),
                                               QStringLiteral("bell")};

// The rest of the class reads the time through m_clock by way of now(), so a clock handed in here
// governs ends, elapsed times and the limit in canHold alike.
TimerModule::TimerModule(UserDefaults& defaults, std::shared_ptr<AlarmSound> alarmSound, Clock clock, Timing timing,
                         QObject* parent)
    : QObject(parent), m_defaults(defaults), m_hud(&HaldenHUD::shared()),
      m_alarmSound(alarmSound ? std::move(alarmSound) : PlatformRegistry::shared().get<AlarmSound>()),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })), m_timing(timing) {
    setEnabled(true);
}

TimerModule::~TimerModule() = default;

void TimerModule::activate() { qCInfo(lcTimer) << "Timer module activated"; }

// The ticks stop; dates, label and saved state stay for the next launch.
void TimerModule::deactivate() {
    // With the QTimers gone, isTimerRunning and isStopwatchRunning turn false although the dates
    // remain; this is why the palette rows test both the timer and the date.
    m_countdownTimer.reset();
    m_stopwatchTimer.reset();
}

std::optional<double> TimerModule::remainingTime() const {
    if (!m_countdownEnd) return std::nullopt;
    // Held at zero because the end can pass before the next tick calls complete; without it a row
    // drawn in between would show a negative time.
    return std::max(0.0, double(now().msecsTo(*m_countdownEnd)) / 1000.0);
}

std::optional<double> TimerModule::stopwatchElapsed() const {
    if (!m_stopwatchStart) return std::nullopt;
    return double(m_stopwatchStart->msecsTo(now())) / 1000.0;
}

// The returned pointer owns the ticking: the caller has to keep it, and resetting it stops the
// ticks. The timer is already started, and its first tick comes one interval later.
std::unique_ptr<QTimer> TimerModule::makeTick(void (TimerModule::*tick)()) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(m_timing.tickMs);
    QPointer<TimerModule> self = this;
    connect(timer.get(), &QTimer::timeout, this, [self, tick] {
        if (self) (self.data()->*tick)();
    });
    timer->start();
    return timer;
}

// Two limits apply. The count in milliseconds must fit in 64 bits, which ends at
// 9,223,372,036,854,775 seconds, and the end date must still be one QDateTime can represent.
// Counts below 1 are refused as well.
bool TimerModule::canHold(qint64 seconds) const {
    qint64 ms = 0;
    if (seconds < 1 || __builtin_mul_overflow(seconds, qint64(1000), &ms)) return false;
    return now().addMSecs(ms).isValid();
}

bool TimerModule::startTimer(qint64 seconds, const QString& label) {
    if (!canHold(seconds)) {
        m_hud->showError(tooLongMessage);
        qCWarning(lcTimer, "Timer refused: %llds is too long", seconds);
        return false;
    }
    // Comes after the check, so a refused request leaves the running countdown as it was. It also
    // silences an alarm that is still ringing, and must precede the new end and label, which it
    // would otherwise clear.
    cancelTimer();
    m_countdownEnd = now().addSecs(seconds);
    m_countdownLabel = label;
    saveState();
    m_countdownTimer = makeTick(&TimerModule::countdownTick);
    // The first tick is a whole interval away, so the display is told at once.
    call(onTimerTick);
    m_hud->showSuccess(QStringLiteral("Timer started — ") + label);
    qCInfo(lcTimer, "Timer started: %llds (%s)", seconds, qUtf8Printable(label));
    return true;
}

void TimerModule::countdownTick() {
    if (!m_countdownEnd) return;
    call(onRefreshPalette);
    call(onTimerTick);
    // The end is judged by the date, so late or missed ticks do not lengthen the countdown; it
    // completes on the first tick at or after the end.
    if (now().msecsTo(*m_countdownEnd) <= 0) complete();
}

void TimerModule::complete() {
    // The label is copied first because cancelTimer clears it, and the callback and the log still
    // need it.
    const QString label = currentLabel();
    cancelTimer();
    call(onTimerTick);
    if (m_alarmSound) {
        auto playback = m_alarmSound->playLooping(alarmSoundNames);
        // Holding the player is what counts as ringing, for isAlarmRinging too. When no sound can
        // be played the failure is just logged, and the completion is still reported.
        if (playback) m_alarmPlayer = std::move(*playback);
        else qCInfo(lcTimer) << "No alarm sound:" << playback.error().description();
    }
    if (onTimerComplete) onTimerComplete(label);
    QPointer<TimerModule> self = this;
    QTimer::singleShot(m_timing.alarmAutoStopMs, this, [self] {
        if (!self || !self->m_alarmPlayer) return;
        qCInfo(lcTimer) << "Auto-stopping alarm due to timeout";
        self->m_alarmPlayer.reset();
    });
    qCInfo(lcTimer, "Timer complete: %s", qUtf8Printable(label));
}

// The members are cleared before saveState, which writes from them; a running stopwatch therefore
// stays in the record. With no countdown running it still silences the alarm, saves and calls the
// callbacks.
void TimerModule::cancelTimer() {
    m_alarmPlayer.reset();
    m_countdownTimer.reset();
    m_countdownEnd.reset();
    m_countdownLabel.reset();
    saveState();
    call(onRefreshPalette);
    call(onTimerTick);
}

void TimerModule::stopAlarm() { m_alarmPlayer.reset(); }

void TimerModule::startStopwatch() {
    // Ends a running stopwatch first, so starting again begins from zero; its elapsed time is
    // dropped here.
    stopStopwatch();
    m_stopwatchStart = now();
    saveState();
    m_stopwatchTimer = makeTick(&TimerModule::stopwatchTick);
    m_hud->showSuccess(QStringLiteral("Stopwatch started"));
    qCInfo(lcTimer) << "Stopwatch started";
}

void TimerModule::stopwatchTick() {
    call(onRefreshPalette);
    call(onTimerTick);
}

std::optional<double> TimerModule::stopStopwatch() {
    if (!m_stopwatchStart) return std::nullopt;
    // Read before the start date is cleared below. The caller gets this value, or nothing when no
    // stopwatch was running.
    const double elapsed = double(m_stopwatchStart->msecsTo(now())) / 1000.0;
    m_stopwatchTimer.reset();
    m_stopwatchStart.reset();
    saveState();
    m_alarmPlayer.reset();
    call(onRefreshPalette);
    call(onTimerTick);
    return elapsed;
}

void TimerModule::saveState() {
    // A label alone is not worth a record: with neither date set the key is removed, and
    // restoreSavedState then finds nothing.
    if (!m_countdownEnd && !m_stopwatchStart) {
        m_defaults.remove(savedStateKey);
        return;
    }
    m_defaults.setValue(savedStateKey, encode({m_countdownEnd, m_countdownLabel, m_stopwatchStart}));
}

void TimerModule::restoreSavedState() {
    // The ticks are dropped before anything is read, so an absent or undecodable record leaves
    // none running.
    m_countdownTimer.reset();
    m_stopwatchTimer.reset();
    const QVariant stored = m_defaults.value(savedStateKey);
    if (!stored.isValid()) return;
    const auto state = decode(stored.toByteArray());
    if (!state) return;
    // All three members are filled before complete can run. It saves through cancelTimer, and a
    // stopwatch start not yet copied would be erased from the record.
    m_countdownEnd = state->countdownEnd;
    m_countdownLabel = state->countdownLabel;
    m_stopwatchStart = state->stopwatchStart;
    if (m_countdownEnd) {
        // A countdown that ran out while the program was closed is completed now, with its alarm
        // and callback; one still ahead just gets its ticks back.
        if (now().msecsTo(*m_countdownEnd) <= 0) complete();
        else m_countdownTimer = makeTick(&TimerModule::countdownTick);
    }
    if (m_stopwatchStart) m_stopwatchTimer = makeTick(&TimerModule::stopwatchTick);
    call(onRefreshPalette);
    call(onTimerTick);
}

QString TimerModule::currentLabel() const { return m_countdownLabel.value_or(QStringLiteral("Timer")); }

QList<CommandItem> TimerModule::activeItems() const {
    QList<CommandItem> items;
    // The date tested here is also what makes remainingTime return a value, so it can be
    // dereferenced in the row.
    if (m_countdownTimer && m_countdownEnd)
        items << item(QStringLiteral("timer.active"),
                      currentLabel() + QStringLiteral(" — ") + formatInterval(*remainingTime()) + QStringLiteral(" remaining"),
                      std::nullopt, QStringLiteral("timer"), QStringLiteral("timer.cancel"));
    if (m_stopwatchTimer && m_stopwatchStart)
        items << item(QStringLiteral("timer.stopwatch.active"), QStringLiteral("Stopwatch — ") + formatInterval(*stopwatchElapsed()),
                      std::nullopt, QStringLiteral("stopwatch"), QStringLiteral("timer.stopwatch.stop"));
    return items;
}

// "25m lunch" gets this row, since no form of parseDuration takes the extra word, and so does "0",
// which is under the one-second minimum.
std::optional<CommandItem> TimerModule::unreadableItem(const QString& query) {
    const QString text = TextTrim::spacesAndTabs(query).toString();
    if (text.isEmpty() || parseDuration(text) || isStopwatchQuery(text)) return std::nullopt;
    return item(unreadableActionId, QStringLiteral("Can't read \u201C%1\u201D as a time").arg(text), unreadableHint,
                QStringLiteral("exclamationmark.circle"), unreadableActionId);
}

// Rows for running clocks come first, whatever the query. Text then adds its duration and the
// stopwatch, while an empty query adds the presets. "5" gives "Timer — 5 minutes" with the
// subtitle "Start a timer (5:00)" and the action "timer.start.300.5 minutes".
QList<CommandItem> TimerModule::searchItems(const QString& query) const {
    const QString text = TextTrim::spacesAndTabs(query).toString();

    QList<CommandItem> items;
    const bool stopwatchRuns = m_stopwatchTimer && m_stopwatchStart;
    if (m_countdownTimer && m_countdownEnd)
        items << item(QStringLiteral("timer.cancel"),
                      QStringLiteral("Cancel ") + currentLabel() + QStringLiteral(" — ") + formatInterval(*remainingTime()) +
                          QStringLiteral(" remaining"),
                      QStringLiteral("Cancel the running timer"), QStringLiteral("xmark.circle"), QStringLiteral("timer.cancel"));
    if (stopwatchRuns)
        items << item(QStringLiteral("timer.stopwatch.stop"), QStringLiteral("Stop Stopwatch — ") + formatInterval(*stopwatchElapsed()),
                      QStringLiteral("Stop and copy elapsed time"), QStringLiteral("stop.circle"),
                      QStringLiteral("timer.stopwatch.stop"));
    const CommandItem startStopwatchItem = item(QStringLiteral("timer.stopwatch.start"), QStringLiteral("Start Stopwatch"),
                                                QStringLiteral("Start a stopwatch"), QStringLiteral("stopwatch"),
                                                QStringLiteral("timer.stopwatch.start"));
    if (!text.isEmpty()) {
        // A duration past what the timer holds keeps its row, saying so; Return repeats it in the HUD.
        if (const auto parsed = parseDuration(text))
            items << item(QStringLiteral("timer.custom.") + QString::number(parsed->seconds),
                          canHold(parsed->seconds) ? QStringLiteral("Timer — ") + parsed->label : tooLongMessage,
                          canHold(parsed->seconds) ? QStringLiteral("Start a timer (") + parsed->formattedDuration() + QLatin1Char(')')
                                                   : parsed->label,
                          QStringLiteral("timer"), TimerModule::startActionId(parsed->seconds, parsed->label));
        // A running stopwatch has its stop row above, so no start row is offered beside it; the
        // empty query keeps to the same rule below.
        if (stopwatchRuns) return items;
        if (isStopwatchQuery(text)) items << startStopwatchItem;
        return items;
    }
    for (const Preset& preset : presets) {
        const QString name = QString::fromLatin1(preset.name);
        items << item(QStringLiteral("timer.preset.") + QString::number(preset.seconds), QStringLiteral("Timer — ") + name,
                      QStringLiteral("Start a timer"), QStringLiteral("timer"), TimerModule::startActionId(preset.seconds, name));
    }
    if (!stopwatchRuns) items << startStopwatchItem;
    return items;
}
