// The longest main-thread pause while a 5,000-state Home Assistant fetch lands, and the main-thread cost of the
// palette's item call for the resulting catalogue.
#include "BenchFixtures.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both bodies are serialized once, up front. The handlers capture them by reference and run on
    // the server's threads, so the strings must stay unchanged and outlive the server's work.
    const std::string body = benchStates(5000).toStdString();
    httplib::Server server;
    QJsonArray projectList;
    for (int i = 0; i < 200; ++i)
        projectList.append(QJsonObject{{"id", QStringLiteral("p%1").arg(i)}, {"name", QStringLiteral("Project %1 Review-%2").arg(i).arg(i % 13)},
                                       {"status", "active"}});
    const std::string projectsBody = QJsonDocument(projectList).toJson(QJsonDocument::Compact).toStdString();
    server.Get("/api/projects", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(projectsBody, "application/json; charset=utf-8");
    });
    server.Get("/api/states", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json; charset=utf-8"); });
    // Binding happens on this thread, so the port is known before the base URLs are put together.
    // The system picks a free one, which avoids clashes with other processes.
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until the server is stopped, hence a thread of its own. The loop
    // below waits until it accepts requests.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HomeAssistantModule::Dependencies d;
    d.tokenProvider = [] { return QStringLiteral("token"); };
    HomeAssistantModule module(d);
    HomeAssistantConfig section;
    section.baseURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    module.apply(section);

    const int rounds = 10;
    qint64 longestGapMs = 0, fetchTotalMs = 0;
    QList<qint64> roundGaps;
    for (int round = 0; round < rounds; ++round) {
        // Starts at 0 for each round, so a slow first fetch shows up as its own figure and does
        // not hide the later ones.
        qint64 roundGap = 0;
        QElapsedTimer tick, whole;
        tick.start();
        whole.start();
        QTimer probe;
        // A 1 ms timer on the main thread acts as the probe: it can only fire when the event loop
        // gets its turn, so work that holds the thread delays the next tick.
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // restart() returns the time since the previous tick and begins the next interval.
            // Ticks at 1, 2 and 14 ms give 1, 1 and 12, so the round's gap is 12 ms.
            roundGap = std::max(roundGap, tick.restart());
        });
        bool done = false;
        // Set before the fetch starts, so its completion cannot be missed. The handler refers to
        // this round's flag and is replaced in the next round.
        module.onFetchComplete = [&](const HomeAssistantModule::FetchOutcome&) { done = true; };
        probe.start();
        module.refreshEntities();
        while (!done) app.processEvents(QEventLoop::WaitForMoreEvents);
        // Wall time from the request until the loop saw the completion, including the HTTP
        // transfer from the local server.
        fetchTotalMs += whole.elapsed();
        longestGapMs = std::max(longestGapMs, roundGap);
        roundGaps.append(roundGap);
    }

    QElapsedTimer itemsClock;
    itemsClock.start();
    const int calls = 10000;
    qsizetype seen = 0;
    // Adding up the sizes gives every call a used result, and the total is printed, so the calls
    // cannot be dropped as dead code.
    for (int i = 0; i < calls; ++i) seen += module.commandPaletteItems().size();
    // Nanoseconds to microseconds, then per call: 20,000,000 ns over 10,000 calls is 2 us.
    const double itemsMicroseconds = double(itemsClock.nsecsElapsed()) / 1000.0 / calls;

    std::printf("5000-state fetch: %d rounds, mean %.1f ms per fetch, %lld items\n", rounds, double(fetchTotalMs) / rounds,
                static_cast<long long>(module.entityCount()));
    std::printf("longest main-thread gap while fetches landed: %lld ms (target under 16 ms); per round:", static_cast<long long>(longestGapMs));
    for (qint64 gap : roundGaps) std::printf(" %lld", static_cast<long long>(gap));
    std::printf("\n");
    std::printf("commandPaletteItems(): %.3f us per call (%lld items seen)\n", itemsMicroseconds, static_cast<long long>(seen));
    // The time-tracking rows for a typed entry with 200 open projects.
    TimeTrackingModule::Dependencies t = TimeTrackingModule::Dependencies::standard();
    TimeTrackingModule tracking(t);
    TimeTrackingConfig dashboard;
    dashboard.baseURL = QStringLiteral("http://127.0.0.1:%1").arg(port);
    tracking.apply(dashboard);
    bool loaded = false;
    // Connected before activate(), so that the wait below cannot miss the project list. The
    // searches need it, as they match against the 200 projects from the local server.
    tracking.onProjectsChanged = [&] { loaded = true; };
    tracking.activate();
    while (!loaded) app.processEvents(QEventLoop::WaitForMoreEvents);
    // From a bare duration to a full entry with time and notes, plus a German one. With 2,000
    // searches over four queries each runs 500 times, and the printed figure is their mean.
    const QStringList queries{QStringLiteral("1h"), QStringLiteral("1h30 at 12 proj notes"), QStringLiteral("45 review"),
                              QStringLiteral("gestern 2h bis 18")};
    QElapsedTimer searchClock;
    searchClock.start();
    const int searches = 2000;
    qsizetype rows = 0;
    for (int i = 0; i < searches; ++i) rows += tracking.searchItems(queries[i % queries.size()]).size();
    std::printf("searchItems with 200 projects: %.3f ms per call (%lld rows)\n",
                double(searchClock.nsecsElapsed()) / 1e6 / searches, static_cast<long long>(rows));
    // Stopping makes listen_after_bind() return, which lets join() finish. A std::thread that is
    // still joinable when destroyed would terminate the program.
    server.stop();
    serving.join();
    return 0;
}
