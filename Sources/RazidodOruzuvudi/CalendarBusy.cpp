/*
 * Filters calendar events down to busy intervals and answers two questions about them for a given
 * moment. Both queries scan the whole list, because it comes unsorted. They compare milliseconds
 * since the epoch, so the time zones of the values play no part.
 */
#include "RazidodOruzuvudi/CalendarBusy.h"

namespace CalendarBusy {

QList<DateInterval> intervals(const QList<CalendarEventValue>& events, const QSet<QString>& excluding) {
    QList<DateInterval> result;
    result.reserve(events.size());
    for (const CalendarEventValue& e : events) {
        if (e.isAllDay || e.isFree || e.declinedByUser || excluding.contains(e.calendarID)) continue;
        if (!(e.end > e.start)) continue;
        result.append({e.start, e.end});
    }
    return result;
}

std::optional<QDateTime> busyUntil(const QList<DateInterval>& intervals, const QDateTime& now) {
    const qint64 at = now.toMSecsSinceEpoch();
    std::optional<qint64> latest;
    for (const DateInterval& i : intervals) {
        const qint64 start = i.start.toMSecsSinceEpoch(), end = i.end.toMSecsSinceEpoch();
        // With a lead of 300 s, 10:00 to 11:00 counts from 09:55 and no longer at 11:00 itself. A
        // later interval that has not begun to count does not extend the result.
        if (start - leadIn * 1000 <= at && at < end && (!latest || end > *latest)) latest = end;
    }
    if (!latest) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*latest, Qt::UTC);
}

std::optional<DateInterval> nextBusy(const QList<DateInterval>& intervals, const QDateTime& now) {
    const qint64 at = now.toMSecsSinceEpoch();
    const DateInterval* next = nullptr;
    qint64 nextStart = 0;
    for (const DateInterval& i : intervals) {
        const qint64 start = i.start.toMSecsSinceEpoch();
        if (start > at && (!next || start < nextStart)) {
            next = &i;
            nextStart = start;
        }
    }
    if (!next) return std::nullopt;
    return *next;
}

} // namespace CalendarBusy
