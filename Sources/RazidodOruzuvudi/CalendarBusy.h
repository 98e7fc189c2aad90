#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

// A stretch of time from `start` to `end`.
struct DateInterval {
    QDateTime start;
    QDateTime end;
    bool operator==(const DateInterval&) const = default;
};

// One calendar event reduced to what the busy rules need.
struct CalendarEventValue {
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    bool isFree = false;
    bool declinedByUser = false;
    QString calendarID;
    bool operator==(const CalendarEventValue&) const = default;
};

// The busy rules over calendar events: pure functions.
namespace CalendarBusy {

// A busy interval counts this many seconds before it begins.
inline constexpr qint64 leadIn = 300;

// One interval per event that is not all-day, not free, not declined, not in an excluded calendar and ends after
// it starts; in event order, neither sorted nor merged.
QList<DateInterval> intervals(const QList<CalendarEventValue>& events, const QSet<QString>& excluding);
// The latest end among the intervals with start − leadIn ≤ now < end.
std::optional<QDateTime> busyUntil(const QList<DateInterval>& intervals, const QDateTime& now);
// The interval with the earliest start after now (strictly); the first of them on a tie.
std::optional<DateInterval> nextBusy(const QList<DateInterval>& intervals, const QDateTime& now);

} // namespace CalendarBusy
