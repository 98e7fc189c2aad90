// The task API's slots under hostile loopback clients: 300 that ask for the task list with the token and never read
// the answer, and 300 that send their request head a line a second, each reconnecting when closed. Meanwhile /health
// and an authorised GET of one task are timed every 20 ms. Bounded: the run lasts `seconds`.
// Usage: TaskAPISlotsBench [nonReading=300] [slowHeader=300] [seconds=10]
#include "BenchSockets.h"
#include "BenchTasks.h"

#include "TaskIntegration/TaskAPIHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
const QByteArray token = "bench-token";

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A non-blocking connection of one hostile client.
struct Hostile {
    bool slowHeader = false;
    int fd = -1;
    bool connected = false;
    Clock::time_point nextLine;
};

int connectNonBlocking(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int small = 4096; // the list answer stays in the server's queue
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps every hostile client connected until `stop`; counts reconnections.
void hostileClients(quint16 port, int nonReading, int slowHeader, const std::atomic<bool>& stop, std::atomic<int>& reconnects) {
    std::vector<Hostile> clients(size_t(nonReading + slowHeader));
    for (size_t i = 0; i < clients.size(); ++i) clients[i].slowHeader = int(i) >= nonReading;
    const QByteArray list = BenchSockets::request("GET", "/v1/tasks?status=all", token);
    std::vector<pollfd> polls(clients.size());
    while (!stop) {
        for (size_t i = 0; i < clients.size(); ++i) {
            Hostile& c = clients[i];
            if (c.fd < 0) {
                c.fd = connectNonBlocking(port);
                c.connected = false;
            }
            polls[i] = {c.fd, short(POLLRDHUP | (c.connected ? 0 : POLLOUT)), 0};
        }
        ::poll(polls.data(), nfds_t(polls.size()), 100);
        const auto now = Clock::now();
        for (size_t i = 0; i < clients.size(); ++i) {
            Hostile& c = clients[i];
            if (c.fd < 0) continue;
            if (polls[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) { // closed by the server
                ::close(c.fd);
                c.fd = -1;
                ++reconnects;
                continue;
            }
            if (!c.connected && (polls[i].revents & POLLOUT)) {
                c.connected = true;
                const QByteArray first = c.slowHeader ? QByteArray("GET /health HTTP/1.1\r\n") : list;
                ::send(c.fd, first.constData(), size_t(first.size()), MSG_NOSIGNAL);
                c.nextLine = now + std::chrono::seconds(1);
            } else if (c.connected && c.slowHeader && now >= c.nextLine) {
                ::send(c.fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
                c.nextLine = now + std::chrono::seconds(1);
            }
        }
    }
    for (Hostile& c : clients)
        if (c.fd >= 0) ::close(c.fd);
}

struct Probe {
    std::vector<double> ms;
    int failed = 0;
};

void probe(quint16 port, const QByteArray& request, const QByteArray& expected, const std::atomic<bool>& stop, Probe& out) {
    while (!stop) {
        const auto start = Clock::now();
        const QByteArray answer = BenchSockets::exchange(port, request);
        if (answer.startsWith(expected)) out.ms.push_back(msSince(start));
        else ++out.failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void print(const char* label, const Probe& p) {
    std::printf("  %-22s %5zu answered, %3d failed; ms p50 %7.2f  p99 %8.2f  max %8.2f\n", label, p.ms.size(), p.failed,
                BenchSockets::percentile(p.ms, 50), BenchSockets::percentile(p.ms, 99), BenchSockets::percentile(p.ms, 100));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto arg = [&](int i, int fallback) { return args.size() > i ? args[i].toInt() : fallback; };
    const int nonReading = arg(1, 300), slowHeader = arg(2, 300), seconds = arg(3, 10);

    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 2000); // a list answer of about 1 MB: it never fits the readers' buffers
    TaskAPIHost::Options options;
    options.folder = dir.path();
    options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
    TaskAPIHost host(options);
    const auto port = host.start();
    if (!port) {
        std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(port.error()));
        return 1;
    }
    const QByteArray oneTask = "/v1/tasks/" + host.store().tasks().first().id.toString(QUuid::WithoutBraces).toLatin1();

    std::atomic<bool> stopHostile = false, stopProbes = false;
    std::atomic<int> reconnects = 0;
    Probe health, authorised;
    std::thread hostile(hostileClients, *port, nonReading, slowHeader, std::cref(stopHostile), std::ref(reconnects));
    std::thread healthProbe, authorisedProbe;
    // The probes start once the hostile clients had a second to take the slots.
    QTimer::singleShot(1000, [&] {
        healthProbe = std::thread(probe, *port, QByteArray("GET /health HTTP/1.1\r\n\r\n"), QByteArray("HTTP/1.1 200"),
                                  std::cref(stopProbes), std::ref(health));
        authorisedProbe = std::thread(probe, *port, BenchSockets::request("GET", oneTask, token), QByteArray("HTTP/1.1 200"),
                                      std::cref(stopProbes), std::ref(authorised));
    });
    QEventLoop loop;
    QTimer::singleShot((seconds + 1) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    stopProbes = true;
    stopHostile = true;
    // The probes may wait for an answer from this thread.
    QEventLoop drain;
    std::thread joiner([&] {
        healthProbe.join();
        authorisedProbe.join();
        hostile.join();
        QMetaObject::invokeMethod(&drain, &QEventLoop::quit, Qt::QueuedConnection);
    });
    drain.exec();
    joiner.join();

    std::printf("%d non-reading list clients and %d slow-header clients for %d s (%d reconnections)\n", nonReading,
                slowHeader, seconds, int(reconnects));
    print("/health", health);
    print("GET one task (token)", authorised);
    return 0;
}
