// The task API against a static server on the same machine, as ratios measured in one run:
//   1. GET /v1/tasks with 1,000 tasks: the task API and a reference server (cpp-httplib answering the same saved
//      body from memory), both driven by the same load client (N clients, one request per connection);
//   2. a guarded 404 route against /health at N clients;
//   3. how long a trivial main-thread job waits while N clients poll GET /v1/tasks;
//   4. one change with 10,000 tasks: how long the main thread is busy;
//   5. loading 10,000 tasks against Python's json.load of the same file;
//   6. with a Secret Service on the session bus: the application path with the real secret store (the token is
//      read through KeychainManager), guarded 404 against /health.
// Usage: TaskAPISpeedBench [clients=8] [seconds=3]
#include "BenchTasks.h"

#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Linux/KeychainSecretStore.h"
#include "Support/SecretServiceSession.h"
#include "TaskIntegration/TaskAPIHost.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())))];
}

// One request on its own connection; the whole answer.
QByteArray exchange(quint16 port, const QByteArray& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray answer;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    ::close(fd);
    return answer;
}

QByteArray get(const QByteArray& target, bool withToken = true) {
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (withToken) request += "Authorization: Bearer " + token + "\r\n";
    return request + "\r\n";
}

struct Load {
    double perSecond = 0, p50 = 0, p99 = 0;
    int failures = 0;
    qint64 answerBytes = 0;
};

// `clients` threads send `request` one connection at a time for `seconds`; the main thread keeps running its
// event loop meanwhile (the task API's routes run there).
Load drive(quint16 port, const QByteArray& request, const QByteArray& expectedStatus, int clients, double seconds) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> finished = 0, failures = 0;
    std::atomic<qint64> bytes = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                const QByteArray answer = exchange(port, request);
                latencies[size_t(c)].push_back(ms(Clock::now() - t0));
                if (!answer.startsWith("HTTP/1.1 " + expectedStatus)) ++failures;
                bytes = answer.size();
            }
            ++finished;
        });
    }
    QTimer tick; // wakes the main thread to look at `finished`; it sleeps otherwise
    tick.start(5);
    while (finished < clients) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    return {double(all.size()) / elapsed, percentile(all, 50), percentile(all, 99), failures.load(), bytes.load()};
}

void print(const char* label, const Load& load) {
    std::printf("  %-34s %9.0f req/s  p50 %7.3f ms  p99 %7.3f ms  failures %d\n", label, load.perSecond, load.p50,
                load.p99, load.failures);
}

// The saved body of GET /v1/tasks, served from memory.
class ReferenceServer {
public:
    explicit ReferenceServer(const QByteArray& body) : m_body(body.toStdString()) {
        m_server.set_keep_alive_max_count(1);
        m_server.Get("/v1/tasks", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_body, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReferenceServer() {
        m_server.stop();
        m_thread.join();
    }
    quint16 port() const { return quint16(m_port); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

std::unique_ptr<TaskAPIHost> startHost(const QString& folder, TaskAPIServer::TokenProvider provider) {
    TaskAPIHost::Options options;
    options.folder = folder;
    options.tokenProvider = std::move(provider);
    options.limits.maximumConnections = 1024;
    auto host = std::make_unique<TaskAPIHost>(options);
    if (const auto port = host->start(); !port) {
        std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(port.error()));
        return nullptr;
    }
    return host;
}

void listAgainstReference(TaskAPIHost& host, int clients, double seconds) {
    // The answer as the routes make it, here on the main thread (a request over the socket would wait for it).
    const QByteArray answer = *TaskAPIServer::route(*HTTPRequest::parse(get("/v1/tasks")), host.store());
    const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    ReferenceServer reference(body);
    drive(host.port(), get("/v1/tasks"), "200", clients, 0.5); // warm-up
    const Load ours = drive(host.port(), get("/v1/tasks"), "200", clients, seconds);
    const Load theirs = drive(reference.port(), get("/v1/tasks"), "200", clients, seconds);
    std::printf("GET /v1/tasks, 1,000 tasks (%lld bytes), %d clients, one request per connection\n",
                qlonglong(body.size()), clients);
    print("task API", ours);
    print("reference (cpp-httplib, memory)", theirs);
    std::printf("  ratio req/s %.2f (target >= 0.5); ratio p99 %.2f (target <= 2)\n", ours.perSecond / theirs.perSecond,
                ours.p99 / std::max(theirs.p99, 1e-6));
}

void guardedAgainstHealth(TaskAPIHost& host, int clients, double seconds, const char* title) {
    const Load guarded = drive(host.port(), get("/v1/nothing"), "404", clients, seconds);
    const Load health = drive(host.port(), get("/health", false), "200", clients, seconds);
    const Load refused = drive(host.port(), get("/v1/nothing", false), "401", clients, seconds);
    std::printf("%s, %d clients\n", title, clients);
    print("guarded 404 (right token)", guarded);
    print("401 (no token)", refused);
    print("/health", health);
    std::printf("  ratio guarded/health %.2f (target >= 0.5)\n", guarded.perSecond / health.perSecond);
}

// A job posted to the main thread every millisecond from another thread; its wait until it runs.
void mainThreadWhilePolling(TaskAPIHost& host, int clients, double seconds) {
    std::vector<double> waits;
    std::mutex mutex;
    std::atomic<bool> running = true;
    QObject context;
    std::thread poster([&] {
        while (running) {
            const auto posted = Clock::now();
            QMetaObject::invokeMethod(&context, [&, posted] {
                std::lock_guard lock(mutex);
                waits.push_back(ms(Clock::now() - posted));
            }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Load load = drive(host.port(), get("/v1/tasks"), "200", clients, seconds);
    running = false;
    poster.join();
    QCoreApplication::processEvents();
    std::lock_guard lock(mutex);
    std::printf("A trivial main-thread job while %d clients poll GET /v1/tasks (%.0f req/s)\n", clients, load.perSecond);
    std::printf("  wait p50 %.3f ms  p99 %.3f ms  max %.3f ms (target p99 <= 5 ms)\n", percentile(waits, 50),
                percentile(waits, 99), percentile(waits, 100));
}

void changeAndLoadTenThousand() {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 10'000);
    const QString file = dir.filePath(TaskStore::fileName);

    std::vector<double> loads;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        TaskStore store(dir.path());
        loads.push_back(ms(Clock::now() - t0));
        if (store.tasks().size() != 10'000) std::printf("  load gave %lld tasks\n", qlonglong(store.tasks().size()));
    }
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import json,sys,time\nbest=1e9\nfor _ in range(5):\n"
                                                      "  t=time.perf_counter(); json.load(open(sys.argv[1])); "
                                                      "best=min(best,time.perf_counter()-t)\nprint(best*1000)"),
                  file});
    python.waitForFinished(60000);
    const double pythonMs = python.readAllStandardOutput().trimmed().toDouble();

    std::vector<double> busy;
    {
        TaskStore store(dir.path());
        const QUuid id = store.tasks().first().id;
        for (int i = 0; i < 20; ++i) {
            const auto t0 = Clock::now();
            store.update(id, {});
            QCoreApplication::processEvents(); // whatever the change queued for the main thread
            busy.push_back(ms(Clock::now() - t0));
            QThread::msleep(20);
        }
    } // waits for the last write
    const double load = *std::min_element(loads.begin(), loads.end());
    std::printf("10,000 tasks (%lld bytes)\n", qlonglong(QFile(file).size()));
    std::printf("  one change: main thread busy p50 %.2f ms  max %.2f ms (target <= 16 ms)\n", percentile(busy, 50),
                percentile(busy, 100));
    std::printf("  load %.1f ms; Python json.load %.1f ms; ratio %.2f (target <= 2)\n", load, pythonMs,
                pythonMs > 0 ? load / pythonMs : 0.0);
}

void withSecretStore(const QString& folder, int clients, double seconds) {
    SecretServiceSession& session = SecretServiceSession::shared();
    if (!session.isRunning()) {
        std::printf("Application path with the secret store: skipped (%s)\n", qUtf8Printable(session.problem()));
        return;
    }
    KeychainManager keychain(std::make_shared<KeychainSecretStore>(10000));
    if (!keychain.saveKey(QString::fromLatin1(token), QStringLiteral("tasks.apiToken"))) {
        std::printf("Application path with the secret store: skipped (the token could not be stored)\n");
        return;
    }
    auto host = startHost(folder, [keychain] { return keychain.getKey(QStringLiteral("tasks.apiToken")); });
    if (host) guardedAgainstHealth(*host, clients, seconds, "Application path, token in the secret store");
}

} // namespace

int main(int argc, char** argv) {
    // The private Secret Service must start before anything in this process talks to D-Bus.
    SecretServiceSession::shared();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clients = args.size() > 1 ? args[1].toInt() : 8;
    const double seconds = args.size() > 2 ? args[2].toDouble() : 3.0;

    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 1000);
    {
        auto host = startHost(dir.path(), [] { return std::optional<QString>(QString::fromLatin1(token)); });
        if (!host) return 1;
        listAgainstReference(*host, clients, seconds);
        guardedAgainstHealth(*host, clients, seconds, "Guarded route against /health, constant token");
        mainThreadWhilePolling(*host, clients, seconds);
    }
    changeAndLoadTenThousand();
    withSecretStore(dir.path(), clients, seconds);
    return 0;
}
