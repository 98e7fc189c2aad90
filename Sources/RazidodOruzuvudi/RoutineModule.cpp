/*
 * Connects presence samples, the calendar and the location pause to the break scheduler, and turns
 * the events it returns into overlay, messages and status. A sample enters through sample() and
 * goes to the scheduler's tick(); the resulting events reach handle(), which also serves postpone,
 * skip and a break started by hand. handle() ends in refreshStatus(), which compares the new
 * status with the last one. activate() and deactivate() switch the sources on and off, while the
 * scheduler lives as long as the module.
 */
#include "RazidodOruzuvudi/RoutineModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double breakSampleSeconds = 1;
constexpr double normalSampleSeconds = 5;

// Placeholders for the parts a caller left out: a module without them still runs.
class NoOverlay final : public BreakOverlayPresenter {
public:
    BreakOverlayModel& model() override { return m_model; }
    void show() override { m_shown = true; }
    void hide() override { m_shown = false; }
    bool isShown() const override { return m_shown; }

private:
    // A real model is needed even with nothing to draw, because the module's constructor sets its
    // callbacks and pushOverlay() updates it.
    BreakOverlayModel m_model;
    bool m_shown = false;
};

class NoPrompt final : public PhrasePrompt {
public:
    // Never calls the confirmation callback, so without a prompt a requested pause does not begin.
    void present(const QString&, const QString&, const QString&, std::function<void()>) override {}
};

QString minutesText(qint64 minutes) { return QString::number(minutes) + QStringLiteral(" min"); }

} // namespace

RoutineModule::RoutineModule(std::optional<QString> directory, Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    // These three are filled in first because the rest of the class calls them without a null
    // check. presence, hud and fetchState may stay empty and are tested before use.
    if (!m_services.calendar) m_services.calendar = std::make_shared<NoCalendar>();
    if (!m_services.overlay) m_services.overlay = std::make_unique<NoOverlay>();
    if (!m_services.confirmation) m_services.confirmation = std::make_unique<NoPrompt>();
    // The scheduler is built on *m_store, so the store must exist first. The header declares them
    // in the same order, so on destruction the scheduler goes before its store.
    m_store = std::make_unique<RoutineStore>(std::move(directory));
    m_scheduler = std::make_unique<BreakScheduler>(m_config, *m_store, m_services.zone);

    // The callbacks capture a QPointer, which turns null when the module is destroyed, so a late
    // call does nothing.
    QPointer<RoutineModule> self(this);
    if (m_services.presence)
        m_services.presence->onSample = [self](const PresenceSignals& reading) {
            if (self) self->sample(reading);
        };
    BreakOverlayModel& model = m_services.overlay->model();
    model.onPostpone = [self] {
        if (self) self->handle(self->m_scheduler->postpone(self->m_services.now()));
    };
    model.onSkip = [self] {
        if (self) self->handle(self->m_scheduler->skip(self->m_services.now()));
    };

    m_headsUpDismiss.setSingleShot(true);
    connect(&m_headsUpDismiss, &QTimer::timeout, this, [this] {
        if (m_services.hud) m_services.hud->dismiss();
    });
    connect(&m_homeAssistantTimer, &QTimer::timeout, this, &RoutineModule::checkHomeAssistant);
}

RoutineModule::~RoutineModule() {
    if (m_services.presence) {
        m_services.presence->stop();
        m_services.presence->onSample = nullptr;
    }
    m_services.overlay->hide();
}

// --- lifecycle ------------------------------------------------------------------------------------------------------

void RoutineModule::activate() {
    // Set before refreshStatus(), which reports "Routine is off" while it is false.
    m_active = true;
    if (m_services.presence) m_services.presence->start();
    m_services.calendar->start();
    startHomeAssistantPolling();
    refreshStatus();
}

void RoutineModule::deactivate() {
    m_active = false;
    if (m_services.presence) m_services.presence->stop();
    m_services.calendar->stop();
    m_homeAssistantTimer.stop();
    m_scheduler->stop(m_services.now());
    m_services.overlay->hide();
    // A break may have left the short period in force. Since presence is already stopped,
    // PresenceMonitor only stores the value here and begins no sample.
    setPresenceInterval(normalSampleSeconds);
    refreshStatus();
}

void RoutineModule::apply(const RoutineConfig& config) {
    // Must be compared before m_config is replaced. Both sides are trimmed, so adding a trailing
    // space does not restart the polling or clear the location pause.
    const bool entityChanged =
        m_config.homeAssistantPauseEntity.trimmed() != config.homeAssistantPauseEntity.trimmed();
    m_config = config;
    // The scheduler has its own config member, so both must be set together or the status and the
    // breaks would follow different settings.
    m_scheduler->config = config;
    m_services.calendar->setExcluded(QSet<QString>(config.excludedCalendarIDs.begin(), config.excludedCalendarIDs.end()));
    if (m_active && entityChanged) startHomeAssistantPolling();
    refreshStatus();
}

// --- user actions ---------------------------------------------------------------------------------------------------

void RoutineModule::takeBreakNow() { handle(m_scheduler->startBreak(m_services.now())); }

void RoutineModule::requestPause(RoutinePause pause) {
    QPointer<RoutineModule> self(this);
    m_services.confirmation->present(QStringLiteral("Pause Routine for ") + RoutinePauses::title(pause),
                                     BreakOverlayModel::pausePhrase, QStringLiteral("Pause"), [self, pause] {
                                         if (!self) return;
                                         // Read on confirmation, not on request: a one-hour pause
                                         // asked for at 10:00 and confirmed at 10:02 ends at
                                         // 11:02.
                                         const QDateTime now = self->m_services.now();
                                         self->m_scheduler->pause(RoutinePauses::end(pause, now, self->m_services.zone), now);
                                         self->refreshStatus();
                                     });
}

void RoutineModule::resume() {
    m_scheduler->resume(m_services.now());
    refreshStatus();
}

// --- samples and events ---------------------------------------------------------------------------------------------

void RoutineModule::sample(const PresenceSignals& reading) {
    // m_locationPaused is the last answer received, not a fresh one, so it may lag behind Home
    // Assistant by a poll period or more.
    RoutineInputs inputs{reading, m_services.calendar->busyIntervals(), m_locationPaused};
    handle(m_scheduler->tick(m_services.now(), inputs));
}

void RoutineModule::handle(const QList<RoutineEvent>& events) {
    const QDateTime now = m_services.now();
    for (const RoutineEvent& event : events) {
        switch (event.kind) {
        case RoutineEvent::Kind::warning: showHeadsUp(warningText(event.seconds)); break;
        case RoutineEvent::Kind::breakEnded:
            m_services.overlay->hide();
            setPresenceInterval(normalSampleSeconds);
            // The overlay and the period are already restored, so a missing display costs only the
            // message. Outcomes other than taken and interrupted show none.
            if (!m_services.hud) break;
            if (event.outcome == BreakOutcome::taken) m_services.hud->showSuccess(QStringLiteral("Break complete"));
            else if (event.outcome == BreakOutcome::interrupted)
                m_services.hud->showSuccess(QStringLiteral("Break moved until you're free"));
            break;
        case RoutineEvent::Kind::breakStarted:
            // A warning may still be on screen with its dismissal pending; it is taken down now,
            // so the timer has nothing left to do.
            m_headsUpDismiss.stop();
            if (m_services.hud) m_services.hud->dismiss();
            // The model is filled before show(), so the overlay opens with this break's figures
            // instead of earlier ones.
            pushOverlay(now);
            m_services.overlay->show();
            // With PresenceMonitor the new period also samples at once; each sample is a tick, so
            // the remaining time is renewed about once a second.
            setPresenceInterval(breakSampleSeconds);
            break;
        }
    }
    // Runs for an empty event list too, which is how an ordinary tick during a break updates the
    // countdown.
    pushOverlay(now);
    refreshStatus();
}

void RoutineModule::pushOverlay(const QDateTime& now) {
    const BreakPhase& phase = m_scheduler->phase();
    if (!phase.isOnBreak()) return;
    m_services.overlay->model().update(phase.remaining, phase.pausedBy, m_scheduler->postponesLeft(now),
                                       m_config.postponeMinutes);
}

void RoutineModule::setPresenceInterval(double seconds) {
    if (m_services.presence) m_services.presence->setInterval(seconds);
}

void RoutineModule::showHeadsUp(const QString& text) {
    if (!m_services.hud) return;
    m_services.hud->show(text, false);
    // A second message inside headsUpMs restarts the single-shot timer, so it gets its full time
    // instead of the rest of the first one's.
    m_headsUpDismiss.start(m_services.headsUpMs);
}

// --- status ---------------------------------------------------------------------------------------------------------

void RoutineModule::refreshStatus() {
    const QDateTime now = m_services.now();
    const QString status = m_active ? statusText(now) : QStringLiteral("Routine is off");
    // Each value is stored before its signal goes out, so a slot that reads it back sees the new
    // one; an unchanged value emits nothing.
    if (status != m_statusLine) {
        m_statusLine = status;
        Q_EMIT statusLineChanged();
    }
    const QString today =
        summary(m_scheduler->count(BreakOutcome::taken, now), m_scheduler->count(BreakOutcome::skipped, now));
    if (today != m_todaySummary) {
        m_todaySummary = today;
        Q_EMIT todaySummaryChanged();
    }
    const auto& until = m_scheduler->pausedUntil();
    // A pause whose end has passed counts as over even if pausedUntil() still holds it.
    const bool paused = until && *until > now;
    if (paused != m_isPaused) {
        m_isPaused = paused;
        Q_EMIT isPausedChanged();
    }
}

// The first match wins. Apart from waking hours, a suppression reason shows only once the break is
// due: in a meeting with 600 s to go the text is still "Next break in 10 min".
QString RoutineModule::statusText(const QDateTime& now) const {
    if (m_scheduler->phase().isOnBreak()) return QStringLiteral("On a break");
    if (const auto& until = m_scheduler->pausedUntil(); until && *until > now)
        return QStringLiteral("Paused until ") + shortTime(*until, m_services.zone);
    const double due = m_scheduler->timeUntilDue(now);
    const auto& reason = m_scheduler->suppression();
    if (reason && reason->kind == SuppressionReason::Kind::outsideWakingHours) return QStringLiteral("Outside waking hours");
    if (reason && due <= 0) return QStringLiteral("Break due \u2014 paused: ") + describe(*reason, m_services.zone);
    if (due <= 0) return QStringLiteral("Break starting soon");
    // Rounds up, so 61 s reads 2 min and 20 s reads 1 min, never 0.
    return QStringLiteral("Next break in ") + minutesText(std::max<qint64>(1, qint64(std::ceil(due / 60))));
}

QString RoutineModule::warningText(double seconds) {
    // Rounds to the nearest minute, unlike the status line: 80 s reads 1 min, 100 s reads 2 min,
    // and 20 s is raised from 0 to 1.
    return QStringLiteral("Break in ") + minutesText(std::max<qint64>(1, std::llround(seconds / 60)));
}

QString RoutineModule::describe(const SuppressionReason& reason, const QTimeZone& zone) {
    using K = SuppressionReason::Kind;
    switch (reason.kind) {
    case K::paused: return QStringLiteral("paused until ") + shortTime(reason.until, zone);
    case K::meeting: return QStringLiteral("in a meeting until ") + shortTime(reason.until, zone);
    case K::outsideWakingHours: return QStringLiteral("outside waking hours");
    case K::call: return QStringLiteral("on a call");
    case K::location: return QStringLiteral("location pause");
    case K::away: return QStringLiteral("away from the computer");
    }
    return {};
}

QString RoutineModule::summary(qint64 taken, qint64 skipped) {
    return QStringLiteral("Today: %1 %2 taken, %3 skipped")
        .arg(taken)
        .arg(taken == 1 ? QStringLiteral("break") : QStringLiteral("breaks"))
        .arg(skipped);
}

QString RoutineModule::shortTime(const QDateTime& time, const QTimeZone& zone) {
    const QLocale locale;
    // Removes the seconds with the separator before them: "h:mm:ss AP" becomes "h:mm AP". A format
    // without seconds stays as it is.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    return locale.toString(time.toTimeZone(zone).time(), format);
}

// --- Home Assistant -------------------------------------------------------------------------------------------------

void RoutineModule::startHomeAssistantPolling() {
    m_homeAssistantTimer.stop();
    // Without this reset, clearing the entity would leave the last pause in force, as no later
    // check would run to lift it.
    m_locationPaused = false;
    if (m_config.homeAssistantPauseEntity.trimmed().isEmpty()) return;
    m_homeAssistantTimer.start(m_services.homeAssistantPollMs);
    // The timer first fires after a full period, so the first check is made here.
    checkHomeAssistant();
}

void RoutineModule::checkHomeAssistant() {
    const HomeAssistantConfig& section = m_homeAssistant;
    const QString entity = m_config.homeAssistantPauseEntity.trimmed();
    // Lifts an earlier pause when the section is switched off. The timer keeps running, so
    // switching it on again is noticed at a later poll.
    if (!section.enabled || entity.isEmpty() || !m_services.fetchState) {
        m_locationPaused = false;
        return;
    }
    m_services.fetchState(entity, section.baseURL, this, [this, entity](std::optional<QString> state) {
        if (m_config.homeAssistantPauseEntity.trimmed() != entity) return; // the user chose another entity meanwhile
        // An answer without a state counts as not paused, so it lifts a pause until a later poll
        // reports a pause state again.
        m_locationPaused = state && m_config.isPauseState(*state);
    });
}
