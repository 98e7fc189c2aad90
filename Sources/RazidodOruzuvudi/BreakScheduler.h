#pragma once

#include "HaldenCore/Sections/RoutineConfig.h"
#include "RazidodOruzuvudi/BreakSchedulerTypes.h"
#include "RazidodOruzuvudi/RoutineStore.h"

#include <QDateTime>
#include <QTimeZone>

// The routine's state machine: counts the time the user really works, decides when a break is due, what holds it
// back, when to warn, how a running break counts down and how it ends. It owns no timer: every operation takes the
// current time. Ended breaks and natural rests go to the store's history; the counters are saved through it.
// Main thread only.
class BreakScheduler {
public:
    // Loads the state from the store. `zone` gives day boundaries and the clock time of day.
    BreakScheduler(RoutineConfig config, RoutineStore& store, QTimeZone zone = QTimeZone::systemTimeZone());

    RoutineConfig config; // replaced by the owner; used from the next operation on

    const BreakPhase& phase() const { return m_phase; }
    const std::optional<SuppressionReason>& suppression() const { return m_suppression; }
    const std::optional<QDateTime>& pausedUntil() const { return m_state.pausedUntil; }
    const RoutineState& state() const { return m_state; }

    // One presence sample; at most one event.
    QList<RoutineEvent> tick(const QDateTime& now, const RoutineInputs& inputs);
    QList<RoutineEvent> postpone(const QDateTime& now);
    QList<RoutineEvent> skip(const QDateTime& now);
    QList<RoutineEvent> startBreak(const QDateTime& now);
    // Ends a running break as interrupted, saves and waits for the store.
    void stop(const QDateTime& now);
    void pause(const QDateTime& until, const QDateTime& now);
    void resume(const QDateTime& now);

    double timeUntilDue(const QDateTime& now) const;
    qint64 postponesLeft(const QDateTime& now) const;
    // Records of the history with `outcome` on the calendar day of `on`.
    qint64 count(BreakOutcome outcome, const QDateTime& on) const;

    // Seconds derived from the settings.
    double interval() const;
    double duration() const;
    double warningWindow() const;
    double postponeLength() const;

private:
    std::optional<SuppressionReason> suppressionReason(const QDateTime& now, const RoutineInputs& inputs) const;
    QList<RoutineEvent> endBreak(BreakOutcome outcome, const QDateTime& now);
    void save(const QDateTime& now, bool force);
    bool isWakingHours(const QDateTime& now) const;
    void countAbsence(double gap, const QDateTime& now);
    QList<RoutineEvent> tickOnBreak(double gap, const QDateTime& now, const RoutineInputs& inputs);

    RoutineStore& m_store;
    QTimeZone m_zone;
    BreakPhase m_phase;
    std::optional<SuppressionReason> m_suppression;
    RoutineState m_state;
    bool m_warned = false;
    std::optional<QDateTime> m_lastSuppressedAt;
    std::optional<QDateTime> m_lastSaved;
    bool m_ticked = false;
};
