#pragma once

#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIAdmission.h"
#include "TaskIntegration/TaskAPIAnswer.h"
#include "TaskIntegration/TaskAPIConnection.h"
#include "TaskIntegration/TaskAPIHostNames.h"
#include "TaskIntegration/TaskAPIPoller.h"
#include "TaskIntegration/TaskAPIServer.h"

#include <QElapsedTimer>
#include <QQueue>
#include <QSet>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TaskAPIShared;
struct TaskAPIQuickHead;

// One of the task API's worker threads: the listening sockets (shared with the other workers), the connections it
// accepted, with their framing, deadlines, parsing and token check, their answers, and its event-stream
// subscribers with their keep-alive. Runs its own loop (run()) on its thread; other threads reach it through
// post(), which runs a job there.
class TaskAPIWorker final : private TaskAPIConnection::Events {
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
    ~TaskAPIWorker();

    // The loop, until quit(); on the worker's thread.
    void run() { m_loop.run(); }
    void quit() { m_loop.quit(); }
    // Runs `job` on the worker's thread. Any thread.
    void post(std::function<void()> job) { m_loop.post(std::move(job)); }

    // The calls below are on the worker's thread.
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
        explicit Entry(int descriptor, quint64 id, QString peer, TaskAPIConnection::Events& events, TaskAPIPoller& loop)
            : connection(descriptor, id, std::move(peer), events, loop) {}
        TaskAPIConnection connection;
        HTTPRequestFramer framer;
        std::int64_t startedAt = 0; // the head, then the whole request, must arrive within their deadlines from here
        Phase phase = Phase::reading;
        TaskAPIAdmission::Ticket ticket;
        qsizetype counted = 0;      // answer bytes counted against the ceiling and not yet taken by the kernel
    };
    class Listener;
    struct Waiting {
        int descriptor;
        QString peer;
        bool loopback;
    };

    // Takes what waits on a listening socket.
    void acceptFrom(int listener);
    // false: no room, the socket must wait
    bool take(int descriptor, const QString& peer, bool loopback);
    void setAccepting(bool accepting);
    void timerDue(std::uint64_t key, std::int64_t at);
    void releaseMemoryWhenIdle();
    Entry* entry(quint64 id);

    void received(TaskAPIConnection& connection, const char* bytes, qsizetype size) override;
    void readFinished(TaskAPIConnection& connection) override;
    void closed(TaskAPIConnection& connection) override;
    void progressed(TaskAPIConnection& connection) override;
    void stalled(TaskAPIConnection& connection, bool writeFailed) override;
    // Answers a plain list request from the kept answer; false leaves it to handle().
    bool answerQuickly(Entry& entry, const TaskAPIQuickHead& head);
    void handle(Entry& entry);
    void respond(quint64 id, const QByteArray& response) { respond(id, TaskAPIAnswer::make(response)); }
    bool isAuthorised(const HTTPRequest& request) const;
    bool isFromThisMachine(const HTTPRequest& request);
    void send(Entry& entry, const SharedAnswer& answer);
    void sendStreamData(Entry& entry, const QByteArray& bytes);
    void sendKeepalive();

    const int m_index;
    const int m_keepaliveMs;
    TaskAPILimits m_limits;
    TaskAPIShared& m_shared;
    TaskAPIAdmission& m_admission;
    Callbacks m_callbacks;
    TaskAPIPoller m_loop;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    bool m_accepting = true;
    QQueue<Waiting> m_waiting; // accepted while every open connection was taken, not yet read
    quint64 m_sequence = 0;
    bool m_loopbackOnly = true;
    TaskAPIHostNames m_hostNames;
    quint16 m_port = 0;
    std::string m_portSuffix; // ":" and the port, as a Host value ends
    std::unordered_map<quint64, std::unique_ptr<Entry>> m_connections;
    std::vector<std::unique_ptr<Entry>> m_closed; // let go of at the end of the loop's round
    QSet<quint64> m_subscribers;
    std::int64_t m_keepaliveAt = 0;
    std::int64_t m_idleAt = 0;
};
