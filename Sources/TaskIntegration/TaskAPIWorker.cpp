#include "TaskIntegration/TaskAPIWorker.h"

#include "TaskIntegration/TaskAPIConnection.h"
#include "TaskIntegration/TaskAPIShared.h"
#include "TaskIntegration/TaskLogging.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Hands every accepted socket to the worker instead of wrapping it in a QTcpSocket.
class TaskAPIListener : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// How long the server stays without connections before it gives freed memory back.
constexpr int idleReleaseMs = 200;

} // namespace

TaskAPIWorker::TaskAPIWorker(int index, double keepaliveInterval, TaskAPILimits limits, TaskAPIShared& shared,
                             TaskAPIAdmission& admission, Callbacks callbacks)
    : m_index(index), m_limits(limits), m_shared(shared), m_admission(admission), m_callbacks(std::move(callbacks)),
      m_poller(new TaskAPIPoller(this)), m_keepaliveTimer(new QTimer(this)), m_idleTimer(new QTimer(this)) {
    m_keepaliveTimer->setInterval(int(std::max(1.0, std::round(keepaliveInterval * 1000.0))));
    m_keepaliveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_keepaliveTimer, &QTimer::timeout, this, &TaskAPIWorker::sendKeepalive);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idleReleaseMs);
    connect(m_idleTimer, &QTimer::timeout, this, &TaskAPIWorker::releaseMemoryWhenIdle);
}

TaskAPIWorker::~TaskAPIWorker() {
    for (qintptr descriptor : std::as_const(m_waiting)) TaskAPIConnection::closeDescriptor(descriptor);
    const auto entries = std::exchange(m_connections, {}); // deleting a connection reports nothing any more
    for (const auto& entry : entries) delete entry->connection;
}

void TaskAPIWorker::listen(const QList<qintptr>& descriptors, quint16 port, bool loopbackOnly) {
    stopListening();
    m_port = port;
    m_loopbackOnly = loopbackOnly;
    for (qintptr descriptor : descriptors) {
        auto* listener = new TaskAPIListener(this);
        if (!listener->setSocketDescriptor(descriptor)) {
            m_callbacks.listenerFailed(listener->errorString());
            TaskAPIConnection::closeDescriptor(descriptor);
            delete listener;
            continue;
        }
        listener->onIncoming = [this](qintptr accepted) { accept(accepted); };
        connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
            m_callbacks.listenerFailed(listener->errorString());
        });
        m_listeners.append(listener);
    }
}

void TaskAPIWorker::stopListening() {
    for (QTcpServer* listener : std::as_const(m_listeners)) {
        listener->close();
        listener->deleteLater();
    }
    m_listeners.clear();
}

void TaskAPIWorker::setAccepting(bool accepting) {
    for (QTcpServer* listener : std::as_const(m_listeners)) {
        if (accepting) listener->resumeAccepting();
        else listener->pauseAccepting();
    }
}

void TaskAPIWorker::accept(qintptr descriptor) {
    // The listener may hand over several sockets at once; those beyond every open one wait, unread, for room.
    if (!m_waiting.isEmpty() || !take(descriptor)) {
        m_waiting.enqueue(descriptor);
        setAccepting(false);
    }
}

void TaskAPIWorker::resumeAccepting() {
    while (!m_waiting.isEmpty()) {
        if (!take(m_waiting.head())) return; // still no room: the listeners stay paused
        m_waiting.dequeue();
    }
    setAccepting(true);
}

bool TaskAPIWorker::take(qintptr descriptor) {
    const QString peer = TaskAPIConnection::peerAddressOf(descriptor);
    TaskAPIAdmission::Ticket ticket;
    switch (m_admission.admit(peer, ticket)) {
    case TaskAPIAdmission::Outcome::noRoom: return false;
    case TaskAPIAdmission::Outcome::refused:
        TaskAPIConnection::closeDescriptor(descriptor);
        return true;
    case TaskAPIAdmission::Outcome::admitted: break;
    }
    m_idleTimer->stop();
    const quint64 id = (++m_sequence << 8) | quint64(m_index);
    auto entry = std::make_shared<Entry>();
    entry->connection = new TaskAPIConnection(descriptor, id, peer, *this, *m_poller, this);
    entry->connection->setWriteTimeout(m_limits.readTimeoutMs);
    entry->age.start();
    entry->ticket = ticket;
    // Deadlines from the connection's start, not renewed by arriving bytes: a client that sends a byte now and then
    // cannot hold its slot.
    entry->connection->startDeadline(ticket.prompt ? m_limits.promptTimeoutMs : std::min(m_limits.headTimeoutMs, m_limits.readTimeoutMs));
    m_connections.insert(id, entry);
    entry->connection->readNow();
    return true;
}

void TaskAPIWorker::received(TaskAPIConnection& connection, const QByteArray& bytes) {
    const quint64 id = connection.id();
    const auto entry = m_connections.value(id);
    if (!entry || entry->phase != Phase::reading) return;
    const bool hadHead = entry->framer.hasHead();
    entry->framer.append(bytes);
    if (entry->ticket.prompt && entry->framer.size() > m_limits.promptRequestSize) {
        entry->connection->abort(); // too large to be served beyond the slots
        return;
    }
    if (entry->framer.size() > HTTPRequest::maximumSize) {
        entry->phase = Phase::answering;
        entry->connection->stopDeadline();
        entry->connection->setDiscardingInput(true);
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::badRequest(QStringLiteral("Request too large")))));
        return;
    }
    if (entry->framer.isComplete()) {
        handle(*entry);
    } else if (!hadHead && entry->framer.hasHead() && !entry->ticket.prompt) {
        // The body has the rest of the request's time.
        entry->connection->startDeadline(int(std::max<qint64>(0, m_limits.readTimeoutMs - entry->age.elapsed())));
    }
}

void TaskAPIWorker::readFinished(TaskAPIConnection& connection) {
    const auto entry = m_connections.value(connection.id());
    if (!entry) return;
    switch (entry->phase) {
    case Phase::reading: handle(*entry); break; // the peer ended its side: answer what arrived
    case Phase::streaming: entry->connection->abort(); break;
    case Phase::answering: break; // the answer is on its way
    }
}

void TaskAPIWorker::closed(TaskAPIConnection& connection) {
    const quint64 id = connection.id();
    const auto entry = m_connections.take(id);
    if (!entry) return;
    entry->connection->deleteLater();
    m_subscribers.remove(id);
    if (entry->counted > 0) m_shared.release(entry->counted);
    if (m_subscribers.isEmpty()) m_keepaliveTimer->stop();
    m_admission.closed(entry->ticket);
    if (m_connections.isEmpty()) m_idleTimer->start();
}

void TaskAPIWorker::releaseMemoryWhenIdle() {
    // The allocator arenas keep the pages of finished bursts; give them back while nothing runs.
#if defined(__GLIBC__)
    if (m_connections.isEmpty() && m_admission.connectionCount() == 0) malloc_trim(0);
#endif
}

void TaskAPIWorker::progressed(TaskAPIConnection& connection) {
    const auto entry = m_connections.value(connection.id());
    if (!entry || entry->counted == 0) return;
    const qsizetype taken = entry->counted - entry->connection->pendingWriteBytes();
    if (taken <= 0) return;
    entry->counted -= taken;
    m_shared.release(taken);
}

void TaskAPIWorker::stalled(TaskAPIConnection& connection, bool writeFailed) {
    // Logged once per peer and kind, not per request: a client that keeps doing it cannot flood the log.
    const QString& peer = connection.peerAddress();
    if (!m_shared.firstReport((writeFailed ? QStringLiteral("failed ") : QStringLiteral("stalled ")) + peer)) return;
    if (writeFailed)
        qCWarning(lcTaskAPI, "Writing an answer to %s failed (the peer went away); such connections are closed",
                  qUtf8Printable(peer));
    else
        qCWarning(lcTaskAPI, "%s read nothing of its answer for %d ms; its connections are closed when that happens",
                  qUtf8Printable(peer), m_limits.readTimeoutMs);
}

void TaskAPIWorker::handle(Entry& entry) {
    entry.phase = Phase::answering;
    entry.connection->stopDeadline();
    entry.connection->setDiscardingInput(true); // one request per connection: later bytes are ignored
    const quint64 id = entry.connection->id();

    auto request = HTTPRequest::parse(entry.framer.bytes());
    entry.framer = HTTPRequestFramer(); // the request's bytes are no longer needed
    if (!request) {
        respond(id, HTTPResponse::error(HTTPFailure::from(request.error())));
        return;
    }
    if (!isFromThisMachine(*request)) {
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::forbidden())));
        return;
    }
    if (request->path == QLatin1String("/health")) {
        respond(id, HTTPResponse::build(200, QByteArrayLiteral("{\"status\":\"ok\"}")));
        return;
    }
    if (!isAuthorised(*request)) {
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::unauthorized())));
        return;
    }
    if (const auto refused = TaskAPIServer::refusal(*request); refused && request->path != QLatin1String("/v1/tasks/events")) {
        respond(id, HTTPResponse::error(*refused)); // no route takes it: no need for the main thread
        return;
    }
    if (TaskAPIServer::isListQuery(*request))
        if (const SharedAnswer kept = m_shared.keptAnswer(TaskAPIServer::listKey(*request))) {
            respond(id, kept);
            return;
        }
    m_callbacks.request(id, *request);
}

bool TaskAPIWorker::isAuthorised(const HTTPRequest& request) const {
    const std::optional<QByteArray> token = m_shared.token();
    if (!token || token->isEmpty()) return false; // nothing but "/health" is served while no token exists
    const auto header = request.headers.find(QStringLiteral("authorization"));
    if (header == request.headers.end() || !header->startsWith(QLatin1String("bearer "), Qt::CaseInsensitive)) return false;
    return constantTimeEqualUtf8(header->mid(7).toUtf8(), *token);
}

bool TaskAPIWorker::isFromThisMachine(const HTTPRequest& request) {
    // Browsers add an Origin to a page's requests, local agents send none: a page never reaches the API, on
    // loopback or not. A page that rebinds its own name to this machine still sends that name as Host.
    if (request.headers.contains(QStringLiteral("origin"))) return false;
    const auto host = request.headers.constFind(QStringLiteral("host"));
    if (host == request.headers.cend()) return true;
    return m_hostNames.accepts(*host, m_port, !m_loopbackOnly);
}

void TaskAPIWorker::respond(quint64 connection, const SharedAnswer& answer) {
    const auto entry = m_connections.value(connection);
    if (!entry) return;
    entry->phase = Phase::answering;
    if (m_shared.admit(connection, answer)) send(*entry, answer);
    // else it waits for the ceiling; sendAdmitted() brings it back
}

void TaskAPIWorker::sendAdmitted(quint64 connection, const SharedAnswer& answer) {
    const auto entry = m_connections.value(connection);
    if (!entry) {
        m_shared.release(answer->size());
        return;
    }
    send(*entry, answer);
}

void TaskAPIWorker::send(Entry& entry, const SharedAnswer& answer) {
    entry.counted = answer->size();
    entry.connection->write(answer);
    entry.connection->finish();
}

void TaskAPIWorker::subscribe(quint64 connection, const QList<TaskChange>& replay) {
    const auto entry = m_connections.value(connection);
    if (!entry || !entry->connection->isOpen()) return;
    if (!m_admission.becameStream(entry->ticket)) { // counted apart from requests before its first bytes
        qCWarning(lcTaskAPI, "Refusing an event stream: %d are open", m_limits.maximumStreams);
        entry->connection->abort();
        return;
    }
    entry->phase = Phase::streaming;
    m_subscribers.insert(connection);
    if (!m_keepaliveTimer->isActive()) m_keepaliveTimer->start();
    QByteArray opening = HTTPResponse::eventStreamHeader + HTTPResponse::reconnectionHint;
    for (const TaskChange& change : replay) opening += HTTPResponse::event(change);
    sendStreamData(*entry, opening);
}

void TaskAPIWorker::broadcast(const TaskChange& change) {
    if (m_subscribers.isEmpty()) return;
    const QByteArray event = HTTPResponse::event(change);
    for (quint64 id : m_subscribers.values())
        if (auto entry = m_connections.value(id)) sendStreamData(*entry, event);
}

void TaskAPIWorker::closeStreams() {
    const QList<quint64> streams = m_subscribers.values();
    for (quint64 id : streams)
        if (auto entry = m_connections.value(id)) entry->connection->abort();
    m_keepaliveTimer->stop();
}

void TaskAPIWorker::sendKeepalive() {
    for (quint64 id : m_subscribers.values())
        if (auto entry = m_connections.value(id)) sendStreamData(*entry, HTTPResponse::keepaliveComment);
}

void TaskAPIWorker::sendStreamData(Entry& entry, const QByteArray& bytes) {
    entry.connection->write(bytes);
    if (entry.connection->pendingWriteBytes() > m_limits.maximumStreamBacklog) {
        qCWarning(lcTaskAPI, "Dropping an event stream whose reader fell %lld bytes behind",
                  qlonglong(entry.connection->pendingWriteBytes()));
        entry.connection->abort();
    }
}
