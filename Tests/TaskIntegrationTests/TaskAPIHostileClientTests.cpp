// The task API under clients that never read, read slowly, or send bursts of hostile requests: bounded memory,
// /health answering, every byte of an answer delivered to a reader that keeps reading.
#include "HostileRequests.h"
#include "TaskTestSupport.h"

#include "HaldenCore/Core/HeapTrim.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskAPIHost.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray token = "hostile-token";

qint64 residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

// A "tasks.json" of `count` open tasks whose notes make each about `taskBytes` long in the list answer.
void writeLargeList(const QString& folder, int count, int taskBytes) {
    QByteArray file = "[";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        QuorlinTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
        t.notes = QString(qMax(0, taskBytes - 200), QLatin1Char('n'));
        t.createdAt = t.updatedAt = now;
        t.revision = quint64(i + 1);
        if (i > 0) file += ',';
        t.appendJson(file);
    }
    writeFileBytes(folder + QStringLiteral("/tasks.json"), file + "]");
}

int connectTo(quint16 port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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

QByteArray listRequest() { return TaskTest::request("GET", "/v1/tasks", token); }

class TaskAPIHostileClientTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TaskAPIHost> host;
    quint16 port = 0;

    void start(int readTimeoutMs) {
        TaskAPIHost::Options options;
        options.folder = dir.path();
        options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
        options.limits.readTimeoutMs = readTimeoutMs;
        host = std::make_unique<TaskAPIHost>(options);
        const auto started = host->start();
        ASSERT_TRUE(started) << started.error().toStdString();
        port = *started;
    }
    // /health's answer time in ms, asked from another thread while this one runs the routes; negative when it
    // gave no answer.
    double healthMs() {
        std::atomic<double> elapsed = -1;
        std::thread client([&] {
            QElapsedTimer timer;
            timer.start();
            const auto reply = TaskTest::parseReply(TaskTest::exchange(port, "GET /health HTTP/1.1\r\n\r\n"));
            elapsed = reply && reply->status == 200 ? double(timer.nsecsElapsed()) / 1e6 : -2;
        });
        waitUntil([&] { return elapsed != -1; }, 60'000);
        client.join();
        return elapsed;
    }
};

// Clients that ask for a large list and read nothing: the answer is one shared buffer, not one copy per client;
// /health keeps answering; the silent clients are dropped after the time-out.
TEST_F(TaskAPIHostileClientTest, ClientsThatNeverReadALargeListHoldNoCopies) {
    writeLargeList(dir.path(), 40'000, 500); // an answer of about 20 MB
    start(1500);
    const QByteArray answer = *TaskAPIServer::route(*HTTPRequest::parse(listRequest()), host->store());
    const qint64 answerMiB = answer.size() / (1024 * 1024);
    HeapTrim::releaseFreePages();
    const qint64 before = residentMiB();

    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(connectTo(port, 4096));
        ::send(silent.back(), listRequest().constData(), size_t(listRequest().size()), MSG_NOSIGNAL);
    }
    qint64 peak = 0;
    QElapsedTimer timer;
    timer.start();
    double slowestHealthMs = 0;
    int healthAnswers = 0;
    while (timer.elapsed() < 1000) {
        const double ms = healthMs();
        EXPECT_GE(ms, 0) << "/health did not answer";
        slowestHealthMs = std::max(slowestHealthMs, ms);
        ++healthAnswers;
        peak = std::max(peak, residentMiB());
    }
    EXPECT_LE(peak - before, 2 * answerMiB + 30) << "answer " << answerMiB << " MiB; 8 copies would be " << 8 * answerMiB;
    // How fast it answers meanwhile is the benchmark's figure (bench/TaskIntegration), not this test's.
    std::printf("[ figure   ] /health beside 8 silent readers: %d answers, slowest %.1f ms\n", healthAnswers, slowestHealthMs);
    EXPECT_TRUE(waitUntil([&] { return host->server().connectionCount() == 0; }, 10'000)) << "silent readers are dropped";
    for (int fd : silent) ::close(fd);
}

// A reader that keeps reading, slowly, for longer than the time-out: the time-out counts from its last progress,
// so it receives every byte.
TEST_F(TaskAPIHostileClientTest, ASlowReaderReceivesTheWholeAnswer) {
    writeLargeList(dir.path(), 40'000, 500);
    start(1000);
    const QByteArray expected = *TaskAPIServer::route(*HTTPRequest::parse(listRequest()), host->store());
    QByteArray received;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        const int fd = connectTo(port, 16384);
        ::send(fd, listRequest().constData(), size_t(listRequest().size()), MSG_NOSIGNAL);
        char buffer[65536];
        QElapsedTimer timer;
        timer.start();
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            received.append(buffer, n);
            // About 3.5 s in all: longer than the time-out, never idle for as long.
            if (timer.elapsed() < 3500) std::this_thread::sleep_for(std::chrono::microseconds(3500 * 1000 * n / expected.size()));
        }
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60'000));
    reader.join();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

// Bursts of hostile requests, one after another in the same process: once their connections are gone the resident
// size comes back to within 10 MB of where it was.
TEST_F(TaskAPIHostileClientTest, ResidentSizeComesBackAfterEachBurst) {
    start(500);
    const QList<QByteArray> table = HostileRequests::fixedTable(token), valid = HostileRequests::validRequests(token);
    auto burst = [&](quint32 seed) {
        std::atomic<int> finished = 0;
        std::vector<std::thread> clients;
        for (int c = 0; c < 12; ++c) {
            clients.emplace_back([&, c] {
                HostileRequests::Mutator random(seed + quint32(c));
                for (int i = 0; i < 250; ++i) {
                    const QByteArray bytes = random.pick(3) == 0 ? table[random.pick(int(table.size()))]
                                                                 : random.mutate(valid[random.pick(int(valid.size()))]);
                    const int fd = connectTo(port);
                    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                    ::shutdown(fd, SHUT_WR);
                    char buffer[65536];
                    while (random.pick(2) == 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0) {}
                    ::close(fd);
                }
                ++finished;
            });
        }
        waitUntil([&] { return finished == 12; }, 120'000);
        for (auto& client : clients) client.join();
        waitUntil([&] { return host->server().connectionCount() == 0; }, 10'000);
        host->store().waitForSaves();
        waitUntil([] { return false; }, 400); // the server gives freed memory back once idle
        return residentMiB();
    };
    burst(1); // first use: thread arenas, caches
    const qint64 before = burst(2);
    for (quint32 seed : {3u, 4u, 5u}) EXPECT_LE(burst(seed) - before, 10) << "burst " << seed;
}

} // namespace
