#include "TaskIntegration/TaskAPIWorker.h"

#include "HaldenCore/Core/HeapTrim.h"
#include "TaskIntegration/TaskAPIQuickHead.h"
#include "TaskIntegration/TaskAPIShared.h"
#include "TaskIntegration/TaskLogging.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long the server stays without connections before it gives freed memory back.
constexpr int idleReleaseMs = 200;
// Connections taken per report of a listening socket. One, as a connection seldom comes with another: trying for
// a second would cost a failed call per connection, and one still waiting is reported again at once (the
// listening sockets are level-triggered), to this worker or another that waits.
constexpr int acceptBatch = 1;
// The loop's timers that are not a connection's (connection ids start at 256).
constexpr std::uint64_t keepaliveKey = 1;
constexpr std::uint64_t idleKey = 2;

} // namespace

// A listening socket in the worker's loop.
class TaskAPIWorker::Listener : public TaskAPIPoller::Handler {
public:
    Listener(TaskAPIWorker& worker, int descriptor) : m_worker(worker), m_descriptor(descriptor) {}
    ~Listener() { ::close(m_descriptor); }
    int descriptor() const { return m_descriptor; }
    void readable(bool) override { m_worker.acceptFrom(m_descriptor); }
    void writable() override {}

private:
    TaskAPIWorker& m_worker;
    int m_descriptor;
};

TaskAPIWorker::TaskAPIWorker(int index, double keepaliveInterval, TaskAPILimits limits, TaskAPIShared& shared,
                             TaskAPIAdmission& admission, Callbacks callbacks)
    : m_index(index), m_keepaliveMs(int(std::max(1.0, std::round(keepaliveInterval * 1000.0)))), m_limits(limits),
      m_shared(shared), m_admission(admission), m_callbacks(std::move(callbacks)) {
    m_loop.onTimer = [this](std::uint64_t key, std::int64_t at) { timerDue(key, at); };
    m_loop.onRoundEnd = [this] { m_closed.clear(); };
}

TaskAPIWorker::~TaskAPIWorker() {
    for (const Waiting& waiting : std::as_const(m_waiting)) ::close(waiting.descriptor);
    // Closing a connection reports nothing any more once the map is gone.
    auto entries = std::exchange(m_connections, {});
    entries.clear();
    m_closed.clear();
}

TaskAPIWorker::Entry* TaskAPIWorker::entry(quint64 id) {
    const auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second.get();
}

void TaskAPIWorker::listen(const QList<qintptr>& descriptors, quint16 port, bool loopbackOnly) {
    stopListening();
    m_port = port;
    m_portSuffix = ":" + std::to_string(port);
    m_loopbackOnly = loopbackOnly;
    m_accepting = true;
    for (qintptr descriptor : descriptors) {
        auto listener = std::make_unique<Listener>(*this, int(descriptor));
        // Every worker waits on the same sockets; a connection wakes one that waits, not all of them.
        if (!m_loop.watchListener(int(descriptor), listener.get(), true)) {
            m_callbacks.listenerFailed(QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        m_listeners.push_back(std::move(listener));
    }
}

void TaskAPIWorker::stopListening() {
    // The other workers' descriptors keep the socket open: this loop's watch must end before its descriptor goes.
    if (m_accepting)
        for (const auto& listener : m_listeners) m_loop.unwatch(listener->descriptor());
    m_listeners.clear();
}

void TaskAPIWorker::setAccepting(bool accepting) {
    if (accepting == m_accepting) return;
    m_accepting = accepting;
    for (const auto& listener : m_listeners) {
        if (accepting) m_loop.watchListener(listener->descriptor(), listener.get(), true);
        else m_loop.unwatch(listener->descriptor());
    }
}

void TaskAPIWorker::acceptFrom(int listener) {
    for (int i = 0; i < acceptBatch && m_accepting; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int descriptor = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: the connection stays queued, reported as Qt's listener did.
            if (m_shared.firstReport(QStringLiteral("accept ") + QString::number(errno)))
                qCWarning(lcTaskAPI, "Task API could not accept a connection: %s", std::strerror(errno));
            return;
        }
        const auto* peer = reinterpret_cast<const sockaddr*>(&address);
        const bool loopback = TaskAPIConnection::isLoopback(peer);
        const QString text = TaskAPIConnection::peerAddressOf(peer); // a reset connection no longer names its peer
        // Those beyond every open connection wait, unread, for room.
        if (!m_waiting.isEmpty() || !take(descriptor, text, loopback)) {
            m_waiting.enqueue({descriptor, text, loopback});
            setAccepting(false);
        }
    }
}

void TaskAPIWorker::resumeAccepting() {
    while (!m_waiting.isEmpty()) {
        const Waiting& next = m_waiting.head();
        if (!take(next.descriptor, next.peer, next.loopback)) return; // still no room: the listeners stay paused
        m_waiting.dequeue();
    }
    setAccepting(true);
}

bool TaskAPIWorker::take(int descriptor, const QString& peer, bool loopback) {
    TaskAPIAdmission::Ticket ticket;
    switch (m_admission.admit(peer, loopback, ticket)) {
    case TaskAPIAdmission::Outcome::noRoom: return false;
    case TaskAPIAdmission::Outcome::refused:
        ::close(descriptor);
        return true;
    case TaskAPIAdmission::Outcome::admitted: break;
    }
    m_idleAt = 0;
    const quint64 id = (++m_sequence << 8) | quint64(m_index);
    auto owned = std::make_unique<Entry>(descriptor, id, peer, static_cast<TaskAPIConnection::Events&>(*this), m_loop);
    Entry& entry = *owned;
    m_connections.emplace(id, std::move(owned));
    entry.connection.setWriteTimeout(m_limits.readTimeoutMs);
    entry.startedAt = TaskAPIPoller::now();
    entry.ticket = ticket;
    // Deadlines from the connection's start, not renewed by arriving bytes: a client that sends a byte now and then
    // cannot hold its slot.
    // The request seldom comes with the connection: its arrival is reported (or was already, at the registration).
    entry.connection.startDeadline(ticket.prompt ? m_limits.promptTimeoutMs : std::min(m_limits.headTimeoutMs, m_limits.readTimeoutMs));
    return true;
}

void TaskAPIWorker::timerDue(std::uint64_t key, std::int64_t at) {
    if (key == keepaliveKey) {
        if (at != m_keepaliveAt) return;
        m_keepaliveAt = 0;
        sendKeepalive();
        if (!m_subscribers.isEmpty()) {
            m_keepaliveAt = at + m_keepaliveMs;
            m_loop.schedule(m_keepaliveAt, keepaliveKey);
        }
        return;
    }
    if (key == idleKey) {
        if (at != m_idleAt) return;
        m_idleAt = 0;
        releaseMemoryWhenIdle();
        return;
    }
    if (Entry* found = entry(key)) found->connection.timerDue(at);
}

void TaskAPIWorker::received(TaskAPIConnection& connection, const char* bytes, qsizetype size) {
    const quint64 id = connection.id();
    Entry* entry = this->entry(id);
    if (!entry || entry->phase != Phase::reading) return;
    const bool hadHead = entry->framer.hasHead();
    if (entry->ticket.prompt && entry->framer.size() + size > m_limits.promptRequestSize) {
        entry->connection.abort(); // too large to be served beyond the slots
        return;
    }
    // The whole head in the first bytes, as clients send it: read where it is.
    if (entry->framer.size() == 0)
        if (const auto head = TaskAPIQuickHead::parse(bytes, size); head && answerQuickly(*entry, *head)) return;
    entry->framer.append(QByteArray(bytes, size));
    if (entry->framer.size() > HTTPRequest::maximumSize) {
        entry->phase = Phase::answering;
        entry->connection.stopDeadline();
        entry->connection.setDiscardingInput(true);
        respond(id, HTTPResponse::error(HTTPFailure::from(APIError::badRequest(QStringLiteral("Request too large")))));
        return;
    }
    if (entry->framer.isComplete()) {
        handle(*entry);
    } else if (!hadHead && entry->framer.hasHead() && !entry->ticket.prompt) {
        // The body has the rest of the request's time.
        entry->connection.startDeadline(int(std::max<std::int64_t>(0, m_limits.readTimeoutMs - (TaskAPIPoller::now() - entry->startedAt))));
    }
}

bool TaskAPIWorker::answerQuickly(Entry& entry, const TaskAPIQuickHead& head) {
    // Only what the full path would answer with the kept list: the list's own target, a loopback Host (or none),
    // the token. Every other request, refused ones included, goes the full way.
    if (head.target != "/v1/tasks") return false;
    if (head.host && !isQuickLoopbackHost(*head.host, m_portSuffix)) return false;
    const std::optional<QByteArray> token = m_shared.token();
    if (!token || token->isEmpty() || !head.authorization ||
        !isQuickBearer(*head.authorization, std::string_view(token->constData(), size_t(token->size()))))
        return false;
    const SharedAnswer kept = m_shared.keptAnswer(QString()); // the key of a list query without parameters
    if (!kept) return false;
    entry.phase = Phase::answering;
    entry.connection.stopDeadline();
    entry.connection.setDiscardingInput(true); // one request per connection: later bytes are ignored
    respond(entry.connection.id(), kept);
    return true;
}

void TaskAPIWorker::readFinished(TaskAPIConnection& connection) {
    Entry* entry = this->entry(connection.id());
    if (!entry) return;
    switch (entry->phase) {
    case Phase::reading: handle(*entry); break; // the peer ended its side: answer what arrived
    case Phase::streaming: entry->connection.abort(); break;
    case Phase::answering: break; // the answer is on its way
    }
}

void TaskAPIWorker::closed(TaskAPIConnection& connection) {
    const quint64 id = connection.id();
    const auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    std::unique_ptr<Entry> entry = std::move(it->second);
    m_connections.erase(it);
    m_subscribers.remove(id);
    if (entry->counted > 0) m_shared.release(entry->counted);
    if (m_subscribers.isEmpty()) m_keepaliveAt = 0;
    m_admission.closed(entry->ticket);
    m_closed.push_back(std::move(entry)); // its calls may still be on the stack
    if (m_connections.empty()) {
        m_idleAt = TaskAPIPoller::now() + idleReleaseMs;
        m_loop.schedule(m_idleAt, idleKey);
    }
}

void TaskAPIWorker::releaseMemoryWhenIdle() {
    // The allocator arenas keep the pages of finished bursts; give them back while nothing runs.
    if (m_connections.empty() && m_admission.connectionCount() == 0) HeapTrim::releaseFreePages();
}

void TaskAPIWorker::progressed(TaskAPIConnection& connection) {
    Entry* entry = this->entry(connection.id());
    if (!entry || entry->counted == 0) return;
    const qsizetype taken = entry->counted - entry->connection.pendingWriteBytes();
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
    entry.connection.stopDeadline();
    entry.connection.setDiscardingInput(true); // one request per connection: later bytes are ignored
    const quint64 id = entry.connection.id();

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
    Entry* entry = this->entry(connection);
    if (!entry) return;
    entry->phase = Phase::answering;
    if (m_shared.admit(connection, answer)) send(*entry, answer);
    // else it waits for the ceiling; sendAdmitted() brings it back
}

void TaskAPIWorker::sendAdmitted(quint64 connection, const SharedAnswer& answer) {
    Entry* entry = this->entry(connection);
    if (!entry) {
        m_shared.release(answer->size());
        return;
    }
    send(*entry, answer);
}

void TaskAPIWorker::send(Entry& entry, const SharedAnswer& answer) {
    entry.counted = answer->size();
    entry.connection.write(answer);
    entry.connection.finish();
}

void TaskAPIWorker::subscribe(quint64 connection, const QList<TaskChange>& replay) {
    Entry* entry = this->entry(connection);
    if (!entry || !entry->connection.isOpen()) return;
    if (!m_admission.becameStream(entry->ticket)) { // counted apart from requests before its first bytes
        qCWarning(lcTaskAPI, "Refusing an event stream: %d are open", m_limits.maximumStreams);
        entry->connection.abort();
        return;
    }
    entry->phase = Phase::streaming;
    entry->connection.sendWithoutDelay();
    m_subscribers.insert(connection);
    if (!m_keepaliveAt) {
        m_keepaliveAt = TaskAPIPoller::now() + m_keepaliveMs;
        m_loop.schedule(m_keepaliveAt, keepaliveKey);
    }
    QByteArray opening = HTTPResponse::eventStreamHeader + HTTPResponse::reconnectionHint;
    for (const TaskChange& change : replay) opening += HTTPResponse::event(change);
    sendStreamData(*entry, opening);
}

void TaskAPIWorker::broadcast(const TaskChange& change) {
    if (m_subscribers.isEmpty()) return;
    const QByteArray event = HTTPResponse::event(change);
    for (quint64 id : m_subscribers.values())
        if (Entry* entry = this->entry(id)) sendStreamData(*entry, event);
}

void TaskAPIWorker::closeStreams() {
    const QList<quint64> streams = m_subscribers.values();
    for (quint64 id : streams)
        if (Entry* entry = this->entry(id)) entry->connection.abort();
    m_keepaliveAt = 0;
}

void TaskAPIWorker::sendKeepalive() {
    for (quint64 id : m_subscribers.values())
        if (Entry* entry = this->entry(id)) sendStreamData(*entry, HTTPResponse::keepaliveComment);
}

void TaskAPIWorker::sendStreamData(Entry& entry, const QByteArray& bytes) {
    entry.connection.write(bytes);
    if (entry.connection.pendingWriteBytes() > m_limits.maximumStreamBacklog) {
        qCWarning(lcTaskAPI, "Dropping an event stream whose reader fell %lld bytes behind",
                  qlonglong(entry.connection.pendingWriteBytes()));
        entry.connection.abort();
    }
}
