#include "TaskIntegration/TaskAPIWorker.h"

#include "TaskIntegration/TaskAPIConnection.h"
#include "TaskIntegration/TaskLogging.h"

#include <cmath>

namespace {

// Hands every accepted socket to the worker instead of wrapping it in a QTcpSocket.
class TaskAPIListener : public QTcpServer {
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override { onIncoming(descriptor); }
};

} // namespace

TaskAPIWorker::TaskAPIWorker(double keepaliveInterval, TaskAPILimits limits, Callbacks callbacks)
    : m_limits(limits),
      m_callbacks(std::move(callbacks)),
      m_keepaliveTimer(new QTimer(this)) {
    m_keepaliveTimer->setInterval(int(std::max(1.0, std::round(keepaliveInterval * 1000.0))));
    m_keepaliveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_keepaliveTimer, &QTimer::timeout, this, &TaskAPIWorker::sendKeepalive);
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
    auto* listener = new TaskAPIListener;
    listener->setParent(this);
    listener->onIncoming = [this](qintptr descriptor) { accept(descriptor); };
    const QHostAddress address = allowLocalNetwork ? QHostAddress(QHostAddress::Any) : QHostAddress(TaskAPIServer::loopbackAddress);
    if (!listener->listen(address, port)) {
        const QString reason = listener->errorString();
        delete listener;
        qCWarning(lcTaskAPI, "Task API could not listen on port %u: %s", unsigned(port), qUtf8Printable(reason));
        m_callbacks.stateChanged(TaskAPIState::failed(reason));
        return;
    }
    connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
        m_callbacks.stateChanged(TaskAPIState::failed(listener->errorString()));
    });
    m_listener = listener;
    m_callbacks.stateChanged(TaskAPIState::running(listener->serverPort()));
}

void TaskAPIWorker::stopListening() {
    if (!m_listener) return;
    m_listener->close();
    m_listener->deleteLater();
    m_listener = nullptr;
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

void TaskAPIWorker::accept(qintptr descriptor) {
    // The listener may hand over several sockets at once; those beyond the limit wait, unread, for a free slot.
    if (m_connections.size() >= m_limits.maximumConnections) {
        m_waiting.enqueue(descriptor);
        if (m_listener) m_listener->pauseAccepting();
        return;
    }
    const quint64 id = ++m_nextId;
    auto entry = std::make_shared<Entry>();
    entry->connection = new TaskAPIConnection(descriptor, id, this);
    entry->readTimer = new QTimer(entry->connection);
    entry->readTimer->setSingleShot(true);
    entry->readTimer->setInterval(m_limits.readTimeoutMs);
    m_connections.insert(id, entry);

    connect(entry->connection, &TaskAPIConnection::received, this, [this, id](const QByteArray& bytes) { received(id, bytes); });
    connect(entry->connection, &TaskAPIConnection::readFinished, this, [this, id](bool) { readFinished(id); });
    connect(entry->connection, &TaskAPIConnection::closed, this, [this, id] { closed(id); });
    connect(entry->readTimer, &QTimer::timeout, entry->connection, &TaskAPIConnection::abort);
    entry->readTimer->start();

    if (m_listener && m_connections.size() >= m_limits.maximumConnections) m_listener->pauseAccepting();
}

void TaskAPIWorker::received(quint64 id, const QByteArray& bytes) {
    const auto entry = m_connections.value(id);
    if (!entry || entry->phase != Phase::reading) return;
    entry->framer.append(bytes);
    entry->readTimer->start();
    if (entry->framer.size() > HTTPRequest::maximumSize) {
        entry->phase = Phase::answering;
        entry->readTimer->stop();
        entry->connection->setDiscardingInput(true);
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::badRequest(QStringLiteral("Request too large")))));
        return;
    }
    if (entry->framer.isComplete()) handle(*entry);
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
    if (m_subscribers.isEmpty()) m_keepaliveTimer->stop();
    while (!m_waiting.isEmpty() && m_connections.size() < m_limits.maximumConnections) accept(m_waiting.dequeue());
    if (m_listener && m_waiting.isEmpty() && m_connections.size() < m_limits.maximumConnections) m_listener->resumeAccepting();
}

void TaskAPIWorker::handle(Entry& entry) {
    entry.phase = Phase::answering;
    entry.readTimer->stop();
    entry.connection->setDiscardingInput(true); // one request per connection: later bytes are ignored
    const quint64 id = entry.connection->id();

    auto request = HTTPRequest::parse(entry.framer.bytes());
    if (!request) {
        respond(id, HTTPResponse::error(HTTPFailure::from(request.error())));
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
    entry->connection->write(response);
    entry->connection->finish();
}

void TaskAPIWorker::subscribe(quint64 connection, const QList<TaskChange>& replay) {
    const auto entry = m_connections.value(connection);
    if (!entry || !entry->connection->isOpen()) return;
    entry->phase = Phase::streaming;
    m_subscribers.insert(connection);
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
