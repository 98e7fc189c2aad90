// Load on the task API over loopback:
//   1. GET /v1/tasks with 1,000 tasks, one connection per request, several clients at once:
//      requests per second and latency percentiles;
//   2. the time from one change in the store (its save included: events leave once it is in the file) until 100
//      open event streams have received it.
// Usage: TaskAPILoadBench [clients=8] [requestsPerClient=250] [subscribers=100] [rounds=50]
#include "BenchTasks.h"

#include "TaskIntegration/TaskAPIHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const QByteArray token = "bench-token";

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request on its own connection; the whole answer.
QByteArray exchange(quint16 port, const QByteArray& request) {
    const int fd = connectTo(port);
    if (fd < 0) return {};
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray answer;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    ::close(fd);
    return answer;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    return values[index];
}

void listRequests(quint16 port, int clients, int requestsPerClient) {
    const QByteArray request = "GET /v1/tasks HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> finished = 0, failures = 0;
    std::atomic<qint64> bytes = 0;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int i = 0; i < requestsPerClient; ++i) {
                const auto t0 = Clock::now();
                const QByteArray answer = exchange(port, request);
                latencies[size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (!answer.startsWith("HTTP/1.1 200 OK")) ++failures;
                bytes += answer.size();
            }
            ++finished;
        });
    }
    // Routes run on this (the main) thread, which waits for events rather than spinning.
    QTimer tick;
    tick.start(5);
    while (finished < clients) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads) t.join();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::printf("GET /v1/tasks, 1000 tasks (%lld bytes per answer), %d clients x %d requests, one connection each\n",
                qlonglong(bytes / std::max<qint64>(1, qint64(all.size()))), clients, requestsPerClient);
    std::printf("  %.0f requests/s; latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f; failures %d\n",
                double(all.size()) / seconds, percentile(all, 50), percentile(all, 90), percentile(all, 99),
                percentile(all, 100), failures.load());
}

// Reads the streams on a thread of its own until every one holds `marker` (or 10 s pass): the moments the first
// and the last got it.
struct Arrival {
    Clock::time_point first{}, last{};
    int complete = 0;
};

Arrival awaitMarker(const std::vector<int>& fds, const QByteArray& marker) {
    const size_t count = fds.size();
    std::vector<QByteArray> received(count);
    std::vector<bool> done(count, false);
    std::vector<pollfd> polls(count);
    Arrival arrival;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (arrival.complete < int(count) && Clock::now() < deadline) {
        for (size_t i = 0; i < count; ++i) polls[i] = {fds[i], short(done[i] ? 0 : POLLIN), 0};
        ::poll(polls.data(), polls.size(), 100);
        char buffer[4096];
        for (size_t i = 0; i < count; ++i) {
            if (done[i] || !(polls[i].revents & POLLIN)) continue;
            const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) received[i].append(buffer, n);
            if (received[i].contains(marker)) {
                done[i] = true;
                arrival.last = Clock::now();
                if (arrival.complete++ == 0) arrival.first = arrival.last;
            }
        }
    }
    return arrival;
}

// Events leave once the change is in "tasks.json": the figures run from the change (the store's call, as a
// route makes it) to the streams, the save included; the main thread runs its event loop meanwhile, since the
// save's completion and the events are sent from there.
void fanOut(TaskAPIHost& host, quint16 port, int subscribers, int rounds) {
    std::vector<int> fds;
    const QByteArray request = "GET /v1/tasks/events HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    for (int i = 0; i < subscribers; ++i) {
        const int fd = connectTo(port);
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    while (host.server().subscriberCount() < subscribers) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<double> toAll, toFirst, saved;
    const QUuid id = host.store().create(TaskInput{QStringLiteral("fan-out"), {}, {}, {}, {}, {}, {}, {}, {}, {}})->id;
    host.store().waitForSaves();
    for (int round = 0; round < rounds + 1; ++round) {
        const quint64 revision = host.store().currentRevision() + 1;
        const QByteArray marker = "id: " + QByteArray::number(revision) + "\n";
        std::atomic<bool> finished = false;
        Arrival arrival;
        std::thread reader([&] {
            arrival = awaitMarker(fds, marker);
            finished = true;
        });
        const auto changed = Clock::now();
        Clock::time_point written{};
        if (host.store().update(id, {})->revision != revision) std::printf("  round %d: unexpected revision\n", round);
        host.store().whenSaved([&] { written = Clock::now(); });
        QTimer tick; // wakes this thread to look at `finished`; it waits for events otherwise
        tick.start(5);
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        reader.join();
        if (arrival.complete < subscribers)
            std::printf("  round %d: only %d of %d streams got the change\n", round, arrival.complete, subscribers);
        if (round == 0 || arrival.complete == 0) continue; // warm-up
        toAll.push_back(std::chrono::duration<double, std::milli>(arrival.last - changed).count());
        toFirst.push_back(std::chrono::duration<double, std::milli>(arrival.first - changed).count());
        if (written != Clock::time_point{}) saved.push_back(std::chrono::duration<double, std::milli>(written - changed).count());
    }
    std::printf("One change to %d event-stream subscribers, %d rounds (from the change, its save included)\n", subscribers, rounds);
    std::printf("  saved ms: p50 %.3f;  to the first ms: p50 %.3f  p90 %.3f;  to all %d ms: p50 %.3f  p90 %.3f  max %.3f\n",
                percentile(saved, 50), percentile(toFirst, 50), percentile(toFirst, 90), subscribers, percentile(toAll, 50),
                percentile(toAll, 90), percentile(toAll, 100));
    for (int fd : fds) ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto arg = [&](int i, int fallback) { return args.size() > i ? args[i].toInt() : fallback; };
    const int clients = arg(1, 8), requestsPerClient = arg(2, 250), subscribers = arg(3, 100), rounds = arg(4, 50);

    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 1000);
    TaskAPIHost::Options options;
    options.folder = dir.path();
    options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
    options.limits.maximumConnections = 1024;
    TaskAPIHost host(options);
    const auto port = host.start();
    if (!port) {
        std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(port.error()));
        return 1;
    }
    listRequests(*port, clients, requestsPerClient);
    fanOut(host, *port, subscribers, rounds);
    return 0;
}
