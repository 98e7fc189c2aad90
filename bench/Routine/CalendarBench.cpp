// Times the calendar availability against Evolution Data Server on a private session bus, with its factory
// already running: five calendars, 2,000 occurrences in the window.
//  1. one refresh, from refresh() to the published answer, limit 300 ms (its reading runs off the main thread);
//  2. the main thread's processor time per refresh (starting it, publishing the answer), limit 2 ms;
//  3. CalendarBusy::intervals over the 2,000 events, limit 1 ms.
// Run with build/bench/Routine/CalendarBench.
#include <libecal/libecal.h>

#include "Platform/Linux/LoadedCalendarStore.h"
#include "RazidodOruzuvudi/CalendarAvailability.h"
#include "Support/PrivateAddressBookSession.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

void print(const char* what, QList<double> ms, double limit) {
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[qsizetype(double(ms.size() - 1) * 0.95)];
    std::printf("%-48s median %8.3f ms  p95 %8.3f ms  worst %8.3f ms  (limit %.1f ms)\n", what, ms[ms.size() / 2], p95,
                ms.last(), limit);
    std::fflush(stdout);
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QByteArray stamp(const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1(); }

// A new local calendar holding `count` half-hour events spread over the window.
bool addCalendar(ESourceRegistry* registry, int index, int count, const QDateTime& from) {
    GError* error = nullptr;
    ESource* source = e_source_new(nullptr, nullptr, &error);
    e_source_set_parent(source, "local-stub");
    e_source_set_display_name(source, qPrintable(QStringLiteral("Bench %1").arg(index)));
    e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR)), "local");
    bool ok = e_source_registry_commit_source_sync(registry, source, nullptr, &error);
    EClient* client = nullptr;
    // The factory may not know a source committed a moment ago.
    for (int attempt = 0; ok && !client && attempt < 50; ++attempt) {
        g_clear_error(&error);
        client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
        if (!client) g_usleep(100'000);
    }
    if (client) {
        GSList* events = nullptr;
        for (int i = 0; i < count; ++i) {
            const QDateTime start = from.addSecs(qint64(i) * 150 + index * 7);
            const QByteArray text = "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(index) + '-' + QByteArray::number(i) +
                                    "\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Meeting\r\nDTSTART:" + stamp(start) +
                                    "\r\nDTEND:" + stamp(start.addSecs(1800)) + "\r\nEND:VEVENT\r\n";
            events = g_slist_prepend(events, i_cal_component_new_from_string(text.constData()));
        }
        ok = e_cal_client_create_objects_sync(E_CAL_CLIENT(client), events, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
        g_slist_free_full(events, g_object_unref);
        g_object_unref(client);
    }
    if (error) std::fprintf(stderr, "CalendarBench: %s\n", error->message);
    g_clear_error(&error);
    g_object_unref(source);
    return ok && client;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivateAddressBookSession session;
    if (!session.isRunning()) {
        std::fprintf(stderr, "CalendarBench: no private session: %s\n", qPrintable(session.problem()));
        return 1;
    }
    // Before GLib meets any bus.
    const QProcessEnvironment environment = session.environment();
    for (const QString& key : environment.keys()) qputenv(key.toLocal8Bit(), environment.value(key).toLocal8Bit());

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime from = now.date().startOfDay();
    GError* error = nullptr;
    // The private bus ends with this program, and GLib answers a closed session bus with SIGTERM.
    std::signal(SIGTERM, SIG_IGN);
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        std::fprintf(stderr, "CalendarBench: no registry: %s\n", error ? error->message : "");
        return 1;
    }
    // Today plus the next day in the window: 400 events in each of five calendars.
    for (int index = 0; index < 5; ++index)
        if (!addCalendar(registry, index, 400, from)) return 1;
    g_object_unref(registry);

    auto store = std::make_shared<LoadedCalendarStore>();
    CalendarAvailability availability(store);
    int answers = 0;
    QObject::connect(&availability, &CalendarSource::accessChanged, [&] { ++answers; });
    // Waits in the event loop, so that the main thread spends nothing on polling meanwhile.
    const auto refreshOnce = [&] {
        const int before = answers;
        QEventLoop loop;
        QObject::connect(&availability, &CalendarSource::accessChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        availability.refresh();
        loop.exec();
        return answers > before;
    };
    if (!refreshOnce() || availability.events().size() < 2000) { // the first connects every calendar
        std::fprintf(stderr, "CalendarBench: the first refresh found %lld events\n", qint64(availability.events().size()));
        return 1;
    }
    std::printf("%lld calendars, %lld events in the window\n", qint64(availability.calendars().size()),
                qint64(availability.events().size()));
    std::fflush(stdout);

    QList<double> refreshes;
    QList<double> mainThread;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        refreshOnce();
        mainThread.append(threadCpuMs() - cpu);
        refreshes.append(double(clock.nsecsElapsed()) / 1e6);
    }
    print("one refresh", refreshes, 300);
    print("main thread per refresh", mainThread, 2);

    const QList<CalendarEventValue> events = availability.events();
    QList<double> intervals;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        const auto result = CalendarBusy::intervals(events, {QStringLiteral("nothing")});
        intervals.append(double(clock.nsecsElapsed()) / 1e6);
        if (result.isEmpty()) return 1;
    }
    print("intervals over the events", intervals, 1);
    return 0;
}
