#include "EngineProcess.h"
#include "Loopback.h"

#include "Support/TestFolders.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// What the flood's children share with the test: the flood's count, and when to stop.
struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<long> opened{0};
};

// A program that opens connections to a port as fast as it can, keeps the 16 newest open and never sends a byte.
void flood(Shared& shared, int port) {
    int kept[16];
    size_t count = 0, next = 0;
    while (!shared.stop.load(std::memory_order_relaxed)) {
        const int s = Loopback::connectTo(AF_INET, port);
        if (s < 0) continue;
        if (count == 16) ::close(kept[next]);
        else ++count;
        kept[next] = s;
        next = (next + 1) % 16;
        shared.opened.fetch_add(1, std::memory_order_relaxed);
    }
    for (size_t i = 0; i < count; ++i) ::close(kept[i]);
}

// A plain server, for what a connection costs the kernel: it accepts each connection, waits until its client ends
// it and closes it.
void plainServer(Shared& shared, int listener) {
    constexpr size_t most = 1024;
    pollfd polled[most + 1];
    size_t held = 0;
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    polled[0] = {listener, POLLIN, 0};
    while (!shared.stop.load(std::memory_order_relaxed)) {
        if (::poll(polled, held + 1, 100) <= 0) continue;
        size_t kept = 0;
        for (size_t i = 1; i <= held; ++i) {
            char bytes[256];
            if (polled[i].revents && ::recv(polled[i].fd, bytes, sizeof bytes, MSG_DONTWAIT) <= 0) {
                ::shutdown(polled[i].fd, SHUT_RDWR);
                ::close(polled[i].fd);
            } else {
                polled[++kept] = {polled[i].fd, POLLIN, 0};
            }
        }
        held = kept;
        if (!polled[0].revents) continue;
        for (int taken = 0; taken < 64; ++taken) {
            const int s = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (s < 0) break;
            if (held == most) ::close(s);
            else polled[++held] = {s, POLLIN, 0};
        }
    }
}

// User and system time of a process, in seconds.
double cpuSeconds(pid_t pid) {
    const QByteArray stat = readFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// A server's time under the flood and the connections it took meanwhile.
struct Cost {
    double seconds = 0;
    long connections = 0;
    double serverCpu = 0;
    double floodCpu = 0;

    double perConnection() const { return connections > 0 ? serverCpu / double(connections) : 0; }
    void print(const char* server) const {
        std::printf("%s: %.0f connections/s, %.0f %% of a core (%.1f us a connection); the flood at %.0f %%\n", server,
                    double(connections) / seconds, 100 * serverCpu / seconds, 1e6 * perConnection(), 100 * floodCpu / seconds);
    }
};

class OndelFlood : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        const QJsonObject file = QJsonDocument::fromJson(readFileBytes(engine.discoveryFile())).object();
        port = file.value("port").toInt();
        token = file.value("token").toString().toStdString();
        ASSERT_GT(port, 0);
        void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        shared = new (memory) Shared;
    }
    void TearDown() override {
        stopChildren();
        if (shared) ::munmap(shared, sizeof(Shared));
    }
    void stopChildren() {
        if (!shared) return;
        shared->stop = true;
        for (pid_t& child : children) {
            if (child > 0) {
                EXPECT_TRUE(Loopback::waitFor(child));
            }
            child = -1;
        }
        children.clear();
        shared->stop = false;
    }
    // Floods `target` (from another user's program when `otherUser`) while `during` runs, and what `server` spent.
    void measure(pid_t server, int target, bool otherUser, Cost& cost, const std::function<void()>& during) {
        const long start = shared->opened;
        const auto body = [this, target] { flood(*shared, target); };
        const pid_t flooder = otherUser ? Loopback::asOtherUser(body) : Loopback::inChild(body);
        ASSERT_GT(flooder, 0);
        children.push_back(flooder);
        // Well past the connections it keeps.
        ASSERT_TRUE(waitUntil([&] { return shared->opened - start >= 1000; }, 20000)) << "the flood did not get going";
        const long openedBefore = shared->opened;
        const double serverBefore = cpuSeconds(server), floodBefore = cpuSeconds(flooder);
        const auto begun = Clock::now();
        during();
        cost.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        cost.connections = shared->opened - openedBefore;
        cost.serverCpu = cpuSeconds(server) - serverBefore;
        cost.floodCpu = cpuSeconds(flooder) - floodBefore;
    }
    // A status command with the right token, as the application sends it; whether it was answered.
    bool probe() {
        httplib::Client http("127.0.0.1", port);
        http.set_connection_timeout(5, 0);
        http.set_read_timeout(5, 0);
        const auto result = http.Post("/control", {{"Authorization", "Bearer " + token}},
                                      R"({"command":"status","version":4})", "application/json");
        return result && result->status == 200;
    }
    // Commands are answered through the flood, and the engine spends on each of its connections not much more than
    // a plain server that only accepts and closes them.
    void floodAndProbe(bool otherUser) {
        int plainPort = 0;
        const int listener = Loopback::listenOn(AF_INET, plainPort, SOMAXCONN);
        ASSERT_GE(listener, 0);
        const pid_t plain = Loopback::inChild([&] { plainServer(*shared, listener); });
        ::close(listener);
        ASSERT_GT(plain, 0);
        children.push_back(plain);
        Cost plainCost;
        measure(plain, plainPort, otherUser, plainCost, [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
        stopChildren();
        if (HasFatalFailure()) return;

        constexpr int probes = 20;
        int answered = 0;
        Cost engineCost;
        measure(pid_t(engine.pid()), port, otherUser, engineCost, [&] {
            for (int i = 0; i < probes; ++i) {
                answered += probe() ? 1 : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        stopChildren();
        if (HasFatalFailure()) return;
        std::printf("%d of %d probes answered\n", answered, probes);
        plainCost.print("plain server");
        engineCost.print("engine");
        EXPECT_GE(answered, probes * 9 / 10);
        ASSERT_GT(plainCost.connections, 0);
        // The engine also serves the probes, and a loaded machine moves both figures by half again; an engine that
        // wakes threads or walks tables for each connection costs ten times the plain server or more.
        EXPECT_LT(engineCost.perConnection(), 3 * plainCost.perConnection());
        // Afterwards the engine answers at once.
        EXPECT_TRUE(probe());
    }

    EngineProcess engine{EngineProcess::Options{.soundServer = false, .microphone = false}};
    int port = 0;
    std::string token;
    Shared* shared = nullptr;
    std::vector<pid_t> children;
};

TEST_F(OndelFlood, ThisUsersFloodWithoutTheTokenLeavesItsCommandsAnswered) { floodAndProbe(false); }

TEST_F(OndelFlood, AnotherUsersFloodLeavesThisUsersCommandsAnswered) {
    if (!Loopback::otherUserAvailable()) GTEST_SKIP() << "needs root to run the flood as another user";
    floodAndProbe(true);
}

} // namespace
