#include "TaskIntegration/TaskAPIWorker.h"

#include "TaskIntegration/TaskAPIConnection.h"
#include "TaskIntegration/TaskLogging.h"

#include <QHostAddress>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Hands every accepted socket to the worker instead of wrapping it in a QTcpSocket.
class TaskAPIListener : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

// Answers up to this size never wait for the ceiling of queued bytes: with the connection cap they stay small.
constexpr qsizetype smallAnswer = 65536;
// How long the server stays without connections before it gives freed memory back.
constexpr int idleReleaseMs = 200;
constexpr qsizetype maximumLoggedPeers = 1024;

} // namespace

TaskAPIWorker::TaskAPIWorker(double keepaliveInterval, TaskAPILimits limits, Callbacks callbacks)
    : m_limits(limits),
      m_callbacks(std::move(callbacks)),
      m_keepaliveTimer(new QTimer(this)),
      m_idleTimer(new QTimer(this)) {
    m_keepaliveTimer->setInterval(int(std::max(1.0, std::round(keepaliveInterval * 1000.0))));
    m_keepaliveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_keepaliveTimer, &QTimer::timeout, this, &TaskAPIWorker::sendKeepalive);
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idleReleaseMs);
    connect(m_idleTimer, &QTimer::timeout, this, &TaskAPIWorker::releaseMemoryWhenIdle);
}

TaskAPIWorker::~TaskAPIWorker() {
    for (qintptr descriptor : std::as_const(m_waiting)) TaskAPIConnection::closeDescriptor(descriptor);
    for (const auto& entry : std::as_const(m_connections)) {
        entry->connection->disconnect(this);
        delete entry->connection;
    }
}

void TaskAPIWorker::start(quint16 port, bool allowLocalNetwork) {
    stop();
    m_loopbackOnly = !allowLocalNetwork;
    const QList<QHostAddress> addresses = allowLocalNetwork
        ? QList<QHostAddress>{QHostAddress(QHostAddress::Any)}
        : QList<QHostAddress>{QHostAddress(TaskAPIServer::loopbackAddress), QHostAddress(TaskAPIServer::loopbackAddressV6)};
    for (const QHostAddress& address : addresses) {
        auto* listener = new TaskAPIListener;
        listener->setParent(this);
        // A burst of connections must not overflow the kernel's queue: a dropped SYN is retried only after 1 s.
        listener->setListenBacklogSize(m_limits.maximumOpenConnections);
        listener->onIncoming = [this](qintptr descriptor) { accept(descriptor); };
        // Every further address listens on the port the first one got.
        const quint16 wanted = m_listeners.isEmpty() ? port : m_listeners.first()->serverPort();
        if (!listener->listen(address, wanted)) {
            const QString reason = listener->errorString();
            delete listener;
            if (!m_listeners.isEmpty()) { // IPv6 loopback missing or taken: 127.0.0.1 still serves
                qCWarning(lcTaskAPI, "Task API could not also listen on %s port %u: %s", qUtf8Printable(address.toString()),
                          unsigned(wanted), qUtf8Printable(reason));
                continue;
            }
            qCWarning(lcTaskAPI, "Task API could not listen on port %u: %s", unsigned(port), qUtf8Printable(reason));
            m_callbacks.stateChanged(TaskAPIState::failed(reason));
            return;
        }
        connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
            m_callbacks.stateChanged(TaskAPIState::failed(listener->errorString()));
        });
        m_listeners.append(listener);
    }
    m_port = m_listeners.first()->serverPort();
    m_callbacks.stateChanged(TaskAPIState::running(m_port));
}

void TaskAPIWorker::stopListening() {
    if (m_listeners.isEmpty()) return;
    for (QTcpServer* listener : std::as_const(m_listeners)) {
        listener->close();
        listener->deleteLater();
    }
    m_listeners.clear();
    m_callbacks.stateChanged(TaskAPIState::stopped());
}

void TaskAPIWorker::stop() {
    stopListening();
    const QList<quint64> streams = m_subscribers.values();
    m_subscribers.clear();
    m_keepaliveTimer->stop();
    for (quint64 id : streams)
        if (auto entry = m_connections.value(id)) entry->connection->abort();
}

void TaskAPIWorker::updateAccepting() {
    while (!m_waiting.isEmpty() && requestConnectionCount() < m_limits.maximumOpenConnections) accept(m_waiting.dequeue());
    const bool full = requestConnectionCount() >= m_limits.maximumOpenConnections;
    for (QTcpServer* listener : std::as_const(m_listeners)) {
        if (full) listener->pauseAccepting();
        else listener->resumeAccepting();
    }
}

void TaskAPIWorker::accept(qintptr descriptor) {
    // The listener may hand over several sockets at once; those beyond every open one wait, unread, for room.
    if (requestConnectionCount() >= m_limits.maximumOpenConnections) {
        m_waiting.enqueue(descriptor);
        for (QTcpServer* listener : std::as_const(m_listeners)) listener->pauseAccepting();
        return;
    }
    m_idleTimer->stop();
    const quint64 id = ++m_nextId;
    auto entry = std::make_shared<Entry>();
    entry->connection = new TaskAPIConnection(descriptor, id, this);
    if (!admitPeer(*entry)) {
        delete entry->connection;
        if (m_connections.isEmpty()) m_idleTimer->start();
        return;
    }
    entry->connection->setWriteTimeout(m_limits.readTimeoutMs);
    entry->age.start();
    // When every slot is held, a request that comes at once is still served: slow clients cannot keep /health or an
    // agent's call waiting.
    entry->prompt = slotConnectionCount() >= m_limits.maximumConnections;
    if (entry->prompt) ++m_promptCount;
    // Deadlines from the connection's start, not renewed by arriving bytes: a client that sends a byte now and then
    // cannot hold its slot.
    entry->deadline = new QTimer(entry->connection);
    entry->deadline->setSingleShot(true);
    entry->deadline->setInterval(entry->prompt ? m_limits.promptTimeoutMs
                                               : std::min(m_limits.headTimeoutMs, m_limits.readTimeoutMs));
    m_connections.insert(id, entry);

    connect(entry->connection, &TaskAPIConnection::received, this, [this, id](const QByteArray& bytes) { received(id, bytes); });
    connect(entry->connection, &TaskAPIConnection::readFinished, this, [this, id](bool) { readFinished(id); });
    connect(entry->connection, &TaskAPIConnection::progressed, this, &TaskAPIWorker::sendWaitingAnswers);
    connect(entry->connection, &TaskAPIConnection::stalled, this, [this, id](bool writeFailed) { stalled(id, writeFailed); });
    connect(entry->connection, &TaskAPIConnection::closed, this, [this, id] { closed(id); });
    connect(entry->deadline, &QTimer::timeout, entry->connection, &TaskAPIConnection::abort);
    entry->deadline->start();

    if (requestConnectionCount() >= m_limits.maximumOpenConnections)
        for (QTcpServer* listener : std::as_const(m_listeners)) listener->pauseAccepting();
}

bool TaskAPIWorker::admitPeer(Entry& entry) {
    const QHostAddress peer(entry.connection->peerAddress());
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped); // a dual-stack listener names IPv4 peers as ::ffff:a.b.c.d
    if (peer.isLoopback() || (mapped && QHostAddress(v4).isLoopback())) return true;
    const QString address = mapped ? QHostAddress(v4).toString() : peer.toString();
    int& count = m_addressCounts[address];
    if (count >= m_limits.maximumPerAddress) {
        if (!m_loggedPeers.contains(QStringLiteral("capped ") + address) && m_loggedPeers.size() < maximumLoggedPeers) {
            m_loggedPeers.insert(QStringLiteral("capped ") + address);
            qCWarning(lcTaskAPI, "%s has %d connections open; further ones are closed", qUtf8Printable(address), count);
        }
        return false;
    }
    ++count;
    entry.cappedAddress = address;
    return true;
}

void TaskAPIWorker::received(quint64 id, const QByteArray& bytes) {
    const auto entry = m_connections.value(id);
    if (!entry || entry->phase != Phase::reading) return;
    const bool hadHead = entry->framer.hasHead();
    entry->framer.append(bytes);
    if (entry->prompt && entry->framer.size() > m_limits.promptRequestSize) {
        entry->connection->abort(); // too large to be served beyond the slots
        return;
    }
    if (entry->framer.size() > HTTPRequest::maximumSize) {
        entry->phase = Phase::answering;
        entry->deadline->stop();
        entry->connection->setDiscardingInput(true);
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::badRequest(QStringLiteral("Request too large")))));
        return;
    }
    if (entry->framer.isComplete()) {
        handle(*entry);
    } else if (!hadHead && entry->framer.hasHead() && !entry->prompt) {
        // The body has the rest of the request's time.
        entry->deadline->start(int(std::max<qint64>(0, m_limits.readTimeoutMs - entry->age.elapsed())));
    }
}

void TaskAPIWorker::readFinished(quint64 id) {
    const auto entry = m_connections.value(id);
    if (!entry) return;
    switch (entry->phase) {
    case Phase::reading: handle(*entry); break; // the peer ended its side: answer what arrived
    case Phase::streaming: entry->connection->abort(); break;
    case Phase::answering: break; // the answer is on its way
    }
}

void TaskAPIWorker::closed(quint64 id) {
    const auto entry = m_connections.take(id);
    if (!entry) return;
    entry->connection->deleteLater();
    m_subscribers.remove(id);
    if (entry->prompt) --m_promptCount;
    if (!entry->cappedAddress.isEmpty() && --m_addressCounts[entry->cappedAddress] <= 0)
        m_addressCounts.remove(entry->cappedAddress);
    if (m_subscribers.isEmpty()) m_keepaliveTimer->stop();
    updateAccepting();
    sendWaitingAnswers();
    if (m_connections.isEmpty()) m_idleTimer->start();
}

void TaskAPIWorker::stalled(quint64 id, bool writeFailed) {
    const auto entry = m_connections.value(id);
    if (!entry) return;
    // Logged once per peer and kind, not per request: a client that keeps doing it cannot flood the log.
    const QString peer = entry->connection->peerAddress();
    const QString key = (writeFailed ? QStringLiteral("failed ") : QStringLiteral("stalled ")) + peer;
    if (m_loggedPeers.contains(key)) return;
    if (m_loggedPeers.size() < maximumLoggedPeers) m_loggedPeers.insert(key);
    if (writeFailed)
        qCWarning(lcTaskAPI, "Writing an answer to %s failed (the peer went away); such connections are closed",
                  qUtf8Printable(peer));
    else
        qCWarning(lcTaskAPI, "%s read nothing of its answer for %d ms; its connections are closed when that happens",
                  qUtf8Printable(peer), m_limits.readTimeoutMs);
}

void TaskAPIWorker::releaseMemoryWhenIdle() {
    // The server thread's allocator arena keeps the pages of finished bursts; give them back while nothing runs.
#if defined(__GLIBC__)
    if (m_connections.isEmpty()) malloc_trim(0);
#endif
}

void TaskAPIWorker::handle(Entry& entry) {
    entry.phase = Phase::answering;
    entry.deadline->stop();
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
    if (TaskAPIServer::isListQuery(*request)) {
        if (const auto kept = m_listAnswers.constFind(TaskAPIServer::listKey(*request)); kept != m_listAnswers.cend()) {
            respond(id, *kept);
            return;
        }
    }
    m_callbacks.request(id, *request);
}

bool TaskAPIWorker::isAuthorised(const HTTPRequest& request) const {
    if (!m_token || m_token->isEmpty()) return false; // nothing but "/health" is served while no token exists
    const auto header = request.headers.find(QStringLiteral("authorization"));
    if (header == request.headers.end() || !header->startsWith(QLatin1String("bearer "), Qt::CaseInsensitive)) return false;
    return constantTimeEqualUtf8(header->mid(7).toUtf8(), *m_token);
}

bool TaskAPIWorker::isFromThisMachine(const HTTPRequest& request) {
    // Browsers add an Origin to a page's requests, local agents send none: a page never reaches the API, on
    // loopback or not. A page that rebinds its own name to this machine still sends that name as Host.
    if (request.headers.contains(QStringLiteral("origin"))) return false;
    const auto host = request.headers.constFind(QStringLiteral("host"));
    if (host == request.headers.cend()) return true;
    return m_hostNames.accepts(*host, m_port, !m_loopbackOnly);
}

void TaskAPIWorker::setRevision(quint64 revision) {
    if (revision == m_revision) return;
    m_revision = revision;
    m_listAnswers.clear();
}

void TaskAPIWorker::respondAndKeep(quint64 connection, const QByteArray& response, const QString& key, quint64 revision) {
    if (revision == m_revision && m_listAnswers.size() < TaskAPIServer::maximumKeptAnswers) m_listAnswers.insert(key, response);
    respond(connection, response);
}

void TaskAPIWorker::respond(quint64 connection, const QByteArray& response) {
    const auto entry = m_connections.value(connection);
    if (!entry) return;
    entry->phase = Phase::answering;
    // Large answers wait while the bytes queued for every connection are at the ceiling; they are shared, so the
    // waiting costs no copy.
    if (response.size() > smallAnswer && (!m_waitingAnswers.isEmpty() || queuedAnswerBytes() >= m_limits.maximumQueuedBytes)) {
        m_waitingAnswers.enqueue({connection, response});
        return;
    }
    send(*entry, response);
}

void TaskAPIWorker::send(Entry& entry, const QByteArray& response) {
    entry.connection->write(response);
    entry.connection->finish();
}

qsizetype TaskAPIWorker::queuedAnswerBytes() const {
    qsizetype total = 0;
    for (const auto& entry : m_connections)
        if (entry->phase == Phase::answering) total += entry->connection->pendingWriteBytes();
    return total;
}

void TaskAPIWorker::sendWaitingAnswers() {
    while (!m_waitingAnswers.isEmpty() && queuedAnswerBytes() < m_limits.maximumQueuedBytes) {
        const WaitingAnswer next = m_waitingAnswers.dequeue();
        if (const auto entry = m_connections.value(next.connection)) send(*entry, next.bytes);
    }
}

void TaskAPIWorker::subscribe(quint64 connection, const QList<TaskChange>& replay) {
    const auto entry = m_connections.value(connection);
    if (!entry || !entry->connection->isOpen()) return;
    if (m_subscribers.size() >= m_limits.maximumStreams) {
        qCWarning(lcTaskAPI, "Refusing an event stream: %d are open", int(m_subscribers.size()));
        entry->connection->abort();
        return;
    }
    entry->phase = Phase::streaming;
    if (entry->prompt) { // streams are counted apart
        entry->prompt = false;
        --m_promptCount;
    }
    m_subscribers.insert(connection);
    updateAccepting(); // a stream no longer takes a request slot
    if (!m_keepaliveTimer->isActive()) m_keepaliveTimer->start();
    QByteArray opening = HTTPResponse::eventStreamHeader + HTTPResponse::reconnectionHint;
    for (const TaskChange& change : replay) opening += HTTPResponse::event(change);
    sendStreamData(*entry, opening);
}

void TaskAPIWorker::broadcast(const TaskChange& change) {
    const QByteArray event = HTTPResponse::event(change);
    for (quint64 id : m_subscribers.values())
        if (auto entry = m_connections.value(id)) sendStreamData(*entry, event);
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
