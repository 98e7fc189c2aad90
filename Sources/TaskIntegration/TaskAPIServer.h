#pragma once

#include "Platform/Result.h"
#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskStore.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TaskAPIAdmission;
class TaskAPIShared;
class TaskAPIWorker;

// What the settings show of the task API.
struct TaskAPIState {
    enum class Kind { running, failed, stopped };
    Kind kind = Kind::stopped;
    quint16 port = 0;  // running
    QString message;   // failed

    static TaskAPIState running(quint16 port) { return {Kind::running, port, {}}; }
    static TaskAPIState failed(const QString& message) { return {Kind::failed, 0, message}; }
    static TaskAPIState stopped() { return {}; }
    bool operator==(const TaskAPIState&) const = default;
};

// Limits that keep one client from tying up the server.
struct TaskAPILimits {
    int readTimeoutMs = 10'000;   // a request must be complete this long after the connection came; an answer whose
                                  // reader takes nothing of it for this long is dropped
    int headTimeoutMs = 2'500;    // its head (request line and headers) this long after the connection came
    int maximumConnections = 256; // slots: connections with a request (read or answered)
    // Beyond the slots a connection is still taken when its whole request, no larger than promptRequestSize, arrives
    // within promptTimeoutMs (/health, an agent's call); slow ones are closed. Slots and these together stay under
    // maximumOpenConnections; beyond, new connections wait in the listen queue.
    int promptTimeoutMs = 500;
    qsizetype promptRequestSize = 16'384;
    int maximumOpenConnections = 1'024;
    // Open connections from one address other than loopback; beyond, new ones are closed at once. Loopback has no
    // such cap: every program of this machine shares it, and the caps above bound it.
    int maximumPerAddress = 32;
    int maximumStreams = 256;     // open event streams, counted apart from requests; beyond, a new stream is closed
    qsizetype maximumStreamBacklog = 1'048'576;   // an event stream whose reader falls this far behind is dropped
    qsizetype maximumQueuedBytes = 64 * 1'048'576; // answer bytes queued for all connections together; beyond, new
                                                   // large answers wait (they are shared, never copied)
};

// The local HTTP task API: one request per connection, a bearer token on every route but "/health",
// and the event stream "/v1/tasks/events". Connections are accepted, read, framed, parsed, checked and answered on
// the server's worker threads ("com.quorlin.tasks.api", then ".2" ...; one per core, at most eight), which all accept
// on the same listening sockets, with the limits on open connections counted for all together; everything that
// touches the store runs on the main thread.
// The token is held in memory: read when the server starts and again through reloadToken().
// The answer of a list query is kept per (query, store revision), as one shared buffer that every connection
// writes without a copy; the workers answer repeats themselves until the store changes. The kept answers are
// dropped inside the change, before the answer of the write that made it, so a client that got its 2xx for a write
// sees the new list on any connection. A write is answered, and its events sent, only once the change is in
// "tasks.json"; one whose write fails is undone, its events never sent, and answered 507 (the disk is full) or 500
// with the reason.
// Created, started and stopped on the main thread.
class TaskAPIServer : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>; // called on the main thread

    static inline const QString loopbackAddress = QStringLiteral("127.0.0.1");
    static inline const QString loopbackAddressV6 = QStringLiteral("::1");
    // List answers kept per revision (distinct queries beyond this are answered, not kept).
    static constexpr int maximumKeptAnswers = 64;

    // Takes over the store's change slot: changes go to the open event streams.
    TaskAPIServer(TaskStore* store, double keepaliveInterval, TokenProvider tokenProvider,
                  TaskAPILimits limits = {}, QObject* parent = nullptr);
    ~TaskAPIServer() override;

    // Called on the main thread with every state the listener reports.
    std::function<void(const TaskAPIState&)> onStateChange;

    // Listens on every interface, or on 127.0.0.1 and ::1 only when local-network access is off; port 0 picks a
    // free port. The outcome arrives through onStateChange (running with the actual port, or failed).
    // A request that carries an Origin (browsers send one) is refused with 403, and so is one whose Host names
    // anything but this machine on this port: its loopback names, and with local-network access also its host
    // names and interface addresses.
    void start(quint16 port, bool allowLocalNetwork);
    // Stops listening at once and closes every event stream; safe when not started.
    void stop();
    // Reads the token again (after it was created, rotated or removed); takes effect for the next request.
    void reloadToken();

    // The last state reported (stopped before the first report).
    const TaskAPIState& state() const { return m_state; }
    // The number of worker threads.
    int workerCount() const { return int(m_workers.size()); }
    // Open event streams and connections (for tests and diagnostics).
    int subscriberCount() const;
    int connectionCount() const;

    // The resource layer: one authorised request against the store.
    static Result<QByteArray, HTTPFailure> route(const HTTPRequest& request, TaskStore& store);

    // The error of a request that no route takes (decided without the store), or none.
    static std::optional<HTTPFailure> refusal(const HTTPRequest& request);
    // Whether the answer to this authorised request may be kept for the store's revision: a list query.
    static bool isListQuery(const HTTPRequest& request);
    // The key of a list query's answer: its parameters.
    static QString listKey(const HTTPRequest& request);

private:
    void handleRequest(quint64 connection, const HTTPRequest& request);
    void respond(quint64 connection, const QByteArray& bytes);
    void publish(const TaskChange& change);
    void publishRevision();
    // Runs `job` on the worker that has the connection.
    template <typename Job> void onWorkerOf(quint64 connection, Job job);

    QPointer<TaskStore> m_store;
    QString m_answerFolder; // the store's: large answers are files there
    TokenProvider m_tokenProvider;
    std::unique_ptr<TaskAPIShared> m_shared;
    std::unique_ptr<TaskAPIAdmission> m_admission;
    TaskAPILimits m_limits;
    bool m_listening = false;
    std::vector<std::unique_ptr<QThread>> m_workerThreads;
    std::vector<TaskAPIWorker*> m_workers;
    TaskAPIState m_state;
};
