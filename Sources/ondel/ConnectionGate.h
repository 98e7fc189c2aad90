#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct pollfd;

namespace ondel {

class PeerUsers;

// Accepts the connections of a listening socket on a thread of its own and holds each until its request head
// (request line and headers) has arrived, so a slow or idle client never holds a thread that serves commands. The one
// thread accepts until the queue is empty and reads what came, so connections that keep coming cost a wake-up per
// batch (a millisecond apart), not a hand-over each. A head must be complete within the deadline of the connection's
// arrival, else the connection is closed. Each peer (the user of this machine whose program connected) has a few
// connections waiting at most: new ones are read before any is closed, and beyond that number the peer's oldest still
// without a head are closed, so one user's stalled connections never shut out another's, nor a prompt request of its
// own. Connections whose user the kernel does not tell count as one peer's.
class ConnectionGate {
public:
    struct Limits {
        std::chrono::milliseconds headDeadline{2500};
        size_t perPeer = 16;
        size_t largestHead = 16 * 1024;
    };
    // A connection whose head has arrived, with every byte read from it so far; the receiver owns the socket.
    using Ready = std::function<void(int socket, std::string received)>;

    // Takes over `listener`, a listening socket, and starts accepting its connections.
    ConnectionGate(int listener, Limits limits, Ready ready);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // Closes the listening socket and every waiting connection, and ends the thread.
    void stop();

    // The user whose socket is the other end of a loopback TCP connection, from the kernel's socket tables.
    static std::optional<uid_t> peerUser(int socket);

private:
    struct Waiting {
        int socket = -1;
        std::optional<uid_t> peer;
        bool peerKnown = false; // looked up once the gate holds more connections than a peer may have
        std::chrono::steady_clock::time_point arrived;
        std::string received;
    };

    void run();
    // How long the next wait may last: until the oldest connection's deadline or the listening socket's rest ends.
    int waitMs(std::chrono::steady_clock::time_point now) const;
    // Accepts what the listen queue holds, a round's worth at most; whether anything came.
    bool acceptQueued();
    // Reads the connections the poll found readable and closes those past their deadline.
    void readWaiting(const std::vector<pollfd>& polled);
    // Reads what arrived; true when the connection is done with here (handed on or closed).
    bool readFrom(Waiting& waiting);
    // Closes each peer's oldest connections beyond its number.
    void keepWithinLimits();

    const Limits m_limits;
    const Ready m_ready;
    std::unique_ptr<PeerUsers> m_peers; // the gate's thread only
    int m_listener = -1;
    int m_wake = -1; // eventfd: stop
    std::atomic<bool> m_stopping{false};
    // The gate's thread only:
    std::vector<Waiting> m_waiting; // in order of arrival
    std::chrono::steady_clock::time_point m_listenerRestsUntil; // not polled until then
    std::thread m_thread;
};

} // namespace ondel
