#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ondel {

class PeerUsers;

// Holds accepted connections on a thread of its own until their request head (request line and headers) has
// arrived, so a slow or idle client never holds a thread that serves commands. A head must be complete within
// the deadline of the connection's arrival, else the connection is closed. Each peer (the user of this machine
// whose program connected) has a few connections waiting at most: new ones are read before any is closed, and
// beyond that number the peer's oldest still without a head are closed, so one user's stalled connections never
// shut out another's, nor a prompt request of its own. Connections whose user the kernel does not tell count as
// one peer's.
class ConnectionGate {
public:
    struct Limits {
        std::chrono::milliseconds headDeadline{2500};
        size_t perPeer = 16;
        size_t largestHead = 16 * 1024;
    };
    // A connection whose head has arrived, with every byte read from it so far; the receiver owns the socket.
    using Ready = std::function<void(int socket, std::string received)>;

    ConnectionGate(Limits limits, Ready ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Takes an accepted socket; any thread. After stop() the socket is closed at once.
    void admit(int socket);
    // Closes every waiting connection and ends the thread.
    void stop();

    // The user whose socket is the other end of a loopback TCP connection, from the kernel's socket tables.
    static std::optional<uid_t> peerUser(int socket);

private:
    struct Waiting {
        int socket = -1;
        std::optional<uid_t> peer;
        std::chrono::steady_clock::time_point arrived;
        std::string received;
    };

    void run();
    void take(const std::vector<int>& sockets);
    // Reads what arrived; true when the connection is done with here (handed on or closed).
    bool readFrom(Waiting& waiting);
    // Closes each peer's oldest connections beyond its number.
    void keepWithinLimits();

    const Limits m_limits;
    const Ready m_ready;
    std::unique_ptr<PeerUsers> m_peers; // the gate's thread only
    int m_wake = -1; // eventfd: new sockets or stop
    std::mutex m_mutex;
    std::vector<int> m_inbox;
    bool m_stopping = false;
    std::vector<Waiting> m_waiting; // the gate's thread only, in order of arrival
    std::thread m_thread;
};

} // namespace ondel
