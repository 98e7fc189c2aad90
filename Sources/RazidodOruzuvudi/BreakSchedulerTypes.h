/*
 * Plain values exchanged with the scheduler: RoutineInputs goes into a tick, RoutineEvent comes
 * out, and SuppressionReason and BreakPhase describe where the routine stands. The last three pair
 * a kind with fields that mean something for certain kinds only; the static functions fill them to
 * match, and equality skips those the kind does not use.
 */
#pragma once

#include "RazidodOruzuvudi/CalendarBusy.h"
#include "RazidodOruzuvudi/PresenceSignals.h"
#include "RazidodOruzuvudi/RoutineState.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The inputs of one tick.
struct RoutineInputs {
    PresenceSignals presenceSignals;
    QList<DateInterval> busyIntervals;
    bool locationPaused = false;
};

// Why a due break is held back.
struct SuppressionReason {
    enum class Kind { paused, meeting, outsideWakingHours, call, location, away };
    Kind kind = Kind::away;
    QDateTime until; // paused and meeting only

    static SuppressionReason paused(const QDateTime& until) { return {Kind::paused, until}; }
    static SuppressionReason meeting(const QDateTime& until) { return {Kind::meeting, until}; }
    static SuppressionReason outsideWakingHours() { return {Kind::outsideWakingHours, {}}; }
    static SuppressionReason call() { return {Kind::call, {}}; }
    static SuppressionReason location() { return {Kind::location, {}}; }
    static SuppressionReason away() { return {Kind::away, {}}; }

    bool operator==(const SuppressionReason& other) const {
        if (kind != other.kind) return false;
        // Two meeting reasons with different ends differ, so a caller comparing reasons notices
        // when a meeting's end moves.
        return (kind != Kind::paused && kind != Kind::meeting) || until == other.until;
    }
};

// Why the countdown of a running break stands still.
enum class BreakPauseReason { input, media };

// The scheduler replaces the whole value on each step instead of editing it, so a hold lasts only
// until the next sample unless that one sets it again.
struct BreakPhase {
    enum class Kind { accumulating, onBreak };
    Kind kind = Kind::accumulating;
    double remaining = 0; // seconds; onBreak only
    std::optional<BreakPauseReason> pausedBy;

    static BreakPhase accumulating() { return {}; }
    static BreakPhase onBreak(double remaining, std::optional<BreakPauseReason> pausedBy = std::nullopt) {
        return {Kind::onBreak, remaining, pausedBy};
    }
    bool isOnBreak() const { return kind == Kind::onBreak; }

    bool operator==(const BreakPhase& other) const {
        if (kind != other.kind) return false;
        // `remaining` is compared exactly, so a running countdown differs after each sample that
        // moves it, while a held one stays equal.
        return kind == Kind::accumulating || (remaining == other.remaining && pausedBy == other.pausedBy);
    }
};

// What an operation of the scheduler reports.
struct RoutineEvent {
    enum class Kind { warning, breakEnded, breakStarted };
    Kind kind = Kind::breakStarted;
    double seconds = 0;                          // warning: seconds until the break
    // Warnings and starts carry `taken` as a mere filler, so check `kind` before reading this.
    BreakOutcome outcome = BreakOutcome::taken;  // breakEnded

    static RoutineEvent warning(double in) { return {Kind::warning, in, BreakOutcome::taken}; }
    static RoutineEvent breakEnded(BreakOutcome outcome) { return {Kind::breakEnded, 0, outcome}; }
    static RoutineEvent breakStarted() { return {Kind::breakStarted, 0, BreakOutcome::taken}; }

    bool operator==(const RoutineEvent& other) const {
        if (kind != other.kind) return false;
        if (kind == Kind::warning) return seconds == other.seconds;
        if (kind == Kind::breakEnded) return outcome == other.outcome;
        return true;
    }
};
