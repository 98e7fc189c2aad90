#include "TaskIntegration/TaskAPIConnection.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int lingerMs = 2000;        // how long a finished connection drains what the peer still sends
constexpr qsizetype readChunk = 65536;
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
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TaskAPIConnection::onWritable);

    m_lingerTimer.setSingleShot(true);
    m_lingerTimer.setInterval(lingerMs);
    connect(&m_lingerTimer, &QTimer::timeout, this, &TaskAPIConnection::abort);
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
        if (m_finishing && pendingWriteBytes() == 0) {
            abort();
            return;
        }
        Q_EMIT readFinished(n < 0);
    }
}

void TaskAPIConnection::onWritable() { flush(); }

void TaskAPIConnection::write(const QByteArray& bytes) {
    if (!isOpen() || bytes.isEmpty()) return;
    m_writeBuffer.append(bytes);
    flush();
}

void TaskAPIConnection::flush() {
    while (isOpen() && pendingWriteBytes() > 0) {
        const ssize_t n = ::send(int(m_descriptor), m_writeBuffer.constData() + m_written, size_t(pendingWriteBytes()), MSG_NOSIGNAL);
        if (n >= 0) {
            m_written += n;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (m_written > readChunk) { // keep the buffer from growing at the front
                m_writeBuffer.remove(0, m_written);
                m_written = 0;
            }
            m_writeNotifier->setEnabled(true);
            return;
        }
        abort(); // the peer is gone
        return;
    }
    if (!isOpen()) return;
    m_writeBuffer.clear();
    m_written = 0;
    m_writeNotifier->setEnabled(false);
    if (m_finishing) lingerThenClose();
}

void TaskAPIConnection::finish() {
    if (!isOpen() || m_finishing) return;
    m_finishing = true;
    if (pendingWriteBytes() == 0) lingerThenClose();
}

void TaskAPIConnection::lingerThenClose() {
    // Closing with unread input would reset the connection and could destroy the answer in flight,
    // so our side ends first and the rest of the input is drained.
    ::shutdown(int(m_descriptor), SHUT_WR);
    if (m_readEnded) {
        abort();
        return;
    }
    m_discarding = true;
    m_lingerTimer.start();
}

void TaskAPIConnection::abort() {
    if (!isOpen()) return;
    m_lingerTimer.stop();
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(int(m_descriptor));
    m_descriptor = -1;
    m_writeBuffer.clear();
    m_written = 0;
    Q_EMIT closed();
}
