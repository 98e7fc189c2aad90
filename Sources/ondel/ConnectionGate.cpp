#include "ondel/ConnectionGate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

namespace {

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// An IPv4 socket address as /proc/net/tcp writes it: the address as a number in memory order, then the port.
std::optional<std::string> tableAddress(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET) return std::nullopt;
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", unsigned(v4.sin_addr.s_addr), unsigned(ntohs(v4.sin_port)));
    return std::string(text);
}

// The two ends of a connection as the other end's line in /proc/net/tcp names them: its own address first.
std::optional<std::pair<std::string, std::string>> peerLineKey(int socket) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t localLength = sizeof local;
    socklen_t remoteLength = sizeof remote;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return std::nullopt;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) return std::nullopt;
    const auto ours = tableAddress(local);
    const auto theirs = tableAddress(remote);
    if (!ours || !theirs) return std::nullopt;
    return std::pair{*theirs, *ours};
}

// The owners of the peers of the sockets, in one read of the kernel's table.
std::vector<std::optional<uid_t>> peerUsers(const std::vector<int>& sockets) {
    std::vector<std::optional<uid_t>> users(sockets.size());
    std::vector<std::optional<std::pair<std::string, std::string>>> keys;
    for (const int socket : sockets) keys.push_back(peerLineKey(socket));
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        // "sl local rem st tx:rx tr:when retrnsmt uid ..."
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        uid_t uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        for (size_t i = 0; i < sockets.size(); ++i)
            if (keys[i] && keys[i]->first == local && keys[i]->second == remote) users[i] = uid;
    }
    return users;
}

// Where the request head ends, searching from `from`.
bool headEnds(const std::string& received, size_t from) {
    return received.find("\r\n\r\n", from > 3 ? from - 3 : 0) != std::string::npos;
}

} // namespace

ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : m_limits(limits), m_ready(std::move(ready)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    m_thread = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate() {
    stop();
    if (m_wake >= 0) ::close(m_wake);
}

std::optional<uid_t> ConnectionGate::peerUser(int socket) { return peerUsers({socket}).front(); }

void ConnectionGate::admit(int socket) {
    // Helpers the engine starts must not inherit a client's connection.
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_inbox.push_back(socket);
            socket = -1;
        }
    }
    if (socket >= 0) return closeSocket(socket);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void ConnectionGate::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_stopping = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
}

void ConnectionGate::take(std::vector<int> sockets) {
    if (sockets.empty()) return;
    const auto users = peerUsers(sockets);
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < sockets.size(); ++i) {
        const auto samePeer = [&](const Waiting& w) { return w.peer == users[i]; };
        if (size_t(std::count_if(m_waiting.begin(), m_waiting.end(), samePeer)) >= m_limits.perPeer) {
            const auto oldest = std::find_if(m_waiting.begin(), m_waiting.end(), samePeer);
            closeSocket(oldest->socket);
            m_waiting.erase(oldest);
        }
        m_waiting.push_back({sockets[i], users[i], now, {}});
    }
}

bool ConnectionGate::readFrom(Waiting& waiting) {
    char chunk[4096];
    while (true) {
        const ssize_t n = ::recv(waiting.socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) break; // ended or failed before its head was complete
        const size_t before = waiting.received.size();
        waiting.received.append(chunk, size_t(n));
        if (headEnds(waiting.received, before)) {
            m_ready(waiting.socket, std::move(waiting.received));
            return true;
        }
        if (waiting.received.size() >= m_limits.largestHead) break;
    }
    closeSocket(waiting.socket);
    return true;
}

void ConnectionGate::run() {
    std::vector<pollfd> polled;
    while (true) {
        std::vector<int> fresh;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            fresh.swap(m_inbox);
        }
        take(std::move(fresh));

        polled.assign(1, pollfd{m_wake, POLLIN, 0});
        for (const Waiting& w : m_waiting) polled.push_back({w.socket, POLLIN, 0});
        int timeoutMs = -1;
        if (!m_waiting.empty()) { // the oldest connection's deadline comes first
            const auto left = m_waiting.front().arrived + m_limits.headDeadline - std::chrono::steady_clock::now();
            timeoutMs = int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) break;
        if (polled[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
        }

        const auto now = std::chrono::steady_clock::now();
        std::vector<Waiting> still;
        for (size_t i = 0; i < m_waiting.size(); ++i) {
            Waiting& w = m_waiting[i];
            if (polled[i + 1].revents && readFrom(w)) continue;
            if (now - w.arrived >= m_limits.headDeadline) {
                closeSocket(w.socket);
                continue;
            }
            still.push_back(std::move(w));
        }
        m_waiting.swap(still);
    }
    for (const Waiting& w : m_waiting) closeSocket(w.socket);
    m_waiting.clear();
    std::lock_guard lock(m_mutex);
    for (const int socket : m_inbox) closeSocket(socket);
    m_inbox.clear();
}

} // namespace ondel
