// The task API under hostile clients, over loopback:
//   1. 20,000 mixed hostile requests (malformed, oversized, pipelined, half-closed, chunked, mutated) from 24 clients;
//   2. then 8 clients that each ask for a list of about 40 MB and never read it.
// Printed: the peak and after-burst resident size, and /health's p99 while each phase runs.
// Usage: TaskAPIHostileBench [requests=20000] [clients=24] [listMB=40]
#include "../../Tests/TaskIntegrationTests/HostileRequests.h"

#include "TaskIntegration/TaskAPIHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const QByteArray token = "bench-token";

qint64 residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())))];
}

int connectTo(quint16 port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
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

// While a phase runs: /health every 10 ms and the resident size every 20 ms, from their own threads.
class Watch {
public:
    explicit Watch(quint16 port) {
        m_health = std::thread([this, port] {
            while (m_running) {
                const auto t0 = Clock::now();
                const bool ok = exchange(port, "GET /health HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                {
                    std::lock_guard lock(m_mutex);
                    m_latencies.push_back(ok ? ms : 1e9);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        m_memory = std::thread([this] {
            while (m_running) {
                m_peak = std::max(m_peak.load(), residentMiB());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void stop() {
        m_running = false;
        m_health.join();
        m_memory.join();
    }
    double healthP99() const { return percentile(m_latencies, 99); }
    qint64 peak() const { return m_peak; }

private:
    std::atomic<bool> m_running = true;
    std::atomic<qint64> m_peak = 0;
    std::mutex m_mutex;
    std::vector<double> m_latencies;
    std::thread m_health, m_memory;
};

void runEventsUntil(const std::function<bool()>& done) {
    QTimer tick;
    tick.start(5);
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A "tasks.json" of open tasks whose list answer is about `megabytes` MB.
void writeLargeList(const QString& folder, int megabytes) {
    QByteArray file = "[";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int count = megabytes * 1024 * 1024 / 500;
    for (int i = 0; i < count; ++i) {
        QuorlinTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
        t.notes = QString(300, QLatin1Char('n'));
        t.createdAt = t.updatedAt = now;
        t.revision = quint64(i + 1);
        if (i > 0) file += ',';
        t.appendJson(file);
    }
    QFile out(folder + QStringLiteral("/tasks.json"));
    if (out.open(QIODevice::WriteOnly)) out.write(file + "]");
}

std::unique_ptr<TaskAPIHost> startHost(const QString& folder) {
    TaskAPIHost::Options options;
    options.folder = folder;
    options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
    auto host = std::make_unique<TaskAPIHost>(options);
    if (const auto port = host->start(); !port) {
        std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(port.error()));
        return nullptr;
    }
    return host;
}

// `requests` hostile requests from `clients` threads; the main thread runs the routes meanwhile.
void hostileBurst(TaskAPIHost& host, int requests, int clients, quint32 seed) {
    const QList<QByteArray> table = HostileRequests::fixedTable(token), valid = HostileRequests::validRequests(token);
    std::atomic<int> finished = 0, next = 0;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            HostileRequests::Mutator random(seed + quint32(c));
            while (next++ < requests) {
                const QByteArray bytes = random.pick(3) == 0 ? table[random.pick(int(table.size()))]
                                                             : random.mutate(valid[random.pick(int(valid.size()))]);
                const int fd = connectTo(host.port());
                if (fd < 0) continue;
                for (qsizetype offset = 0; offset < bytes.size();) { // in pieces, as a slow or odd client sends
                    const qsizetype piece = 1 + random.pick(int(std::min<qsizetype>(bytes.size() - offset, 100000)));
                    if (::send(fd, bytes.constData() + offset, size_t(piece), MSG_NOSIGNAL) <= 0) break;
                    offset += piece;
                }
                // The end: read the answer after a half-close, or go at once, with or without a half-close. A
                // client that waits for an answer without ending an incomplete request only waits for the deadline.
                const int end = random.pick(3);
                if (end != 2) ::shutdown(fd, SHUT_WR);
                char buffer[65536];
                if (end == 0) while (::recv(fd, buffer, sizeof buffer, 0) > 0) {}
                ::close(fd);
            }
            ++finished;
        });
    }
    runEventsUntil([&] { return finished == clients; });
    for (auto& t : threads) t.join();
    runEventsUntil([&] { return host.server().connectionCount() == 0; });
    host.store().waitForSaves();
    QElapsedTimer settle;
    settle.start();
    runEventsUntil([&] { return settle.elapsed() > 500; }); // the server gives memory back once idle
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int requests = args.size() > 1 ? args[1].toInt() : 20'000;
    const int clients = args.size() > 2 ? args[2].toInt() : 24;
    const int listMB = args.size() > 3 ? args[3].toInt() : 40;

    // 1. Hostile requests against an ordinary list (1,000 tasks); a first, smaller burst warms the process up.
    QTemporaryDir ordinary;
    writeLargeList(ordinary.path(), 1); // about 2,000 tasks
    double burstP99 = 0;
    qint64 before = 0, afterBurst = 0, afterSecond = 0, burstPeak = 0;
    {
        auto host = startHost(ordinary.path());
        if (!host) return 1;
        hostileBurst(*host, 2000, clients, 1);
        before = residentMiB();
        Watch watch(host->port());
        hostileBurst(*host, requests, clients, 7000);
        watch.stop();
        afterBurst = residentMiB();
        burstP99 = watch.healthP99();
        burstPeak = watch.peak();
        hostileBurst(*host, requests, clients, 9000); // the same again: growth from burst to burst would show here
        afterSecond = residentMiB();
    }

    // 2. 8 clients that ask for a list of about `listMB` MB and never read it.
    QTemporaryDir large;
    writeLargeList(large.path(), listMB);
    auto host = startHost(large.path());
    if (!host) return 1;
    const QByteArray list = "GET /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    const qsizetype answerBytes = TaskAPIServer::route(*HTTPRequest::parse(list), host->store())->size();
    QCoreApplication::processEvents();
    const qint64 idle = residentMiB();
    Watch silentWatch(host->port());
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(connectTo(host->port(), 4096));
        ::send(silent.back(), list.constData(), size_t(list.size()), MSG_NOSIGNAL);
    }
    QElapsedTimer phase;
    phase.start();
    runEventsUntil([&] { return phase.elapsed() > 3000 && host->server().connectionCount() == 0; });
    const double silentSeconds = phase.elapsed() / 1000.0;
    silentWatch.stop();
    for (int fd : silent) ::close(fd);

    const double answerMB = double(answerBytes) / (1024 * 1024);
    std::printf("Hostile clients against the task API\n");
    std::printf("  %d hostile requests, %d clients: /health p99 %.2f ms; peak %lld MB\n", requests, clients, burstP99,
                qlonglong(burstPeak));
    std::printf("  resident before the burst %lld MB, after it %lld MB: %+lld MB (target: within 10 MB)\n",
                qlonglong(before), qlonglong(afterBurst), qlonglong(afterBurst - before));
    std::printf("  after a second burst %lld MB (%+lld MB from the first); the client threads' own allocator arenas "
                "live in this process too\n", qlonglong(afterSecond), qlonglong(afterSecond - afterBurst));
    std::printf("  8 clients never reading a %.1f MB list (%.1f s until dropped): /health p99 %.2f ms\n", answerMB,
                silentSeconds, silentWatch.healthP99());
    std::printf("  resident with the list loaded %lld MB, peak %lld MB: %+lld MB (target <= 3 x %.1f + 100 = %.0f MB)\n",
                qlonglong(idle), qlonglong(silentWatch.peak()), qlonglong(silentWatch.peak() - idle), answerMB,
                3 * answerMB + 100);
    return 0;
}
