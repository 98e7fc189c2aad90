// Durable creates over the task API: 8 clients POST /v1/tasks for a few seconds, each answer sent only once its task
// is in tasks.json. Printed per starting list size: creates per second and answer latency.
// Usage: TaskAPIWriteBench [clients=8] [seconds=3] [sizes=0,1000,10000]
#include "BenchSockets.h"
#include "BenchTasks.h"

#include "TaskIntegration/TaskAPIHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
const QByteArray token = "bench-token";

void run(int listSize, int clients, int seconds) {
    QTemporaryDir dir;
    if (listSize > 0) writeBenchTasks(dir.path(), listSize);
    TaskAPIHost::Options options;
    options.folder = dir.path();
    options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
    TaskAPIHost host(options);
    const auto port = host.start();
    if (!port) {
        std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(port.error()));
        return;
    }

    std::atomic<bool> done = false;
    std::atomic<int> created = 0, failed = 0, finished = 0;
    std::mutex latencyMutex;
    std::vector<double> latencies;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> own;
            for (int i = 0; !done; ++i) {
                const QByteArray body = "{\"title\":\"client " + QByteArray::number(c) + " task " + QByteArray::number(i) + "\"}";
                const auto start = Clock::now();
                const QByteArray answer = BenchSockets::exchange(*port, BenchSockets::request("POST", "/v1/tasks", token, body));
                if (!answer.startsWith("HTTP/1.1 201")) {
                    ++failed;
                    continue;
                }
                own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                ++created;
            }
            std::lock_guard lock(latencyMutex);
            latencies.insert(latencies.end(), own.begin(), own.end());
            ++finished;
        });
    }
    QEventLoop loop; // the store and its answers run on this thread
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    loop.exec();
    done = true;
    while (finished < clients) QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // the requests in flight
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    host.store().waitForSaves();
    const qsizetype stored = TaskStore(dir.path()).tasks().size();
    std::printf("%6d tasks before: %7.0f durable creates/s with %d clients (%d created, %d failed, %lld in the file); "
                "answer ms p50 %.2f p99 %.2f\n",
                listSize, created / elapsed, clients, int(created), int(failed), qlonglong(stored - listSize),
                BenchSockets::percentile(latencies, 50), BenchSockets::percentile(latencies, 99));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clients = args.size() > 1 ? args[1].toInt() : 8;
    const int seconds = args.size() > 2 ? args[2].toInt() : 3;
    const QStringList sizes = (args.size() > 3 ? args[3] : QStringLiteral("0,1000,10000")).split(QLatin1Char(','));
    for (const QString& size : sizes) run(size.toInt(), clients, seconds);
    return 0;
}
