#include "EngineProcess.h"
#include "Loopback.h"

#include "Support/TestFolders.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A program that opens connections to the engine as fast as it can, keeps the 16 newest open and never sends a
// byte. Its state lives in shared memory, so that it can run in a child process of another user.
struct Flood {
    std::atomic<bool> stop{false};
    std::atomic<long> opened{0};

    void run(int port) {
        int kept[16];
        size_t count = 0, next = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const int s = Loopback::connectTo(AF_INET, port);
            if (s < 0) continue;
            if (count == 16) ::close(kept[next]);
            else ++count;
            kept[next] = s;
            next = (next + 1) % 16;
            opened.fetch_add(1, std::memory_order_relaxed);
        }
        for (size_t i = 0; i < count; ++i) ::close(kept[i]);
    }
};

// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid) {
    const QByteArray stat = readFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

class OndelFlood : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
        const QJsonObject file = QJsonDocument::fromJson(readFileBytes(engine.discoveryFile())).object();
        port = file.value("port").toInt();
        token = file.value("token").toString().toStdString();
        ASSERT_GT(port, 0);
        void* shared = ::mmap(nullptr, sizeof(Flood), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        flood = new (shared) Flood;
    }
    void TearDown() override {
        stopFlood();
        if (flood) ::munmap(flood, sizeof(Flood));
    }
    void startFlood(bool otherUser) {
        if (otherUser) {
            child = Loopback::asOtherUser([this, port = port] { flood->run(port); });
            ASSERT_GT(child, 0);
        } else {
            thread = std::thread([this] { flood->run(port); });
        }
        // Well past the connections it keeps. On a busy machine it comes in bursts: the engine's listen queue
        // overflows while its accepting thread waits for a processor, and the flood's next connect is retried
        // a second later.
        ASSERT_TRUE(waitUntil([&] { return flood->opened >= 100; }, 20000)) << "the flood did not get going";
    }
    void stopFlood() {
        if (!flood) return;
        flood->stop = true;
        if (thread.joinable()) thread.join();
        if (child > 0) {
            EXPECT_TRUE(Loopback::waitFor(child));
        }
        child = -1;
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
    // Probes while the flood runs; the engine's share of one core meanwhile.
    void floodAndProbe(bool otherUser) {
        startFlood(otherUser);
        const long openedBefore = flood->opened;
        const double cpuBefore = cpuSeconds(engine.pid());
        const auto begun = Clock::now();
        constexpr int probes = 20;
        int answered = 0;
        for (int i = 0; i < probes; ++i) {
            answered += probe() ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
        const double share = (cpuSeconds(engine.pid()) - cpuBefore) / seconds;
        const long opened = flood->opened - openedBefore;
        stopFlood();
        std::printf("%d of %d probes answered; the flood opened %.0f connections/s; the engine used %.0f %% of a core\n",
                    answered, probes, double(opened) / seconds, share * 100);
        EXPECT_GE(answered, probes * 9 / 10);
        EXPECT_LT(share, 0.5);
        // Afterwards the engine answers at once.
        EXPECT_TRUE(probe());
    }

    EngineProcess engine{EngineProcess::Options{.soundServer = false, .microphone = false}};
    int port = 0;
    std::string token;
    Flood* flood = nullptr;
    std::thread thread;
    pid_t child = -1;
};

TEST_F(OndelFlood, ThisUsersFloodWithoutTheTokenLeavesItsCommandsAnswered) { floodAndProbe(false); }

TEST_F(OndelFlood, AnotherUsersFloodLeavesThisUsersCommandsAnswered) {
    if (!Loopback::otherUserAvailable()) GTEST_SKIP() << "needs root to run the flood as another user";
    floodAndProbe(true);
}

} // namespace
