#pragma once

#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIHostNames.h"
#include "TaskIntegration/TaskAPIServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

class TaskAPIConnection;

// The task API's side on its own thread: the listener, the connections with their framing, parsing and token
// check, the event-stream subscribers and the keep-alive timer. Lives on the server's thread only.
class TaskAPIWorker : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const TaskAPIState&)> stateChanged;               // listener reports
        std::function<void(quint64 connection, const HTTPRequest&)> request; // authorised requests
    };

    TaskAPIWorker(double keepaliveInterval, TaskAPILimits limits, Callbacks callbacks);
    ~TaskAPIWorker() override;

    void start(quint16 port, bool allowLocalNetwork);
    void stop();

    // Writes a response and closes the connection.
    void respond(quint64 connection, const QByteArray& response);
    // The same for a list query's answer, which is kept for later requests while the store stays at `revision`.
    void respondAndKeep(quint64 connection, const QByteArray& response, const QString& key, quint64 revision);
    // The UTF-8 token that requests must present; none refuses every guarded request.
    void setToken(const std::optional<QByteArray>& token) { m_token = token; }
    // The store's revision after a change: kept list answers of older revisions are dropped.
    void setRevision(quint64 revision);
    // Registers an event stream: head, reconnection hint and replay, then live events.
    void subscribe(quint64 connection, const QList<TaskChange>& replay);
    void broadcast(const TaskChange& change);

    int subscriberCount() const { return int(m_subscribers.size()); }
    int connectionCount() const { return int(m_connections.size()); }

private:
    enum class Phase { reading, answering, streaming };
    struct Entry {
        TaskAPIConnection* connection = nullptr;
        HTTPRequestFramer framer;
        QTimer* deadline = nullptr; // the head, then the whole request, must have arrived before it fires
        QElapsedTimer age;
        Phase phase = Phase::reading;
        bool prompt = false;        // taken beyond the slots: its request must come at once
        QString cappedAddress;      // the peer, when its connections are counted against the per-address cap
    };
    struct WaitingAnswer {
        quint64 connection;
        QByteArray bytes;
    };

    void accept(qintptr descriptor);
    void received(quint64 id, const QByteArray& bytes);
    void readFinished(quint64 id);
    void closed(quint64 id);
    void handle(Entry& entry);
    bool isAuthorised(const HTTPRequest& request) const;
    bool isFromThisMachine(const HTTPRequest& request);
    void send(Entry& entry, const QByteArray& response);
    void sendWaitingAnswers();
    qsizetype queuedAnswerBytes() const;
    void stalled(quint64 id, bool writeFailed);
    void sendStreamData(Entry& entry, const QByteArray& bytes);
    void sendKeepalive();
    void stopListening();
    int requestConnectionCount() const { return int(m_connections.size() - m_subscribers.size()); }
    int slotConnectionCount() const { return requestConnectionCount() - m_promptCount; }
    // Whether the peer may open one more connection; counts it when so.
    bool admitPeer(Entry& entry);
    void updateAccepting();
    void releaseMemoryWhenIdle();

    std::optional<QByteArray> m_token;
    quint64 m_revision = 0;
    QHash<QString, QByteArray> m_listAnswers; // of m_revision
    TaskAPILimits m_limits;
    Callbacks m_callbacks;
    QList<QTcpServer*> m_listeners;
    bool m_loopbackOnly = true;
    TaskAPIHostNames m_hostNames;
    quint16 m_port = 0;
    QHash<quint64, std::shared_ptr<Entry>> m_connections;
    QSet<quint64> m_subscribers;
    int m_promptCount = 0;                  // request connections beyond the slots
    QHash<QString, int> m_addressCounts;    // open connections per capped peer address
    QQueue<qintptr> m_waiting;              // accepted beyond the limit, not yet read
    QQueue<WaitingAnswer> m_waitingAnswers; // beyond the ceiling of queued bytes
    QSet<QString> m_loggedPeers;            // peers already logged for an answer they did not read or that failed
    QTimer* m_keepaliveTimer; // children, so that they move to the server's thread with the worker
    QTimer* m_idleTimer;
    quint64 m_nextId = 0;
};
