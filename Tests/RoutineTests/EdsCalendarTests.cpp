// The desktop's calendar store (Evolution Data Server) on a private session bus with a home of its own: the
// system calendar's file is written before the first connection; the work runs in a child process that meets
// only that bus.
#include <libecal/libecal.h>

#include "Platform/Linux/Eds/EdsCalendarStore.h"
#include "Platform/Linux/LoadedCalendarStore.h"
#include "RazidodOruzuvudi/CalendarAvailability.h"
#include "Support/ChildTestRun.h"
#include "Support/PrivateAddressBookSession.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The parent run hands one of these names to the child, which runs the same test; the test body
// compares ChildTestRun::role() with them to tell which half to execute.
const char* const withServiceRole = "eds-calendar";
const char* const noBusRole = "eds-calendar-no-bus";
const char* const noServiceRole = "eds-calendar-no-service";

// iCalendar's UTC form: 11:00 UTC on 10 March 2026 becomes 20260310T110000Z. The conversion to UTC
// comes first because the trailing Z is a quoted literal and would be put on any time.
QByteArray stamp(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1(); }

// Today, an hour and two hours from now: a meeting, a free slot and a declined one; and an all-day event.
QByteArray fixture(const QDateTime& now) {
    const QByteArray start = stamp(now.addSecs(3600));
    const QByteArray end = stamp(now.addSecs(7200));
    // An all-day event carries plain dates, here the local calendar day, and its DTEND is
    // exclusive, so a single day needs the next date as its end.
    const QByteArray day = now.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray next = now.toLocalTime().date().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // The fields must end in a line break of their own, since END:VEVENT is appended straight
    // after them.
    auto event = [&](const char* uid, const QByteArray& fields) {
        return "BEGIN:VEVENT\r\nUID:" + QByteArray(uid) + "\r\nDTSTAMP:20260101T000000Z\r\n" + fields + "END:VEVENT\r\n";
    };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorlin tests//EN\r\n" +
           event("meeting", "SUMMARY:Planning\r\nDTSTART:" + start + "\r\nDTEND:" + end + "\r\n") +
           event("free", "SUMMARY:Focus\r\nTRANSP:TRANSPARENT\r\nDTSTART:" + start + "\r\nDTEND:" + end + "\r\n") +
           event("holiday", "SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:" + day + "\r\nDTEND;VALUE=DATE:" + next + "\r\n") +
           "END:VCALENDAR\r\n";
}

// Runs one named test in a process of its own, with the given role and environment, and turns its
// result into expectations here. The child's output is attached to a failure, so that its own
// failed checks can be read in the parent's report.
void runInChild(const QString& test, const QString& role, const QProcessEnvironment& environment) {
    QProcess child;
    ChildTestRun::start(child, test, role, environment);
    ASSERT_TRUE(child.waitForFinished(180'000)) << "the child did not finish";
    const QByteArray output = child.readAll();
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("first fetch") || line.startsWith("refresh after")) std::printf("%s\n", line.constData());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough: a run in which the test was skipped also ends with 0, but
    // it does not report one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Makes the callback-based fetch() synchronous by polling until the answer is there. The mutex
// guards the answer in case the callback comes on another thread. If the time runs out, a default
// snapshot is returned, which the caller notices through its reachable flag.
CalendarSnapshot fetchNow(CalendarStore& store, const QDateTime& from, const QDateTime& to, int timeoutMs) {
    std::mutex mutex;
    std::optional<CalendarSnapshot> answer;
    store.fetch(from, to, [&](CalendarSnapshot snapshot) {
        std::lock_guard lock(mutex);
        answer = std::move(snapshot);
    });
    waitUntil([&] {
        std::lock_guard lock(mutex);
        return answer.has_value();
    }, timeoutMs);
    std::lock_guard lock(mutex);
    return answer.value_or(CalendarSnapshot{});
}

// Adds an event to the system calendar through libecal, as another program would.
void createEvent(const QDateTime& start, const QDateTime& end) {
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_NE(registry, nullptr) << (error ? error->message : "");
    // This call hands out a new reference, which is why the source is released below along with
    // the client and the registry.
    ESource* source = e_source_registry_ref_builtin_calendar(registry);
    EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 30, nullptr, &error);
    ASSERT_NE(client, nullptr) << (error ? error->message : "");
    const QByteArray text = "BEGIN:VEVENT\r\nUID:added\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Added\r\nDTSTART:" +
                            stamp(start) + "\r\nDTEND:" + stamp(end) + "\r\nEND:VEVENT\r\n";
    ICalComponent* component = i_cal_component_new_from_string(text.constData());
    EXPECT_TRUE(e_cal_client_create_object_sync(E_CAL_CLIENT(client), component, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                nullptr, &error))
        << (error ? error->message : "");
    g_object_unref(component);
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
    g_clear_error(&error);
}

} // namespace

TEST(EdsCalendar, TheSystemCalendarsEventsBecomeBusyIntervalsAndChangesRefresh) {
    // The child's half. The parent's half further down prepares the session and starts the child,
    // so this one has to return before reaching it, or the child would go on to start another.
    if (ChildTestRun::role() == QLatin1String(withServiceRole)) {
        // The parent passes its own time in whole seconds. The fixture was stamped from that same
        // instant, also to the second, so the start and end computed here match the file exactly.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(qEnvironmentVariable("QUORLIN_TEST_NOW").toLongLong(), Qt::UTC);
        const QDateTime from = now.toLocalTime().date().startOfDay();
        auto store = std::make_shared<LoadedCalendarStore>(); // through the module, as the application reads it
        QElapsedTimer clock;
        clock.start();
        const CalendarSnapshot snapshot = fetchNow(*store, from, now.addSecs(86'400), 60'000);
        std::printf("first fetch: %lld ms\n", clock.elapsed());
        ASSERT_TRUE(snapshot.reachable);
        EXPECT_TRUE(snapshot.calendars.contains(StoreCalendar{QStringLiteral("system-calendar"), QStringLiteral("Personal"),
                                                              QStringLiteral("On This Computer")}));
        EXPECT_TRUE(snapshot.calendars.contains(StoreCalendar{QStringLiteral("birthdays"), QStringLiteral("Birthdays & Anniversaries"),
                                                              QStringLiteral("Contacts")}));
        const QDateTime start = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + 3600, Qt::UTC);
        const QDateTime end = start.addSecs(3600);
        // The meeting and the free slot cover the same hour and differ only in the free flag, so
        // each must be found with its own flags.
        EXPECT_TRUE(snapshot.events.contains(StoreEvent{start, end, false, false, false, QStringLiteral("system-calendar")}));
        EXPECT_TRUE(snapshot.events.contains(StoreEvent{start, end, false, true, false, QStringLiteral("system-calendar")}));
        EXPECT_TRUE(std::any_of(snapshot.events.begin(), snapshot.events.end(), [](const StoreEvent& e) { return e.isAllDay; }));

        CalendarAvailability availability(store);
        availability.start();
        ASSERT_TRUE(waitUntil([&] { return availability.access() == CalendarAccess::granted; }, 30'000));
        EXPECT_EQ(availability.busyIntervals(), (QList<DateInterval>{{start, end}})); // free and all-day left out

        // Three hours from now, an hour after the first meeting ends, so the new event adds an
        // interval of its own and does not overlap.
        const QDateTime later = start.addSecs(7200);
        clock.restart();
        createEvent(later, later.addSecs(1800));
        // Creating the event blocks until it is done, so its share is taken off below to leave the
        // time from then to the refreshed intervals.
        const qint64 created = clock.elapsed();
        EXPECT_TRUE(waitUntil([&] { return availability.busyIntervals().size() == 2; }, 10'000));
        std::printf("refresh after a new event: %lld ms (the event took %lld ms to create)\n", clock.elapsed() - created, created);
        EXPECT_TRUE(availability.busyIntervals().contains(DateInterval{later, later.addSecs(1800)}));

        availability.setExcluded({QStringLiteral("system-calendar")});
        EXPECT_TRUE(availability.busyIntervals().isEmpty());
        availability.stop();
        return;
    }
    if (!PrivateAddressBookSession::available()) GTEST_SKIP() << "no dbus-daemon or Evolution Data Server";
    PrivateAddressBookSession session;
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    QProcessEnvironment environment = session.environment();
    // Read once and used for both the fixture and the child's environment; a second reading could
    // fall into the next second.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = environment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/evolution/calendar/system");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/calendar.ics"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture(now));
    // Closed here and not at the end of the scope, so that the content is written out before the
    // child starts.
    file.close();
    environment.insert(QStringLiteral("QUORLIN_TEST_NOW"), QString::number(now.toSecsSinceEpoch()));
    runInChild(QStringLiteral("EdsCalendar.TheSystemCalendarsEventsBecomeBusyIntervalsAndChangesRefresh"),
               QString::fromLatin1(withServiceRole), environment);
}

TEST(EdsCalendar, WithoutTheServiceOrABusThereIsNoAccess) {
    const QString role = ChildTestRun::role();
    if (role == QLatin1String(noBusRole) || role == QLatin1String(noServiceRole)) {
        auto store = std::make_shared<EdsCalendarStore>();
        CalendarAvailability availability(store);
        QElapsedTimer clock;
        clock.start();
        // Access is already denied before the first answer, so its value cannot tell a refusal
        // from no answer yet; the signal does.
        bool answered = false;
        QObject::connect(&availability, &CalendarSource::accessChanged, [&] { answered = true; });
        availability.start();
        // The wait is longer than the limit checked next, so an answer after 11 to 15 seconds
        // fails with its measured time and not as a missing answer.
        ASSERT_TRUE(waitUntil([&] { return answered; }, 15'000));
        EXPECT_LE(clock.elapsed(), 11'000);
        EXPECT_EQ(availability.access(), CalendarAccess::denied);
        EXPECT_TRUE(availability.calendars().isEmpty());
        EXPECT_TRUE(availability.busyIntervals().isEmpty());
        return;
    }
    if (!PrivateAddressBookSession::available()) GTEST_SKIP() << "no dbus-daemon or Evolution Data Server";
    PrivateAddressBookSession session(false);
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    runInChild(QStringLiteral("EdsCalendar.WithoutTheServiceOrABusThereIsNoAccess"), QString::fromLatin1(noServiceRole),
               session.environment());
    QProcessEnvironment noBus = session.environment();
    // Only the bus address differs from the run before: it names a socket that does not exist, so
    // connecting to the bus fails.
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    runInChild(QStringLiteral("EdsCalendar.WithoutTheServiceOrABusThereIsNoAccess"), QString::fromLatin1(noBusRole), noBus);
}
