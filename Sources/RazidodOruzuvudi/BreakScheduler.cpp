/*
 * Runs the routine as a state machine of two phases, driven by samples. tick() measures the time
 * since the previous sample, works out what suppresses a break, and then either counts work and
 * absence or lets the running break count down. Whatever ends a break goes through endBreak(),
 * which records the outcome and saves. m_state is loaded from and saved to the store, while the
 * phase, the warned flag and the start of the grace live only in this object.
 */
#include "RazidodOruzuvudi/BreakScheduler.h"

#include "RazidodOruzuvudi/RoutineTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

using RoutineTime::adding;
using RoutineTime::secondsBetween;

namespace {
constexpr double longGap = 30;      // seconds between samples beyond which the gap counts as absence
constexpr double graceSeconds = 60; // a cleared reason holds the break back this much longer
// A meeting that starts up to this many seconds after a break would end already holds the break
// back.
constexpr double meetingMargin = 120;
constexpr double inputHold = 3;     // input this recent holds a running break's countdown
} // namespace

BreakScheduler::BreakScheduler(RoutineConfig c, RoutineStore& store, QTimeZone zone)
    : config(std::move(c)), m_store(store), m_zone(std::move(zone)), m_state(store.load()) {}

double BreakScheduler::interval() const {
    // A setting of 0 or less counts as one minute; otherwise a break would be due with no work
    // done.
    return double(RoutineTime::saturatingSeconds(std::max<qint64>(1, config.breakIntervalMinutes)));
}
double BreakScheduler::duration() const {
    return double(RoutineTime::saturatingSeconds(std::max<qint64>(1, config.breakDurationMinutes)));
}
double BreakScheduler::warningWindow() const { return double(RoutineTime::saturatingSeconds(config.warningMinutes)); }
double BreakScheduler::postponeLength() const { return double(RoutineTime::saturatingSeconds(config.postponeMinutes)); }

QList<RoutineEvent> BreakScheduler::tick(const QDateTime& now, const RoutineInputs& inputs) {
    double gap = 0;
    if (m_state.lastTick) {
        gap = secondsBetween(*m_state.lastTick, now);
        if (!(gap >= 0)) gap = 0; // negative or not a number
    }
    // False on the first tick of this object or after stop(). The gap may then reach back to a
    // stored lastTick and span time in which nothing was sampled.
    const bool wasTicked = m_ticked;
    m_ticked = true;
    m_state.lastTick = now;
    // A long gap starts the grace afresh, so an overdue break does not begin on the very sample
    // that follows it.
    if (gap > longGap) m_lastSuppressedAt = now;
    // Must precede suppressionReason(), which takes any pausedUntil still set as being in force.
    if (m_state.pausedUntil && *m_state.pausedUntil <= now) m_state.pausedUntil.reset();
    m_suppression = suppressionReason(now, inputs);

    QList<RoutineEvent> result;
    if (!m_phase.isOnBreak()) {
        if (gap > longGap) {
            // The first tick after a start ignores a gap shorter than the interval: neither work nor absence.
            if (wasTicked || gap >= interval()) countAbsence(gap, now);
        } else if (inputs.presenceSignals.isPresent()) {
            // One present sample ends the streak, so only unbroken absence can add up to a rest.
            m_state.awayStreak = 0;
            m_state.accumulated += gap;
        } else {
            countAbsence(gap, now);
        }

        if (m_suppression) {
            m_lastSuppressedAt = now;
            m_warned = false;
        } else {
            // Suppression last seen 20 s ago leaves 40 s of grace. An overdue break then has 40 s
            // to go, which can still bring a warning first.
            const double grace =
                m_lastSuppressedAt ? std::max(0.0, graceSeconds - secondsBetween(*m_lastSuppressedAt, now)) : 0.0;
            const double due = std::max(timeUntilDue(now), grace);
            if (due <= 0) {
                m_phase = BreakPhase::onBreak(duration());
                result = {RoutineEvent::breakStarted()};
            } else if (due <= warningWindow() && !m_warned) {
                m_warned = true;
                result = {RoutineEvent::warning(due)};
            }
        }
    } else {
        result = tickOnBreak(gap, now, inputs);
    }
    save(now, !result.isEmpty());
    return result;
}

// Once the unbroken absence is as long as a break, the work counter starts over as if a break had
// been taken. With a 5-minute break, 300 s away after 1200 s of work records a natural rest; after
// 40 s of work the counter is cleared without a record.
void BreakScheduler::countAbsence(double gap, const QDateTime& now) {
    m_state.awayStreak += gap;
    if (m_state.awayStreak >= duration() && m_state.accumulated > 0) {
        if (m_state.accumulated >= 60) m_store.append({now, BreakOutcome::naturalRest});
        m_state.accumulated = 0;
        m_state.awayStreak = 0;
        m_state.postponedUntil.reset();
        m_warned = false;
    }
}

QList<RoutineEvent> BreakScheduler::tickOnBreak(double gap, const QDateTime& now, const RoutineInputs& inputs) {
    using K = SuppressionReason::Kind;
    // The other reasons let the break run on: being away from the machine is what a break asks
    // for.
    if (m_suppression && (m_suppression->kind == K::meeting || m_suppression->kind == K::call || m_suppression->kind == K::location))
        return endBreak(BreakOutcome::interrupted, now);
    const PresenceSignals& s = inputs.presenceSignals;
    double remaining = m_phase.remaining;
    std::optional<BreakPauseReason> hold;
    // A long gap counts in full as rest, whatever the signals say now: with 200 s left, a gap of
    // 240 s ends the break as taken. Otherwise input or media stops the countdown, and input is
    // the reason given when both apply.
    if (gap > longGap) remaining -= gap;
    else if (s.idleSeconds < inputHold) hold = BreakPauseReason::input;
    else if (s.videoPlaying || s.audioPlaying) hold = BreakPauseReason::media;
    else remaining -= gap;
    if (remaining <= 0) return endBreak(BreakOutcome::taken, now);
    m_phase = BreakPhase::onBreak(remaining, hold);
    return {};
}

// The order decides which reason is reported when several hold. Meeting, call and location come
// first, so a reason that ends a running break is never hidden by one that does not.
std::optional<SuppressionReason> BreakScheduler::suppressionReason(const QDateTime& now, const RoutineInputs& inputs) const {
    std::optional<QDateTime> meetingEnd = CalendarBusy::busyUntil(inputs.busyIntervals, now);
    if (const auto next = CalendarBusy::nextBusy(inputs.busyIntervals, now)) {
        // With a 300 s break, a meeting starting within 420 s counts as begun. The later end wins,
        // so a current meeting followed by a longer one reports the end of the second.
        if (next->start <= adding(now, duration() + meetingMargin) && (!meetingEnd || next->end > *meetingEnd))
            meetingEnd = next->end;
    }
    if (meetingEnd) return SuppressionReason::meeting(*meetingEnd);

    const PresenceSignals& s = inputs.presenceSignals;
    if (s.micInUse) return SuppressionReason::call();
    if (inputs.locationPaused) return SuppressionReason::location();
    if (m_state.pausedUntil) return SuppressionReason::paused(*m_state.pausedUntil);
    if (!isWakingHours(now)) return SuppressionReason::outsideWakingHours();
    if (s.screenLocked || s.displaysAsleep) return SuppressionReason::away();
    // Video counts as presence however long the input is idle, audio alone only below 900 s: with
    // music playing, 600 s idle is present and 1000 s is away.
    if (s.idleSeconds < 120 || s.videoPlaying) return std::nullopt;
    if (s.audioPlaying && s.idleSeconds < 900) return std::nullopt;
    return SuppressionReason::away();
}

QList<RoutineEvent> BreakScheduler::endBreak(BreakOutcome outcome, const QDateTime& now) {
    m_phase = BreakPhase::accumulating();
    m_store.append({now, outcome});
    switch (outcome) {
    case BreakOutcome::taken:
        m_state.lastBreakEnd = now;
        [[fallthrough]];
    // A skipped break clears the work like a taken one, but leaves lastBreakEnd alone.
    case BreakOutcome::skipped:
        m_state.accumulated = 0;
        m_state.awayStreak = 0;
        m_state.postponedUntil.reset();
        m_warned = false;
        break;
    // The work is kept, so the break is due again once postponedUntil has passed and the interval
    // is worked off.
    case BreakOutcome::postponed:
        m_warned = false;
        m_lastSuppressedAt.reset(); // no grace after a postponement
        break;
    // countAbsence() records natural rests itself, outside a break.
    case BreakOutcome::naturalRest:
        break;
    // The work is kept here too, so an overdue break returns once the reason has cleared and the
    // grace is over.
    case BreakOutcome::interrupted:
        m_warned = false;
        m_lastSuppressedAt = now; // the grace starts again
        break;
    }
    m_lastSaved = now;
    m_store.save(m_state);
    return {RoutineEvent::breakEnded(outcome)};
}

QList<RoutineEvent> BreakScheduler::postpone(const QDateTime& now) {
    if (!m_phase.isOnBreak() || postponesLeft(now) == 0) return {};
    const QDateTime today = RoutineTime::startOfDay(now, m_zone);
    m_state.postponeCount = m_state.postponeDay == today ? m_state.postponeCount + 1 : 1;
    m_state.postponeDay = today;
    // Set before endBreak(), which saves the state and leaves this field alone for a postponement.
    m_state.postponedUntil = adding(now, postponeLength());
    return endBreak(BreakOutcome::postponed, now);
}

QList<RoutineEvent> BreakScheduler::skip(const QDateTime& now) {
    if (!m_phase.isOnBreak()) return {};
    return endBreak(BreakOutcome::skipped, now);
}

// Starts whatever the suppression or the work done; the next tick still ends it if a meeting, a
// call or the location holds.
QList<RoutineEvent> BreakScheduler::startBreak(const QDateTime&) {
    if (m_phase.isOnBreak()) return {};
    m_phase = BreakPhase::onBreak(duration());
    return {RoutineEvent::breakStarted()};
}

void BreakScheduler::stop(const QDateTime& now) {
    // The event is dropped, so the caller gets no report of this end.
    if (m_phase.isOnBreak()) endBreak(BreakOutcome::interrupted, now);
    m_ticked = false;
    m_lastSaved = now;
    m_store.save(m_state);
    m_store.flush();
}

void BreakScheduler::pause(const QDateTime& until, const QDateTime& now) {
    // Shows in suppression() from the next tick on, and does not end a running break.
    m_state.pausedUntil = until;
    m_lastSaved = now;
    m_store.save(m_state);
}

void BreakScheduler::resume(const QDateTime& now) {
    m_state.pausedUntil.reset();
    m_lastSaved = now;
    m_store.save(m_state);
}

double BreakScheduler::timeUntilDue(const QDateTime& now) const {
    double due = std::max(0.0, interval() - m_state.accumulated);
    // The later of the two times wins: 100 s of work missing and a postponement with 300 s to run
    // give 300. A postponement already past gives a negative number and changes nothing.
    if (m_state.postponedUntil) due = std::max(due, secondsBetween(now, *m_state.postponedUntil));
    return due;
}

qint64 BreakScheduler::postponesLeft(const QDateTime& now) const {
    const qint64 used = m_state.postponeDay == RoutineTime::startOfDay(now, m_zone) ? m_state.postponeCount : 0;
    // Keeps the subtraction below from overflowing when the limit is hugely negative.
    if (used > 0 && config.maxPostponesPerDay < std::numeric_limits<qint64>::min() + used) return 0;
    return std::max<qint64>(0, config.maxPostponesPerDay - used);
}

qint64 BreakScheduler::count(BreakOutcome outcome, const QDateTime& on) const {
    const qint64 from = RoutineTime::startOfDay(on, m_zone).toMSecsSinceEpoch();
    const qint64 to = RoutineTime::startOfNextDay(on, m_zone).toMSecsSinceEpoch();
    qint64 n = 0;
    for (const BreakRecord& r : m_store.history()) {
        if (r.outcome != outcome) continue;
        const qint64 at = r.date.toMSecsSinceEpoch();
        // Half-open, so a record at midnight belongs to the new day alone.
        if (at >= from && at < to) ++n;
    }
    return n;
}

void BreakScheduler::save(const QDateTime& now, bool force) {
    if (!force && m_lastSaved && secondsBetween(*m_lastSaved, now) < 60) return;
    m_lastSaved = now;
    m_store.save(m_state);
}

bool BreakScheduler::isWakingHours(const QDateTime& now) const {
    const QTime clock = now.toTimeZone(m_zone).time();
    const qint64 minutes = qint64(clock.hour()) * 60 + clock.minute();
    if (config.wakeTime < config.bedTime) return config.wakeTime <= minutes && minutes < config.bedTime;
    // Waking hours across midnight: wake 600 and bed 60 cover 10:00 to 00:59. Equal times land
    // here too and make the whole day waking hours.
    return minutes >= config.wakeTime || minutes < config.bedTime;
}
