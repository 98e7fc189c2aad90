#include "TaskIntegration/TaskAPIConnection.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr qsizetype readChunk = 65536;
constexpr int deliveryCheckMs = 20;
constexpr int defaultWriteTimeoutMs = 10'000;
} // namespace

TaskAPIConnection::TaskAPIConnection(qintptr descriptor, quint64 id, QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_id(id) {
    const int flags = ::fcntl(int(m_descriptor), F_GETFL);
    ::fcntl(int(m_descriptor), F_SETFL, flags | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(int(m_descriptor), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    m_readNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &TaskAPIConnection::onReadable);
    m_writeNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TaskAPIConnection::flush);

    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(defaultWriteTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        Q_EMIT stalled(false);
        abort();
    });
    m_deliveryTimer.setInterval(deliveryCheckMs);

    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(int(m_descriptor), reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_peer = QHostAddress(reinterpret_cast<sockaddr*>(&address)).toString();
    connect(&m_deliveryTimer, &QTimer::timeout, this, &TaskAPIConnection::checkDelivered);
}

void TaskAPIConnection::closeDescriptor(qintptr descriptor) { ::close(int(descriptor)); }

TaskAPIConnection::~TaskAPIConnection() {
    if (m_descriptor >= 0) ::close(int(m_descriptor));
}

void TaskAPIConnection::onReadable() {
    char buffer[readChunk];
    while (isOpen() && !m_readEnded) {
        const ssize_t n = ::recv(int(m_descriptor), buffer, sizeof buffer, 0);
        if (n > 0) {
            if (!m_discarding) Q_EMIT received(QByteArray(buffer, qsizetype(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        m_readEnded = true;
        m_readNotifier->setEnabled(false);
        if (m_writingEnded) { // the peer has read what it wanted and gone
            abort();
            return;
        }
        Q_EMIT readFinished(n < 0);
    }
}

void TaskAPIConnection::write(const QByteArray& bytes) {
    if (!isOpen() || bytes.isEmpty() || m_writingEnded) return;
    if (m_pending == 0) m_stallTimer.start();
    m_queue.append(bytes);
    m_pending += bytes.size();
    flush();
}

void TaskAPIConnection::flush() {
    bool progressed = false;
    while (isOpen() && !m_queue.isEmpty()) {
        const QByteArray& front = m_queue.first();
        const ssize_t n = ::send(int(m_descriptor), front.constData() + m_offset, size_t(front.size() - m_offset), MSG_NOSIGNAL);
        if (n >= 0) {
            progressed = progressed || n > 0;
            m_offset += n;
            m_pending -= n;
            if (m_offset == front.size()) {
                m_queue.removeFirst();
                m_offset = 0;
            }
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            m_writeNotifier->setEnabled(true);
            if (progressed) madeProgress();
            return;
        }
        Q_EMIT stalled(true); // the peer is gone; the answer did not arrive whole
        abort();
        return;
    }
    if (!isOpen()) return;
    m_writeNotifier->setEnabled(false);
    if (progressed) madeProgress();
    if (m_finishing) endWriting();
    else m_stallTimer.stop();
}

void TaskAPIConnection::madeProgress() {
    m_stallTimer.start(); // the time-out counts from the last progress
    Q_EMIT progressed();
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
    m_stallTimer.start();
    m_deliveryTimer.start();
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
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(int(m_descriptor));
    m_descriptor = -1;
    m_queue.clear();
    m_offset = 0;
    m_pending = 0;
    Q_EMIT closed();
}
