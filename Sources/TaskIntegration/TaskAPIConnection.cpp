#include "TaskIntegration/TaskAPIConnection.h"

#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr qsizetype readChunk = 65536;
constexpr int deliveryCheckMs = 20;
constexpr int defaultWriteTimeoutMs = 10'000;
} // namespace

TaskAPIConnection::TaskAPIConnection(int descriptor, quint64 id, QString peer, Events& events, TaskAPIPoller& poller)
    : m_descriptor(descriptor), m_id(id), m_peer(std::move(peer)), m_events(events), m_poller(poller),
      m_writeTimeoutMs(defaultWriteTimeoutMs) {
    m_poller.watch(m_descriptor, this);
}

TaskAPIConnection::~TaskAPIConnection() {
    if (m_descriptor >= 0) closeWatched();
}

void TaskAPIConnection::closeWatched() {
    // A child process between its fork and its exec holds a copy of the descriptor, and the socket's registration
    // would outlive this close: the loop would report the socket's later events for a connection that is gone.
    m_poller.unwatch(m_descriptor);
    ::close(m_descriptor);
    m_descriptor = -1;
}

void TaskAPIConnection::closeDescriptor(qintptr descriptor) { ::close(int(descriptor)); }

bool TaskAPIConnection::isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family != AF_INET6) return false;
    const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127; // ::ffff:127.x.y.z on a dual-stack listener
}

QString TaskAPIConnection::peerAddressOf(const sockaddr* address) {
    // The common peers as the same shared texts QHostAddress would give.
    static const QString v4 = QStringLiteral("127.0.0.1"), v6 = QStringLiteral("::1"), mapped = QStringLiteral("::ffff:127.0.0.1");
    if (address->sa_family == AF_INET && reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr == htonl(INADDR_LOOPBACK))
        return v4;
    if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a)) return v6;
        static const in6_addr mappedLoopback = {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}}};
        if (std::memcmp(&a, &mappedLoopback, sizeof a) == 0) return mapped;
    }
    return QHostAddress(address).toString();
}

void TaskAPIConnection::startDeadline(int ms) {
    m_deadlineAt = TaskAPIPoller::now() + std::max(ms, 0);
    armDeadlines();
}

void TaskAPIConnection::armDeadlines() {
    std::int64_t earliest = 0;
    for (std::int64_t at : {m_deadlineAt, m_stallAt, m_deliveryAt})
        if (at && (!earliest || at < earliest)) earliest = at;
    // A later deadline needs no new timer: the one armed comes first and arms the next.
    if (!earliest || (m_armedAt && m_armedAt <= earliest)) return;
    m_armedAt = earliest;
    m_poller.schedule(earliest, m_id);
}

void TaskAPIConnection::timerDue(std::int64_t at) {
    if (!isOpen() || at != m_armedAt) return; // replaced by an earlier one
    m_armedAt = 0;
    const std::int64_t current = TaskAPIPoller::now();
    if (m_stallAt && m_stallAt <= current) {
        m_stallAt = 0;
        m_events.stalled(*this, false);
        abort();
        return;
    }
    if (m_deadlineAt && m_deadlineAt <= current) {
        abort();
        return;
    }
    if (m_deliveryAt && m_deliveryAt <= current) {
        m_deliveryAt = current + deliveryCheckMs;
        checkDelivered();
        if (!isOpen()) return;
    }
    armDeadlines();
}

void TaskAPIConnection::sendWithoutDelay() {
    const int one = 1;
    if (isOpen()) ::setsockopt(m_descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void TaskAPIConnection::onReadable(bool ended) {
    char buffer[readChunk];
    while (isOpen() && !m_readEnded) {
        const ssize_t n = ::recv(m_descriptor, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (!m_discarding) m_events.received(*this, buffer, qsizetype(n));
            // Less than asked for: nothing more has arrived, and new input (or the peer's end) brings a new report.
            if (n < ssize_t(sizeof buffer) && !ended) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        m_readEnded = true;
        if (m_writingEnded) { // the peer has read what it wanted and gone
            abort();
            return;
        }
        m_events.readFinished(*this);
    }
}

void TaskAPIConnection::write(const QByteArray& bytes) { enqueue(bytes, {}); }

void TaskAPIConnection::write(const SharedAnswer& answer) {
    if (answer) enqueue({}, answer);
}

void TaskAPIConnection::enqueue(QByteArray bytes, SharedAnswer answer) {
    Piece piece{std::move(bytes), std::move(answer)};
    if (!isOpen() || piece.size() == 0 || m_writingEnded) return;
    const bool wasEmpty = m_pending == 0;
    m_pending += piece.size();
    m_queue.append(std::move(piece));
    flush();
    if (wasEmpty && isOpen() && m_pending > 0 && !m_stallAt) startStallTimer();
}

ssize_t TaskAPIConnection::sendFront() {
    const Piece& front = m_queue.first();
    if (front.answer && front.answer->descriptor() >= 0) {
        off_t offset = off_t(m_offset);
        const ssize_t n = ::sendfile(m_descriptor, front.answer->descriptor(), &offset, size_t(front.size() - m_offset));
        if (n >= 0 || (errno != EINVAL && errno != ENOSYS)) return n;
        // No sendfile for this pair: the mapped bytes are sent instead.
    }
    const QByteArray& bytes = front.answer ? front.answer->bytes() : front.bytes;
    return ::send(m_descriptor, bytes.constData() + m_offset, size_t(bytes.size() - m_offset), MSG_NOSIGNAL);
}

void TaskAPIConnection::flush() {
    bool progressed = false;
    while (isOpen() && !m_queue.isEmpty()) {
        const ssize_t n = sendFront();
        if (n >= 0) {
            progressed = progressed || n > 0;
            m_offset += n;
            m_pending -= n;
            if (m_offset == m_queue.first().size()) {
                m_queue.removeFirst();
                m_offset = 0;
            }
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!m_watchingOutput) { // from now on room for output is reported
                m_watchingOutput = true;
                m_poller.wantWritable(m_descriptor, this);
            }
            if (progressed) madeProgress();
            return;
        }
        m_events.stalled(*this, true); // the peer is gone; the answer did not arrive whole
        abort();
        return;
    }
    if (!isOpen()) return;
    if (progressed) madeProgress();
    if (m_finishing) endWriting();
    else m_stallAt = 0;
}

void TaskAPIConnection::madeProgress() {
    if (m_stallAt) startStallTimer(); // the time-out counts from the last progress
    m_events.progressed(*this);
}

void TaskAPIConnection::finish() {
    if (!isOpen() || m_finishing) return;
    m_finishing = true;
    if (m_pending == 0) endWriting();
}

qsizetype TaskAPIConnection::unacknowledgedBytes() const {
    int queued = 0;
    if (::ioctl(m_descriptor, SIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

void TaskAPIConnection::endWriting() {
    if (m_writingEnded) return;
    m_writingEnded = true;
    ::shutdown(m_descriptor, SHUT_WR);
    if (m_readEnded) {
        abort();
        return;
    }
    // Closing with unread input, or before the peer has the answer, could reset the connection and destroy the
    // answer in flight: the rest of the input is drained until the peer has acknowledged every byte, which is
    // looked at from time to time. Most peers end their side first, once they have read the answer.
    m_discarding = true;
    m_stallAt = TaskAPIPoller::now() + m_writeTimeoutMs;
    m_deliveryAt = TaskAPIPoller::now() + deliveryCheckMs;
    armDeadlines();
}

void TaskAPIConnection::checkDelivered() {
    if (!isOpen()) return;
    const qsizetype unacknowledged = unacknowledgedBytes();
    if (unacknowledged == 0) {
        abort();
        return;
    }
    if (m_unacknowledged >= 0 && unacknowledged < m_unacknowledged) madeProgress();
    m_unacknowledged = unacknowledged;
}

void TaskAPIConnection::abort() {
    if (!isOpen()) return;
    m_deadlineAt = m_stallAt = m_deliveryAt = 0;
    closeWatched();
    m_queue.clear();
    m_offset = 0;
    m_pending = 0;
    m_events.closed(*this);
}
