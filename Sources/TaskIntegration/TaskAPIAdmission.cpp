#include "TaskIntegration/TaskAPIAdmission.h"

#include "TaskIntegration/TaskLogging.h"

#include <QHostAddress>

namespace {
constexpr qsizetype maximumLogged = 1024;
} // namespace

TaskAPIAdmission::Outcome TaskAPIAdmission::admit(const QString& peerAddress, bool loopback, Ticket& ticket) {
    QMutexLocker lock(&m_mutex);
    if (requestCount() >= m_limits.maximumOpenConnections) {
        m_full = true;
        return Outcome::noRoom;
    }
    // Loopback has no cap: every program of this machine shares it, and the caps above bound it.
    if (!loopback) {
        const QHostAddress peer(peerAddress);
        bool mapped = false;
        const quint32 v4 = peer.toIPv4Address(&mapped); // a dual-stack listener names IPv4 peers as ::ffff:a.b.c.d
        const QString address = mapped ? QHostAddress(v4).toString() : peer.toString();
        int& count = m_addressCounts[address];
        if (count >= m_limits.maximumPerAddress) {
            if (!m_logged.contains(address) && m_logged.size() < maximumLogged) {
                m_logged.insert(address);
                qCWarning(lcTaskAPI, "%s has %d connections open; further ones are closed", qUtf8Printable(address), count);
            }
            return Outcome::refused;
        }
        ++count;
        ticket.cappedAddress = address;
    }
    // When every slot is held, a request that comes at once is still served: slow clients cannot keep /health or an
    // agent's call waiting.
    ticket.prompt = requestCount() - m_prompt >= m_limits.maximumConnections;
    if (ticket.prompt) ++m_prompt;
    ++m_open;
    return Outcome::admitted;
}

bool TaskAPIAdmission::becameStream(Ticket& ticket) {
    QMutexLocker lock(&m_mutex);
    if (ticket.stream) return true;
    if (m_streams >= m_limits.maximumStreams) return false;
    ticket.stream = true;
    ++m_streams;
    if (ticket.prompt) { // streams are counted apart
        ticket.prompt = false;
        --m_prompt;
    }
    noteRoom(lock); // a stream no longer takes a request slot
    return true;
}

void TaskAPIAdmission::closed(const Ticket& ticket) {
    QMutexLocker lock(&m_mutex);
    --m_open;
    if (ticket.stream) --m_streams;
    if (ticket.prompt) --m_prompt;
    if (!ticket.cappedAddress.isEmpty() && --m_addressCounts[ticket.cappedAddress] <= 0)
        m_addressCounts.remove(ticket.cappedAddress);
    noteRoom(lock);
}

void TaskAPIAdmission::noteRoom(QMutexLocker<QMutex>& lock) {
    if (!m_full || requestCount() >= m_limits.maximumOpenConnections) return;
    m_full = false;
    lock.unlock();
    if (roomAgain) roomAgain();
}

int TaskAPIAdmission::connectionCount() const {
    QMutexLocker lock(&m_mutex);
    return m_open;
}

int TaskAPIAdmission::streamCount() const {
    QMutexLocker lock(&m_mutex);
    return m_streams;
}
