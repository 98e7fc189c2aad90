/*
 * Drives CalendarAvailability against a FakeCalendarStore that counts fetches and can hold them
 * back, with a fixed clock and short delays. A typical test sets the snapshot the store will
 * answer with, starts or refreshes the availability, then spins the event loop until the answer
 * shows in its access, calendars or busy intervals. The fetch count then tells how many reads that
 * caused. The last test calls CalendarReader::readingFrom directly and needs no store or event
 * loop.
 */
#include "RazidodOruzuvudi/CalendarAvailability.h"
#include "Support/FakeCalendarStore.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 10), QTime(h, m), Qt::UTC); }

// On the hour, with all three flags (all-day, free, declined) false, so that the event counts as
// busy.
StoreEvent meeting(int fromHour, int toHour, const char* calendar = "work") {
    return {at(fromHour, 0), at(toHour, 0), false, false, false, QString::fromLatin1(calendar)};
}

CalendarSnapshot reachable(QList<StoreEvent> events) {
    return {true,
            {{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Google")},
             {QStringLiteral("home"), QStringLiteral("Family"), QString()}},
            std::move(events)};
}

// Gives unwanted work time to show up. A check that something did not happen, such as a second
// fetch, would pass too early if it ran right after waitUntil returned.
void settle(int ms = 100) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class CalendarAvailabilityTest : public testing::Test {
protected:
    // An hour between timed refreshes keeps the timer out of tests that count fetches; the test
    // about the timer passes a small value instead.
    CalendarAvailability::Timing timing(int refreshMs = 3'600'000) {
        CalendarAvailability::Timing t;
        t.refreshIntervalMs = refreshMs;
        t.changeDelayMs = 50;
        // The time is frozen so that the fetched window can be stated exactly, and local because
        // the window begins at local midnight.
        t.now = [] { return QDateTime(QDate(2026, 3, 10), QTime(14, 30), QTimeZone::systemTimeZone()); };
        return t;
    }
    std::shared_ptr<FakeCalendarStore> store = std::make_shared<FakeCalendarStore>();
};

TEST_F(CalendarAvailabilityTest, AStartReadsTodayAndTheNextDayAndPublishesTheBusyIntervals) {
    // The last event begins and ends at 9:00. It has no length and must be missing from the busy
    // intervals below.
    store->setSnapshot(reachable({meeting(10, 11), meeting(12, 13, "home"), {at(9, 0), at(9, 0), false, false, false, QStringLiteral("work")}}));
    CalendarAvailability availability(store, timing());
    QSignalSpy calendars(&availability, &CalendarAvailability::calendarsChanged);
    availability.start();
    ASSERT_TRUE(waitUntil([&] { return availability.access() == CalendarAccess::granted; }));

    ASSERT_EQ(store->windows().size(), 1);
    const auto [from, to] = store->windows().first();
    // The window runs from local midnight to the clock's time on the next day: with 14:30 on the
    // 10th it ends at 14:30 on the 11th.
    EXPECT_EQ(from, QDateTime(QDate(2026, 3, 10), QTime(0, 0), QTimeZone::systemTimeZone()));
    EXPECT_EQ(to, QDateTime(QDate(2026, 3, 11), QTime(14, 30), QTimeZone::systemTimeZone()));
    // Sorted by account, a calendar without one under "Other".
    EXPECT_EQ(availability.calendars(), (QList<RoutineCalendar>{{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Google")},
                                                               {QStringLiteral("home"), QStringLiteral("Family"), QStringLiteral("Other")}}));
    EXPECT_EQ(calendars.size(), 1);
    EXPECT_EQ(availability.busyIntervals(), (QList<DateInterval>{{at(10, 0), at(11, 0)}, {at(12, 0), at(13, 0)}}));
}

TEST_F(CalendarAvailabilityTest, StartAndStopAreIdempotent) {
    store->setSnapshot(reachable({meeting(10, 11)}));
    CalendarAvailability availability(store, timing());
    availability.stop();
    availability.start();
    availability.start();
    ASSERT_TRUE(waitUntil([&] { return !availability.busyIntervals().isEmpty(); }));
    settle();
    // The second start() must not fetch again, hence one fetch; the start after the stop does,
    // which brings the count to 2.
    EXPECT_EQ(store->fetches(), 1);
    availability.stop();
    availability.stop();
    EXPECT_FALSE(availability.isStarted());
    EXPECT_EQ(availability.busyIntervals().size(), 1); // kept
    availability.start();
    EXPECT_TRUE(waitUntil([&] { return store->fetches() == 2; }));
}

TEST_F(CalendarAvailabilityTest, ASlowRefreshOvertakenByANewerOneIsDropped) {
    store->setSnapshot(reachable({meeting(10, 11)}));
    CalendarAvailability availability(store, timing());
    store->hold();
    availability.start();
    // The first fetch has to be waiting in the store before refresh() is called, or there would be
    // nothing to overtake.
    ASSERT_TRUE(waitUntil([&] { return store->waiting() == 1; }));
    availability.refresh(); // the store now holds newer events
    store->setSnapshot(reachable({meeting(15, 16)}));
    QSignalSpy published(&availability, &CalendarAvailability::accessChanged);
    store->release();
    ASSERT_TRUE(waitUntil([&] { return store->fetches() == 2 && published.size() >= 1; }));
    settle();
    // The first fetch read the old events, but only the second one's answer was published.
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(availability.busyIntervals(), (QList<DateInterval>{{at(15, 0), at(16, 0)}}));
}

TEST_F(CalendarAvailabilityTest, AStopDropsTheRefreshInFlight) {
    store->setSnapshot(reachable({meeting(10, 11)}));
    CalendarAvailability availability(store, timing());
    store->hold();
    availability.start();
    ASSERT_TRUE(waitUntil([&] { return store->waiting() == 1; }));
    availability.stop();
    store->release();
    // The held fetch has been let go here, and settle() leaves room for its answer to arrive; the
    // intervals and the access must still be as they were before the start.
    ASSERT_TRUE(waitUntil([&] { return store->waiting() == 0; }));
    settle();
    EXPECT_TRUE(availability.busyIntervals().isEmpty());
    EXPECT_EQ(availability.access(), CalendarAccess::denied);
}

TEST_F(CalendarAvailabilityTest, WithoutAccessARefreshEmptiesEveryList) {
    store->setSnapshot(reachable({meeting(10, 11)}));
    CalendarAvailability availability(store, timing());
    availability.requestAccess(); // works whether or not started
    // The lists are filled first, so that the later checks prove they were emptied and not just
    // never filled.
    ASSERT_TRUE(waitUntil([&] { return !availability.calendars().isEmpty(); }));

    store->setSnapshot({});
    availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return availability.access() == CalendarAccess::denied; }));
    EXPECT_TRUE(availability.calendars().isEmpty());
    EXPECT_TRUE(availability.events().isEmpty());
    EXPECT_TRUE(availability.busyIntervals().isEmpty());
}

TEST_F(CalendarAvailabilityTest, ExclusionsApplyAtOnceWithoutAFetch) {
    store->setSnapshot(reachable({meeting(10, 11), meeting(12, 13, "home")}));
    CalendarAvailability availability(store, timing());
    availability.start();
    ASSERT_TRUE(waitUntil([&] { return availability.busyIntervals().size() == 2; }));
    // No wait follows: the intervals must be right when setExcluded() returns. Clearing the
    // exclusion brings both back with still one fetch, so excluded events have to be kept in
    // memory.
    availability.setExcluded({QStringLiteral("work")});
    EXPECT_EQ(availability.busyIntervals(), (QList<DateInterval>{{at(12, 0), at(13, 0)}}));
    availability.setExcluded({});
    EXPECT_EQ(availability.busyIntervals().size(), 2);
    EXPECT_EQ(store->fetches(), 1);
}

TEST_F(CalendarAvailabilityTest, TheTimerRefreshesAgain) {
    store->setSnapshot(reachable({}));
    CalendarAvailability availability(store, timing(30));
    availability.start();
    EXPECT_TRUE(waitUntil([&] { return store->fetches() >= 3; }));
}

TEST_F(CalendarAvailabilityTest, StoreChangesCloseTogetherBringOneRefreshOnlyWhileStarted) {
    store->setSnapshot(reachable({}));
    CalendarAvailability availability(store, timing());
    store->change();
    settle(200);
    EXPECT_EQ(store->fetches(), 0);

    availability.start();
    ASSERT_TRUE(waitUntil([&] { return store->fetches() == 1; }));
    // The new events are in place before the changes are announced. Three changes within the 50 ms
    // delay add one fetch to the one from start(), so 2 in all.
    store->setSnapshot(reachable({meeting(10, 11)}));
    store->change();
    store->change();
    store->change();
    ASSERT_TRUE(waitUntil([&] { return availability.busyIntervals().size() == 1; }));
    settle(200);
    EXPECT_EQ(store->fetches(), 2);
}

// Calendars are ordered by source, then by title, with upper case before lower: Z is U+005A and a
// is U+0061, so Zeta precedes alpha. Among the events, one with an invalid end and one that ends
// an hour before it begins are dropped.
TEST(CalendarReader, TheMappingSortsByCodePointAndDropsEventsItCannotPlace) {
    CalendarSnapshot snapshot{true,
                              {{QStringLiteral("w2"), QStringLiteral("alpha"), QStringLiteral("Work")},
                               {QStringLiteral("w1"), QStringLiteral("Zeta"), QStringLiteral("Work")},
                               {QStringLiteral("h"), QStringLiteral("Zoo"), QStringLiteral("Home")},
                               {QStringLiteral("o"), QStringLiteral("Any"), QString()}},
                              {meeting(10, 11, ""), {at(10, 0), QDateTime(), false, false, false, QStringLiteral("w1")},
                               {at(11, 0), at(10, 0), false, false, false, QStringLiteral("w1")}, meeting(12, 13, "w1")}};
    const CalendarReading reading = CalendarReader::readingFrom(snapshot);
    QStringList order;
    for (const RoutineCalendar& c : reading.calendars) order << c.source + u'/' + c.title;
    EXPECT_EQ(order, (QStringList{"Home/Zoo", "Other/Any", "Work/Zeta", "Work/alpha"}));
    EXPECT_EQ(reading.events, (QList<CalendarEventValue>{{at(12, 0), at(13, 0), false, false, false, QStringLiteral("w1")}}));
}

} // namespace
