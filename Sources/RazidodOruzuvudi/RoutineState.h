#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// How a break ended; stored as the case name.
enum class BreakOutcome { taken, skipped, postponed, naturalRest, interrupted };

namespace BreakOutcomes {
QString rawValue(BreakOutcome outcome);
std::optional<BreakOutcome> fromRawValue(QStringView text);
} // namespace BreakOutcomes

// One line of the break history.
struct BreakRecord {
    QDateTime date;
    BreakOutcome outcome = BreakOutcome::taken;

    bool operator==(const BreakRecord&) const = default;

    // {"date":"…Z","outcome":"taken"} without a line feed.
    QByteArray encoded() const;
    // None unless the bytes are an object with a time "date" and a known "outcome".
    static std::optional<BreakRecord> decode(const QByteArray& line);
};

struct DecodedRoutineState;

// The break scheduler's persisted counters.
struct RoutineState {
    double accumulated = 0;  // seconds of active work since the last break
    double awayStreak = 0;   // seconds of the current absence
    std::optional<QDateTime> lastTick;
    std::optional<QDateTime> lastBreakEnd;
    std::optional<QDateTime> postponedUntil;
    std::optional<QDateTime> postponeDay; // start of the day that postponeCount belongs to
    qint64 postponeCount = 0;
    std::optional<QDateTime> pausedUntil;

    bool operator==(const RoutineState&) const = default;

    // Compact JSON with sorted keys; absent times are left out; no final line feed.
    QByteArray encoded() const;
    static DecodedRoutineState decode(const QByteArray& bytes);
};

// The state, or why the bytes are not one.
struct DecodedRoutineState {
    std::optional<RoutineState> state;
    QString error;
};
