#include "ondel/ConnectionGate.h"

#include "ondel/PeerUsers.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

namespace {

Q_LOGGING_CATEGORY(lcGate, "com.quorlin.ondel.Gate")

using Clock = std::chrono::steady_clock;

// At most this many connections are accepted in a round; a longer queue is taken in several, each read first.
constexpr size_t acceptsPerRound = 64;
// After a round that accepted connections the listening socket rests this long: connections that keep coming
// are taken in batches, and those their programs have closed meanwhile are let go without a look-up.
constexpr auto acceptRest = std::chrono::milliseconds(1);
// Out of descriptors, the listening socket rests this long before the next accept is tried.
constexpr auto descriptorsRest = std::chrono::milliseconds(100);

// The fixed entries of the poll: the wake-up, then the listening socket, then one per waiting connection.
constexpr size_t wakeEntry = 0, listenerEntry = 1, firstWaitingEntry = 2;

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// Where the request head ends, searching from `from`.
bool headEnds(const std::string& received, size_t from) {
    return received.find("\r\n\r\n", from > 3 ? from - 3 : 0) != std::string::npos;
}

int millisecondsUntil(Clock::time_point then, Clock::time_point now) {
    return int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(then - now).count()));
}

} // namespace

ConnectionGate::ConnectionGate(int listener, Limits limits, Ready ready)
    : m_limits(limits), m_ready(std::move(ready)), m_peers(std::make_unique<PeerUsers>()), m_listener(listener),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!m_peers->available())
        qCWarning(lcGate) << "The kernel answers no socket diagnostics: waiting connections count as one peer's";
    // The queue is taken until it is empty: the accept that finds it so must not block.
    ::fcntl(m_listener, F_SETFL, ::fcntl(m_listener, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

ConnectionGate::~ConnectionGate() {
    stop();
    if (m_wake >= 0) ::close(m_wake);
}

std::optional<uid_t> ConnectionGate::peerUser(int socket) { return PeerUsers().of(socket); }

void ConnectionGate::stop() {
    if (m_stopping.exchange(true)) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
}

int ConnectionGate::waitMs(Clock::time_point now) const {
    int timeoutMs = -1;
    if (!m_waiting.empty()) timeoutMs = millisecondsUntil(m_waiting.front().arrived + m_limits.headDeadline, now);
    if (m_listenerRestsUntil > now) {
        const int rest = millisecondsUntil(m_listenerRestsUntil, now);
        timeoutMs = timeoutMs < 0 ? rest : std::min(timeoutMs, rest);
    }
    return timeoutMs;
}

bool ConnectionGate::acceptQueued() {
    const auto now = Clock::now();
    size_t taken = 0;
    while (taken < acceptsPerRound) {
        // Helpers the engine starts must not inherit a client's connection.
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Without a descriptor to spare the queue stays readable: polling it again at once would spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                m_listenerRestsUntil = now + descriptorsRest;
            break;
        }
        m_waiting.push_back({socket, std::nullopt, false, now, {}});
        ++taken;
    }
    if (taken > 0) m_listenerRestsUntil = std::max(m_listenerRestsUntil, now + acceptRest);
    return taken > 0;
}

void ConnectionGate::keepWithinLimits() {
    if (m_waiting.size() <= m_limits.perPeer) return; // no peer can be beyond its number
    for (Waiting& w : m_waiting) {
        if (w.peerKnown) continue;
        w.peer = m_peers->of(w.socket);
        w.peerKnown = true;
    }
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

void ConnectionGate::readWaiting(const std::vector<pollfd>& polled) {
    const auto now = Clock::now();
    size_t kept = 0;
    for (size_t i = 0; i < m_waiting.size(); ++i) {
        Waiting& w = m_waiting[i];
        if (polled[firstWaitingEntry + i].revents && readFrom(w)) continue;
        if (now - w.arrived >= m_limits.headDeadline) {
            closeSocket(w.socket);
            continue;
        }
        if (kept != i) m_waiting[kept] = std::move(w);
        ++kept;
    }
    m_waiting.resize(kept);
}

void ConnectionGate::run() {
    std::vector<pollfd> polled;
    bool fresh = false; // connections accepted since the last poll
    while (true) {
        const auto now = Clock::now();
        const bool resting = m_listenerRestsUntil > now;
        polled.assign({{m_wake, POLLIN, 0}, {resting ? -1 : m_listener, POLLIN, 0}});
        for (const Waiting& w : m_waiting) polled.push_back({w.socket, POLLIN, 0});
        // What came with new connections is read before any connection is closed for them.
        if (::poll(polled.data(), polled.size(), fresh ? 0 : waitMs(now)) < 0) {
            if (errno == EINTR) continue;
            qCCritical(lcGate) << "No more connections are taken: waiting for them failed with" << strerror(errno);
            break;
        }
        if (polled[wakeEntry].revents) break; // stop
        readWaiting(polled);
        if (fresh) keepWithinLimits();
        fresh = (polled[listenerEntry].revents & POLLIN) && acceptQueued();
    }
    for (const Waiting& w : m_waiting) closeSocket(w.socket);
    m_waiting.clear();
    closeSocket(m_listener);
    m_listener = -1;
}

} // namespace ondel
