#include "ondel/ConnectionGate.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ondel::ConnectionGate;

// A listening socket on 127.0.0.1 whose accepted connections go to the gate.
class GateFixture : public ::testing::Test {
protected:
    void open(ConnectionGate::Limits limits) {
        gate = std::make_unique<ConnectionGate>(limits, [this](int socket, std::string received) {
            std::lock_guard lock(mutex);
            ready.push_back({socket, std::move(received)});
        });
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 64), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    void TearDown() override {
        gate.reset();
        for (const int c : clients) ::close(c);
        for (const auto& r : ready) ::close(r.first);
        if (listener >= 0) ::close(listener);
    }
    // A client connection, accepted and given to the gate.
    int connectOne() {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(accepted, 0);
        gate->admit(accepted);
        clients.push_back(client);
        return client;
    }
    static bool closedByServer(int client) {
        pollfd one{client, POLLIN, 0};
        if (::poll(&one, 1, 0) <= 0) return false;
        char byte = 0;
        return ::recv(client, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    size_t readyCount() {
        std::lock_guard lock(mutex);
        return ready.size();
    }

    std::unique_ptr<ConnectionGate> gate;
    int listener = -1;
    int port = 0;
    std::vector<int> clients;
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> ready;
};

TEST_F(GateFixture, ACompleteHeadIsHandedOnWithEveryByteReadSoFar) {
    open({});
    const int client = connectOne();
    const std::string first = "POST /control HTTP/1.1\r\nHost: x\r\n";
    const std::string rest = "Content-Length: 2\r\n\r\n{}";
    ASSERT_EQ(::send(client, first.data(), first.size(), 0), ssize_t(first.size()));
    ASSERT_EQ(::send(client, rest.data(), rest.size(), 0), ssize_t(rest.size()));
    ASSERT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ready.front().second, first + rest);
}

TEST_F(GateFixture, ASlowHeadIsClosedAtTheDeadlineAndAnEndlessOneAtItsSize) {
    open({.headDeadline = std::chrono::milliseconds(300), .perPeer = 16, .largestHead = 1024});
    const int slow = connectOne();
    ASSERT_EQ(::send(slow, "G", 1, 0), 1);
    const int endless = connectOne();
    const std::string line(2048, 'a');
    ASSERT_EQ(::send(endless, line.data(), line.size(), 0), ssize_t(line.size()));
    EXPECT_TRUE(waitUntil([&] { return closedByServer(endless); }));
    EXPECT_TRUE(waitUntil([&] { return closedByServer(slow); }));
    EXPECT_EQ(readyCount(), 0u);
}

TEST_F(GateFixture, APeerBeyondItsCapLosesItsOldestWaitingConnection) {
    open({.headDeadline = std::chrono::minutes(5), .perPeer = 3, .largestHead = 16 * 1024});
    std::vector<int> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(connectOne());
    EXPECT_TRUE(waitUntil([&] { return closedByServer(idle[0]) && closedByServer(idle[1]); }));
    // The newest ones still wait; a prompt request beside them gets through.
    for (int i = 2; i < 5; ++i) EXPECT_FALSE(closedByServer(idle[size_t(i)])) << i;
    const int prompt = connectOne();
    const std::string request = "GET /health HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(prompt, request.data(), request.size(), 0), ssize_t(request.size()));
    EXPECT_TRUE(waitUntil([&] { return readyCount() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return closedByServer(idle[2]); })) << "the prompt one took the place of the oldest";
}

TEST_F(GateFixture, ThePeerIsTheUserWhoseProgramConnected) {
    open({});
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(ConnectionGate::peerUser(accepted), std::optional<uid_t>(::getuid()));
    ::close(accepted);
    ::close(client);
}

} // namespace
