/*
 * Feeds small iCalendar texts through EdsEventMapping::expand and compares the StoreEvents that
 * come out with hand-built ones. calendar() wraps the lines of one event into a complete file,
 * busy() builds the plain expected event, and the table test changes a flag or a time where a case
 * needs it. The cases share one window, 10 March 00:00 to 13 March 00:00 UTC, one user address and
 * one calendar ID. PrintTo makes a failed comparison readable.
 */
#include "Platform/Linux/Eds/EdsEventMapping.h"
#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

static void PrintTo(const StoreEvent& e, std::ostream* os) {
    *os << e.start.toString(Qt::ISODate).toStdString() << ".." << e.end.toString(Qt::ISODate).toStdString()
        << (e.isAllDay ? " all-day" : "") << (e.isFree ? " free" : "") << (e.declinedByUser ? " declined" : "") << " @"
        << e.calendarID.toStdString();
}

namespace {

QDateTime utc(int day, int h, int m = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m), Qt::UTC); }

// The event text must end its own last line with CRLF, because END:VEVENT is appended straight
// after it.
QByteArray calendar(const char* event) {
    return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorlin tests//EN\r\nBEGIN:VEVENT\r\nUID:case@quorlin\r\n") +
           event + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

StoreEvent busy(QDateTime start, QDateTime end) { return {start, end, false, false, false, QStringLiteral("cal")}; }

TEST(EdsEventMapping, CalendarFilesBecomeStoreEvents) {
    struct Case {
        const char* label;
        const char* event;
        QList<StoreEvent> expected;
    };
    // An all-day event carries no zone, so the expected bounds are midnights of the machine's own
    // zone turned into UTC. The case then holds wherever the tests run; fixed UTC times would fail
    // away from UTC.
    StoreEvent allDay = busy(QDateTime(QDate(2026, 3, 10), QTime(0, 0), QTimeZone::systemTimeZone()).toUTC(),
                             QDateTime(QDate(2026, 3, 11), QTime(0, 0), QTimeZone::systemTimeZone()).toUTC());
    allDay.isAllDay = true;
    StoreEvent free = busy(utc(10, 9), utc(10, 10));
    free.isFree = true;
    StoreEvent declined = busy(utc(10, 9), utc(10, 10));
    declined.declinedByUser = true;
    // In the recurrence case COUNT=6 yields 9 to 14 March, the window keeps the 10th, 11th and
    // 12th, and EXDATE removes the 11th, leaving two. In the time zone case Berlin is still at
    // UTC+1 on 10 March, so 10:00 to 11:30 becomes 09:00 to 10:30 UTC.
    const Case cases[] = {
        {"an all-day event", "DTSTART;VALUE=DATE:20260310\r\nDTEND;VALUE=DATE:20260311\r\nSUMMARY:Holiday\r\n", {allDay}},
        {"transparent", "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nTRANSP:TRANSPARENT\r\n", {free}},
        {"opaque", "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nTRANSP:OPAQUE\r\n", {busy(utc(10, 9), utc(10, 10))}},
        {"declined by the user's address in another case",
         "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:bob@example.com\r\n"
         "ATTENDEE;PARTSTAT=DECLINED:MAILTO:Anna.Smith@Example.COM\r\n",
         {declined}},
        {"the first attendee that is the user decides",
         "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nATTENDEE;PARTSTAT=DECLINED:mailto:bob@example.com\r\n"
         "ATTENDEE;PARTSTAT=ACCEPTED:mailto:anna.smith@example.com\r\nATTENDEE;PARTSTAT=DECLINED:mailto:anna.smith@example.com\r\n",
         {busy(utc(10, 9), utc(10, 10))}},
        {"only an organizer", "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nORGANIZER:mailto:anna.smith@example.com\r\n",
         {busy(utc(10, 9), utc(10, 10))}},
        {"tentative", "DTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nSTATUS:TENTATIVE\r\n"
                      "ATTENDEE;PARTSTAT=TENTATIVE:mailto:anna.smith@example.com\r\n",
         {busy(utc(10, 9), utc(10, 10))}},
        {"no attendees", "DTSTART:20260310T090000Z\r\nDURATION:PT30M\r\n", {busy(utc(10, 9), utc(10, 9, 30))}},
        {"a daily recurrence with an exception",
         "DTSTART:20260309T090000Z\r\nDTEND:20260309T093000Z\r\nRRULE:FREQ=DAILY;COUNT=6\r\nEXDATE:20260311T090000Z\r\n",
         {busy(utc(10, 9), utc(10, 9, 30)), busy(utc(12, 9), utc(12, 9, 30))}},
        {"a time zone", "DTSTART;TZID=Europe/Berlin:20260310T100000\r\nDTEND;TZID=Europe/Berlin:20260310T113000\r\n",
         {busy(utc(10, 9), utc(10, 10, 30))}},
        {"outside the window", "DTSTART:20260314T090000Z\r\nDTEND:20260314T100000Z\r\n", {}},
    };
    // The user's address is passed in lower case, so the case with the mixed-case attendee depends
    // on expand ignoring case.
    for (const Case& c : cases)
        EXPECT_EQ(EdsEventMapping::expand(calendar(c.event), utc(10, 0), utc(13, 0), {QStringLiteral("anna.smith@example.com")},
                                          QStringLiteral("cal")),
                  c.expected)
            << c.label;
}

TEST(EdsEventMapping, AFileThatIsNotACalendarGivesNothing) {
    EXPECT_TRUE(EdsEventMapping::expand("not a calendar", utc(10, 0), utc(13, 0), {}, QStringLiteral("cal")).isEmpty());
}

} // namespace
