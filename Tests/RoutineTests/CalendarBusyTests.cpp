/*
 * Checks CalendarBusy on fixed times, without a store or event loop: intervals() turns events into
 * busy intervals, and busyUntil() and nextBusy() answer questions about a list of such intervals
 * at a given moment.
 */
#include "RazidodOruzuvudi/CalendarBusy.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, 10), QTime(h, m, s), Qt::UTC); }

TEST(CalendarBusy, BusyUntilCoversMeetingsUnderWayOrWithinFiveMinutes) {
    const QList<DateInterval> one{{at(10, 0), at(11, 0)}};
    struct Case {
        QDateTime now;
        std::optional<QDateTime> until;
    };
    // The five-minute lead includes its edge and the end does not: for 10:00 to 11:00, 9:55 is
    // busy, 9:54:59 is not, and 11:00 is free again.
    for (const Case& c : {Case{at(9, 54, 59), std::nullopt}, Case{at(9, 55), at(11, 0)}, Case{at(10, 30), at(11, 0)},
                          Case{at(10, 59, 59), at(11, 0)}, Case{at(11, 0), std::nullopt}})
        EXPECT_EQ(CalendarBusy::busyUntil(one, c.now), c.until) << c.now.toString().toStdString();

    const QList<DateInterval> overlapping{{at(10, 0), at(11, 0)}, {at(10, 30), at(12, 0)}};
    EXPECT_EQ(CalendarBusy::busyUntil(overlapping, at(10, 45)), at(12, 0));
    const QList<DateInterval> backToBack{{at(10, 0), at(11, 0)}, {at(11, 0), at(12, 0)}};
    EXPECT_EQ(CalendarBusy::busyUntil(backToBack, at(10, 30)), at(11, 0));
    // The second meeting is now exactly five minutes off, so the answer moves on to its end; at
    // 10:30 it was still 30 minutes away.
    EXPECT_EQ(CalendarBusy::busyUntil(backToBack, at(10, 55)), at(12, 0));
}

TEST(CalendarBusy, NextBusyIsTheFirstThatHasNotBegun) {
    // The list is out of order, so nextBusy() has to find the earliest start after the given
    // moment and cannot take the first hit.
    const QList<DateInterval> list{{at(10, 0), at(10, 30)}, {at(12, 0), at(13, 0)}, {at(12, 0), at(12, 15)}, {at(11, 0), at(11, 5)}};
    EXPECT_EQ(CalendarBusy::nextBusy(list, at(10, 0)), (DateInterval{at(11, 0), at(11, 5)})); // 10:00 has begun
    EXPECT_EQ(CalendarBusy::nextBusy(list, at(11, 0)), (DateInterval{at(12, 0), at(13, 0)})); // first of a tie
    EXPECT_EQ(CalendarBusy::nextBusy(list, at(12, 0)), std::nullopt);
}

TEST(CalendarBusy, OnlyEventsThatOccupyTheUserBecomeIntervals) {
    auto event = [](bool allDay, bool free, bool declined, const char* calendar, QDateTime end = at(11, 0)) {
        return CalendarEventValue{at(10, 0), end, allDay, free, declined, QString::fromLatin1(calendar)};
    };
    const QList<CalendarEventValue> events{
        event(true, false, false, "work"),  event(false, true, false, "work"),  event(false, false, true, "work"),
        event(false, false, false, "family"), event(false, false, false, "work", at(10, 0)),
        event(false, false, false, "work"), // tentative or unanswered: busy
    };
    EXPECT_EQ(CalendarBusy::intervals(events, {QStringLiteral("family")}), (QList<DateInterval>{{at(10, 0), at(11, 0)}}));
    // Without the exclusion the family event counts too. It covers the same hour as the work one,
    // and the two stay separate intervals.
    EXPECT_EQ(CalendarBusy::intervals(events, {}).size(), 2);
}

} // namespace
