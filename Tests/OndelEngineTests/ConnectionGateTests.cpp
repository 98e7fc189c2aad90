#include "ondel/ConnectionGate.h"

#include "Loopback.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

using ondel::ConnectionGate;

using Loopback::closedByServer;
using Loopback::connectTo;

// A gate on a listening socket of 127.0.0.1. Its hand-over can be held (its thread waits in it), so that the
// connections made meanwhile wait in the listen queue and reach the gate as one batch.
class GateFixture : public ::testing::Test {
protected:
    void open(ConnectionGate::Limits limits) {
        const int listener = Loopback::listenOn(AF_INET, port);
        ASSERT_GE(listener, 0);
        gate = std::make_unique<ConnectionGate>(listener, limits, [this](int socket, std::string received) {
            std::unique_lock lock(mutex);
            ready.push_back({socket, std::move(received)});
            changed.notify_all();
            changed.wait(lock, [&] { return !holding; });
        });
    }
    void TearDown() override {
        release();
        gate.reset();
        for (const int c : clients) ::close(c);
        for (const auto& r : ready) ::close(r.first);
    }
    int connectOne() {
        const int client = connectTo(AF_INET, port);
        EXPECT_GE(client, 0);
        clients.push_back(client);
        return client;
    }
    static void sendAll(int client, const std::string& bytes) {
        ASSERT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    size_t readyCount() {
        std::lock_guard lock(mutex);
        return ready.size();
    }
    // The next hand-over keeps the gate's thread until release().
    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release() {
        std::lock_guard lock(mutex);
        holding = false;
        changed.notify_all();
    }

    std::unique_ptr<ConnectionGate> gate;
    int port = 0;
    std::vector<int> clients;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    std::vector<std::pair<int, std::string>> ready;
};

const std::string healthRequest = "GET /health HTTP/1.1\r\n\r\n";

TEST_F(GateFixture, ACompleteHeadIsHandedOnWithEveryByteReadSoFar) {
    open({});
    const int client = connectOne();
    const std::string first = "POST /control HTTP/1.1\r\nHost: x\r\n";
    const std::string rest = "Content-Length: 2\r\n\r\n{}";
    sendAll(client, first);
    sendAll(client, rest);
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ready.front().second, first + rest);
}

TEST_F(GateFixture, ASlowHeadIsClosedAtTheDeadlineAndAnEndlessOneAtItsSize) {
    open({.headDeadline = std::chrono::milliseconds(300), .perPeer = 16, .largestHead = 1024});
    const int slow = connectOne();
    ASSERT_EQ(::send(slow, "G", 1, 0), 1);
    const int endless = connectOne();
    sendAll(endless, std::string(2048, 'a'));
    EXPECT_TRUE(waitUntil([&] { return closedByServer(endless); }));
    EXPECT_TRUE(waitUntil([&] { return closedByServer(slow); }));
    EXPECT_EQ(readyCount(), 0u);
}

TEST_F(GateFixture, APeerBeyondItsNumberLosesItsOldestIdleConnections) {
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 3, .largestHead = 16 * 1024});
    std::vector<int> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(connectOne());
    EXPECT_TRUE(waitUntil([&] { return closedByServer(idle[0]) && closedByServer(idle[1]); }));
    for (int i = 2; i < 5; ++i) EXPECT_FALSE(closedByServer(idle[size_t(i)])) << i;
    // A prompt request beside them gets through; the newest idle ones still wait.
    sendAll(connectOne(), healthRequest);
    EXPECT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    EXPECT_FALSE(closedByServer(idle[3]));
    EXPECT_FALSE(closedByServer(idle[4]));
}

// A batch of new connections used to close the peer's oldest waiting ones before anything of the batch was read:
// a request whose head had already come was closed for idle connections that came after it.
TEST_F(GateFixture, AHeadThatHasComeIsHandedOnNotClosedForNewerIdleConnections) {
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 3, .largestHead = 16 * 1024});
    hold();
    sendAll(connectOne(), healthRequest);
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 1; })); // the gate's thread waits in the hand-over
    const int prompt = connectOne();
    sendAll(prompt, healthRequest);
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(connectOne());
    release();
    EXPECT_TRUE(waitUntil([&] { return readyCount() == 2; }));
    EXPECT_FALSE(closedByServer(prompt));
    for (size_t i = 0; i < idle.size(); ++i) EXPECT_FALSE(closedByServer(idle[i], 100)) << i;
}

TEST_F(GateFixture, ABatchLeavesEachPeerNoMoreThanItsNumberWaiting) {
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 3, .largestHead = 16 * 1024});
    hold();
    sendAll(connectOne(), healthRequest);
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(connectOne());
    release();
    for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(waitUntil([&] { return closedByServer(idle[i]); })) << i;
    for (size_t i = 7; i < 10; ++i) EXPECT_FALSE(closedByServer(idle[i], 100)) << i;
}

TEST_F(GateFixture, StopClosesEveryWaitingConnectionAndTheListeningSocketAtOnce) {
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 16, .largestHead = 16 * 1024});
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) waiting.push_back(connectOne());
    sendAll(waiting.back(), "GET /health HTTP/1.1\r\n");
    // The gate takes connections in their order: once this one is handed on, it holds the others.
    sendAll(connectOne(), healthRequest);
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    const auto begun = std::chrono::steady_clock::now();
    gate->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2)); // far before any deadline
    for (size_t i = 0; i < waiting.size(); ++i) EXPECT_TRUE(closedByServer(waiting[i])) << i;
    const int late = connectTo(AF_INET, port);
    EXPECT_LT(late, 0) << "the listening socket still takes connections";
    if (late >= 0) ::close(late);
}

// Out of descriptors, the listen queue stays readable while the accept fails: the gate tries again a moment later
// instead of at once (its thread spun), and takes the connection once a descriptor is free.
TEST_F(GateFixture, OutOfDescriptorsTheGateWaitsForOneInsteadOfSpinning) {
    open({});
    int go[2], connected[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(connected), 0);
    const int portNow = port;
    const pid_t child = Loopback::inChild([&] {
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(3);
        const int s = connectTo(AF_INET, portNow);
        if (s < 0 || ::send(s, healthRequest.data(), healthRequest.size(), MSG_NOSIGNAL) != ssize_t(healthRequest.size()))
            ::_exit(4);
        ::close(connected[1]);
        ::read(go[0], &byte, 1); // holds the connection until the parent is done
        ::_exit(0);
    });
    ASSERT_GT(child, 0);
    ::close(connected[1]);

    // The lowest free descriptor becomes the limit: no new one can be had.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = ::dup(go[1]);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    char none = 0;
    const bool arrived = ::read(connected[0], &none, 1) == 0;
    timespec before{}, after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(arrived);
    const double busySeconds = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(busySeconds, 0.1) << "the gate's thread was busy while no descriptor was free";
    EXPECT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    ::close(go[1]);
    ::close(go[0]);
    ::close(connected[0]);
    EXPECT_TRUE(Loopback::waitFor(child));
}

// Another user's program (nobody) opens twice as many idle connections as a peer may have waiting: its oldest are
// closed, this user's idle ones stay.
TEST_F(GateFixture, AnotherUsersIdleConnectionsNeverCloseThisUsers) {
    if (!Loopback::otherUserAvailable()) GTEST_SKIP() << "needs root to run a client as another user";
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 3, .largestHead = 16 * 1024});
    std::vector<int> ours;
    for (int i = 0; i < 3; ++i) ours.push_back(connectOne());
    int connected[2];
    ASSERT_EQ(::pipe(connected), 0);
    const int portNow = port;
    const pid_t child = Loopback::asOtherUser([&] {
        ::close(connected[0]);
        int theirs[6];
        for (int& s : theirs)
            if ((s = connectTo(AF_INET, portNow)) < 0) ::_exit(3);
        ::close(connected[1]); // all are connected
        // Exit 0 only when the three oldest are closed and the three newest are not.
        for (int i = 0; i < 3; ++i)
            if (!closedByServer(theirs[i], 20000)) ::_exit(4);
        for (int i = 3; i < 6; ++i)
            if (closedByServer(theirs[i], 200)) ::_exit(5);
        ::_exit(0);
    });
    ASSERT_GT(child, 0);
    ::close(connected[1]);
    char none = 0;
    ASSERT_EQ(::read(connected[0], &none, 1), 0);
    ::close(connected[0]);
    EXPECT_TRUE(Loopback::waitFor(child)) << "the other user's oldest were not closed, or its newest were";
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_FALSE(closedByServer(ours[i])) << i;
}

// A connection its program has closed belongs to nobody: the kernel keeps the closed end as a bare record that it
// reports as root's, which counted another user's closed connections among root's.
TEST(ConnectionGatePeer, IsTheUserWhoseProgramConnectedAndNobodyOnceItHasClosed) {
    struct Case {
        const char* label;
        int family;
        bool otherUser;
        bool closedByClient;
    };
    const Case cases[] = {
        {"IPv4, this user", AF_INET, false, false},
        {"IPv6, this user", AF_INET6, false, false},
        {"IPv4, another user", AF_INET, true, false},
        {"IPv6, another user", AF_INET6, true, false},
        {"IPv4, this user, closed", AF_INET, false, true},
        {"IPv4, another user, closed", AF_INET, true, true},
    };
    for (const Case& c : cases) {
        if (c.otherUser && !Loopback::otherUserAvailable()) continue;
        int port = 0;
        const int listener = Loopback::listenOn(c.family, port);
        ASSERT_GE(listener, 0) << c.label;
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        int client = -1;
        pid_t child = -1;
        if (c.otherUser) {
            child = Loopback::asOtherUser([&] {
                ::close(done[1]);
                const int s = connectTo(c.family, port);
                char none = 0;
                ::read(done[0], &none, 1); // holds the connection until the parent has accepted it
                if (c.closedByClient) ::close(s);
                ::read(done[0], &none, 1); // and then until the parent is done
                ::_exit(s < 0 ? 3 : 0);
            });
            ASSERT_GT(child, 0) << c.label;
        } else {
            client = connectTo(c.family, port);
            ASSERT_GE(client, 0) << c.label;
        }
        ::close(done[0]);
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(accepted, 0) << c.label;
        if (c.closedByClient) {
            if (child > 0) {
                ASSERT_EQ(::write(done[1], "c", 1), 1) << c.label;
            } else {
                ::close(std::exchange(client, -1));
            }
            ASSERT_TRUE(closedByServer(accepted, 10000)) << c.label; // the client's end has been closed
        }
        const std::optional<uid_t> expected =
            c.closedByClient ? std::nullopt : std::optional<uid_t>(c.otherUser ? Loopback::otherUid : ::getuid());
        EXPECT_EQ(ConnectionGate::peerUser(accepted), expected) << c.label;
        ::close(done[1]);
        if (child > 0) {
            EXPECT_TRUE(Loopback::waitFor(child)) << c.label;
        }
        if (client >= 0) ::close(client);
        ::close(accepted);
        ::close(listener);
    }
}

} // namespace
