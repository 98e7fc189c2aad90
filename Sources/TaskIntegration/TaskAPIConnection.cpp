#include "TaskIntegration/TaskAPIConnection.h"

#include <QHostAddress>
#include <QTimerEvent>

#include <cerrno>
#include <fcntl.h>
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

TaskAPIConnection::TaskAPIConnection(qintptr descriptor, quint64 id, QString peer, Events& events, TaskAPIPoller& poller,
                                     QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_id(id), m_peer(std::move(peer)), m_events(events), m_poller(poller),
      m_writeTimeoutMs(defaultWriteTimeoutMs) {
    const int flags = ::fcntl(int(m_descriptor), F_GETFL);
    if (!(flags & O_NONBLOCK)) ::fcntl(int(m_descriptor), F_SETFL, flags | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(int(m_descriptor), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    m_poller.watch(int(m_descriptor), this);
}

void TaskAPIConnection::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_stallTimer.timerId()) {
        m_stallTimer.stop();
        m_events.stalled(*this, false);
        abort();
    } else if (event->timerId() == m_deliveryTimer.timerId()) {
        checkDelivered();
    } else if (event->timerId() == m_deadline.timerId()) {
        m_deadline.stop();
        abort();
    }
}

void TaskAPIConnection::closeDescriptor(qintptr descriptor) { ::close(int(descriptor)); }

QString TaskAPIConnection::peerAddressOf(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return QHostAddress(reinterpret_cast<sockaddr*>(&address)).toString();
}

TaskAPIConnection::~TaskAPIConnection() {
    if (m_descriptor >= 0) ::close(int(m_descriptor));
}

void TaskAPIConnection::onReadable() {
    char buffer[readChunk];
    while (isOpen() && !m_readEnded) {
        const ssize_t n = ::recv(int(m_descriptor), buffer, sizeof buffer, 0);
        if (n > 0) {
            if (!m_discarding) m_events.received(*this, QByteArray(buffer, qsizetype(n)));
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
    if (m_pending == 0) m_stallTimer.start(m_writeTimeoutMs, this);
    m_pending += piece.size();
    m_queue.append(std::move(piece));
    flush();
}

ssize_t TaskAPIConnection::sendFront() {
    const Piece& front = m_queue.first();
    if (front.answer && front.answer->descriptor() >= 0) {
        off_t offset = off_t(m_offset);
        const ssize_t n = ::sendfile(int(m_descriptor), front.answer->descriptor(), &offset, size_t(front.size() - m_offset));
        if (n >= 0 || (errno != EINVAL && errno != ENOSYS)) return n;
        // No sendfile for this pair: the mapped bytes are sent instead.
    }
    const QByteArray& bytes = front.answer ? front.answer->bytes() : front.bytes;
    return ::send(int(m_descriptor), bytes.constData() + m_offset, size_t(bytes.size() - m_offset), MSG_NOSIGNAL);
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
    else m_stallTimer.stop();
}

void TaskAPIConnection::madeProgress() {
    m_stallTimer.start(m_writeTimeoutMs, this); // the time-out counts from the last progress
    m_events.progressed(*this);
}

void TaskAPIConnection::finish() {
    if (!isOpen() || m_finishing) return;
    m_finishing = true;
    if (m_pending == 0) endWriting();
}

qsizetype TaskAPIConnection::unacknowledgedBytes() const {
    int queued = 0;
    if (::ioctl(int(m_descriptor), SIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

void TaskAPIConnection::endWriting() {
    if (m_writingEnded) return;
    m_writingEnded = true;
    ::shutdown(int(m_descriptor), SHUT_WR);
    if (m_readEnded) {
        abort();
        return;
    }
    // Closing with unread input, or before the peer has the answer, could reset the connection and destroy the
    // answer in flight: the rest of the input is drained until the peer has acknowledged every byte.
    m_discarding = true;
    m_stallTimer.start(m_writeTimeoutMs, this);
    m_deliveryTimer.start(deliveryCheckMs, this);
    checkDelivered();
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
    m_stallTimer.stop();
    m_deliveryTimer.stop();
    m_deadline.stop();
    ::close(int(m_descriptor));
    m_descriptor = -1;
    m_queue.clear();
    m_offset = 0;
    m_pending = 0;
    m_events.closed(*this);
}
