#include "ondel/ConnectionGate.h"

#include "ondel/PeerUsers.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

namespace {

Q_LOGGING_CATEGORY(lcGate, "com.quorlin.ondel.Gate")

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// Where the request head ends, searching from `from`.
bool headEnds(const std::string& received, size_t from) {
    return received.find("\r\n\r\n", from > 3 ? from - 3 : 0) != std::string::npos;
}

} // namespace

ConnectionGate::ConnectionGate(Limits limits, Ready ready)
    : m_limits(limits), m_ready(std::move(ready)), m_peers(std::make_unique<PeerUsers>()),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_peers->available())
        qCWarning(lcGate) << "The kernel answers no socket diagnostics: waiting connections count as one peer's";
    m_thread = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate() {
    stop();
    if (m_wake >= 0) ::close(m_wake);
}

std::optional<uid_t> ConnectionGate::peerUser(int socket) { return PeerUsers().of(socket); }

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

void ConnectionGate::take(const std::vector<int>& sockets) {
    const auto now = std::chrono::steady_clock::now();
    for (const int socket : sockets) m_waiting.push_back({socket, m_peers->of(socket), now, {}});
}

void ConnectionGate::keepWithinLimits() {
    std::map<std::optional<uid_t>, size_t> counted;
    std::vector<Waiting> kept;
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) { // newest first
        if (++counted[it->peer] > m_limits.perPeer) closeSocket(it->socket);
        else kept.push_back(std::move(*it));
    }
    std::reverse(kept.begin(), kept.end());
    m_waiting.swap(kept);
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
        take(fresh);

        polled.assign(1, pollfd{m_wake, POLLIN, 0});
        for (const Waiting& w : m_waiting) polled.push_back({w.socket, POLLIN, 0});
        int timeoutMs = -1;
        if (!fresh.empty()) { // what came with the new ones is read before any connection is closed for them
            timeoutMs = 0;
        } else if (!m_waiting.empty()) { // the oldest connection's deadline comes first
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
        if (!fresh.empty()) keepWithinLimits();
    }
    for (const Waiting& w : m_waiting) closeSocket(w.socket);
    m_waiting.clear();
    std::lock_guard lock(m_mutex);
    for (const int socket : m_inbox) closeSocket(socket);
    m_inbox.clear();
}

} // namespace ondel
