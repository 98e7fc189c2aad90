#pragma once

#include "TaskIntegration/TaskAPIAnswer.h"
#include "TaskIntegration/TaskAPIPoller.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <QList>

struct sockaddr;

// One accepted TCP connection of the task API, on a worker's thread. Unlike QTcpSocket it keeps answering after
// the peer has ended its side (a request may end with a half-close), it queues shared buffers instead of copying
// them (one list answer serves every reader; one in a memory file goes to the kernel without a copy), and it closes
// only once the peer has every byte of the answer, so an answer is never cut short while the peer still reads.
// Its deadlines are timers of the worker's loop under the connection's id.
class TaskAPIConnection : private TaskAPIPoller::Handler {
public:
    // What the connection tells its owner, on the connection's thread.
    class Events {
    public:
        // Bytes as they arrived; valid during the call.
        virtual void received(TaskAPIConnection& connection, const char* bytes, qsizetype size) = 0;
        // The peer ended its side (or reading failed).
        virtual void readFinished(TaskAPIConnection& connection) = 0;
        // The peer took bytes of the answer.
        virtual void progressed(TaskAPIConnection& connection) = 0;
        // Nothing was taken for the write time-out, or a write failed; the connection is closed right after.
        virtual void stalled(TaskAPIConnection& connection, bool writeFailed) = 0;
        // Once, after the descriptor was closed; the owner lets go of the connection after the loop's round.
        virtual void closed(TaskAPIConnection& connection) = 0;

    protected:
        ~Events() = default;
    };

    // `descriptor`: accepted non-blocking; `peer`: its address as peerAddressOf() gave it. Input that is already
    // there is reported in the loop's next round.
    TaskAPIConnection(int descriptor, quint64 id, QString peer, Events& events, TaskAPIPoller& poller);
    ~TaskAPIConnection();
    TaskAPIConnection(const TaskAPIConnection&) = delete;
    TaskAPIConnection& operator=(const TaskAPIConnection&) = delete;

    // Closes a socket that was never wrapped.
    static void closeDescriptor(qintptr descriptor);
    // The text of a peer's address; loopback ones without any work.
    static QString peerAddressOf(const sockaddr* address);
    static bool isLoopback(const sockaddr* address);

    quint64 id() const { return m_id; }
    bool isOpen() const { return m_descriptor >= 0; }
    // Bytes queued here and not yet taken by the kernel.
    qsizetype pendingWriteBytes() const { return m_pending; }
    const QString& peerAddress() const { return m_peer; }

    // A connection whose peer takes nothing of what is written for this long is closed (stalled()).
    void setWriteTimeout(int ms) { m_writeTimeoutMs = ms; }
    // Closes the connection `ms` from now, unless stopDeadline() comes first.
    void startDeadline(int ms);
    void stopDeadline() { m_deadlineAt = 0; }
    // Small writes leave at once (event streams) instead of waiting for the peer's acknowledgement.
    void sendWithoutDelay();

    // Queues the bytes (shared, not copied) and writes what the peer takes now.
    void write(const QByteArray& bytes);
    void write(const SharedAnswer& answer);
    // Once everything is written: ends our side, discards what the peer still sends, and closes when the peer has
    // acknowledged every byte or ended its side.
    void finish();
    // Closes at once; unwritten bytes are dropped.
    void abort();

    // Stops reporting received bytes (they are read and dropped).
    void setDiscardingInput(bool discard) { m_discarding = discard; }

    // The loop's timer under this connection's id came due: `at` tells whether it is the one still wanted.
    void timerDue(std::int64_t at);

private:
    void readable(bool ended) override { onReadable(ended); }
    void writable() override { flush(); }
    void onReadable(bool ended);
    void flush();
    void endWriting();
    void checkDelivered();
    void madeProgress();
    qsizetype unacknowledgedBytes() const;
    void enqueue(QByteArray bytes, SharedAnswer answer);
    // Ends the loop's watch, then closes the socket.
    void closeWatched();
    // Hands the front piece from m_offset to the kernel: the bytes taken, or -1 with errno.
    ssize_t sendFront();
    // Makes sure the loop calls back by the earliest deadline.
    void armDeadlines();
    void startStallTimer() {
        m_stallAt = TaskAPIPoller::now() + m_writeTimeoutMs;
        armDeadlines();
    }

    int m_descriptor;
    quint64 m_id;
    QString m_peer;
    Events& m_events;
    TaskAPIPoller& m_poller;
    struct Piece {
        QByteArray bytes;
        SharedAnswer answer; // when set, its bytes are sent instead
        qsizetype size() const { return answer ? answer->size() : bytes.size(); }
    };
    QList<Piece> m_queue;      // shared buffers, written in order
    qsizetype m_offset = 0;    // into m_queue.first()
    qsizetype m_pending = 0;
    qsizetype m_unacknowledged = -1;
    bool m_finishing = false;
    bool m_writingEnded = false;
    bool m_readEnded = false;
    bool m_discarding = false;
    bool m_watchingOutput = false;
    int m_writeTimeoutMs;
    // Deadlines (loop clock, 0: none): the request's, the peer taking nothing, the next look whether the peer has
    // every byte after our side ended; and the time the loop was asked to call back.
    std::int64_t m_deadlineAt = 0;
    std::int64_t m_stallAt = 0;
    std::int64_t m_deliveryAt = 0;
    std::int64_t m_armedAt = 0;
};
