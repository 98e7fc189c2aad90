#pragma once

#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIAdmission.h"
#include "TaskIntegration/TaskAPIAnswer.h"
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

#include "TaskIntegration/TaskAPIConnection.h"

class TaskAPIShared;

// One of the task API's worker threads: the listening sockets (shared with the other workers), the connections it
// accepted, with their framing, deadlines, parsing and token check, their answers, and its
// event-stream subscribers with their keep-alive timer. Lives on its thread only.
class TaskAPIWorker : public QObject, private TaskAPIConnection::Events {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(quint64 connection, const HTTPRequest&)> request; // authorised requests for the routes
        std::function<void(const QString& reason)> listenerFailed;
    };

    // The worker a connection id belongs to.
    static int workerOf(quint64 id) { return int(id & 0xff); }
    static constexpr int maximumWorkers = 8;

    TaskAPIWorker(int index, double keepaliveInterval, TaskAPILimits limits, TaskAPIShared& shared,
                  TaskAPIAdmission& admission, Callbacks callbacks);
    ~TaskAPIWorker() override;

    // Accepts on these listening descriptors (takes them over); `port` and `loopbackOnly` are for the Host check.
    void listen(const QList<qintptr>& descriptors, quint16 port, bool loopbackOnly);
    void stopListening();
    // Takes the connections that waited for room, and accepts again.
    void resumeAccepting();
    // Writes an answer and closes the connection (once the ceiling of queued bytes lets it).
    void respond(quint64 connection, const SharedAnswer& answer);
    // An answer that waited for the ceiling and is now counted.
    void sendAdmitted(quint64 connection, const SharedAnswer& answer);
    // Registers an event stream: head, reconnection hint and replay, then live events.
    void subscribe(quint64 connection, const QList<TaskChange>& replay);
    void broadcast(const TaskChange& change);
    // Closes every event stream.
    void closeStreams();

private:
    enum class Phase { reading, answering, streaming };
    struct Entry {
        TaskAPIConnection* connection = nullptr;
        HTTPRequestFramer framer;
        QElapsedTimer age;          // the head, then the whole request, must arrive within their deadlines from here
        Phase phase = Phase::reading;
        TaskAPIAdmission::Ticket ticket;
        qsizetype counted = 0;      // answer bytes counted against the ceiling and not yet taken by the kernel
    };

    void accept(qintptr descriptor);
    // false: no room, the descriptor must wait
    bool take(qintptr descriptor);
    void setAccepting(bool accepting);
    void releaseMemoryWhenIdle();

    void received(TaskAPIConnection& connection, const QByteArray& bytes) override;
    void readFinished(TaskAPIConnection& connection) override;
    void closed(TaskAPIConnection& connection) override;
    void progressed(TaskAPIConnection& connection) override;
    void stalled(TaskAPIConnection& connection, bool writeFailed) override;
    void handle(Entry& entry);
    void respond(quint64 id, const QByteArray& response) { respond(id, TaskAPIAnswer::make(response)); }
    bool isAuthorised(const HTTPRequest& request) const;
    bool isFromThisMachine(const HTTPRequest& request);
    void send(Entry& entry, const SharedAnswer& answer);
    void sendStreamData(Entry& entry, const QByteArray& bytes);
    void sendKeepalive();

    const int m_index;
    TaskAPILimits m_limits;
    TaskAPIShared& m_shared;
    TaskAPIAdmission& m_admission;
    Callbacks m_callbacks;
    QList<QTcpServer*> m_listeners;
    QQueue<qintptr> m_waiting; // accepted while every open connection was taken, not yet read
    quint64 m_sequence = 0;
    bool m_loopbackOnly = true;
    TaskAPIHostNames m_hostNames;
    quint16 m_port = 0;
    QHash<quint64, std::shared_ptr<Entry>> m_connections;
    QSet<quint64> m_subscribers;
    TaskAPIPoller* m_poller;  // children, so that they move to the worker's thread with this object
    QTimer* m_keepaliveTimer;
    QTimer* m_idleTimer;
};
