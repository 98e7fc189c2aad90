#pragma once

#include "TaskIntegration/TaskAPIAnswer.h"
#include "TaskIntegration/TaskAPIPoller.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QObject>

// One accepted TCP connection of the task API, on a worker's thread. Unlike QTcpSocket it keeps answering after
// the peer has ended its side (a request may end with a half-close), it queues shared buffers instead of copying
// them (one list answer serves every reader; one in a memory file goes to the kernel without a copy), and it closes
// only once the peer has every byte of the answer, so an answer is never cut short while the peer still reads.
class TaskAPIConnection : public QObject, private TaskAPIPoller::Handler {
public:
    // What the connection tells its owner, on the connection's thread.
    class Events {
    public:
        virtual void received(TaskAPIConnection& connection, const QByteArray& bytes) = 0;
        // The peer ended its side (or reading failed).
        virtual void readFinished(TaskAPIConnection& connection) = 0;
        // The peer took bytes of the answer.
        virtual void progressed(TaskAPIConnection& connection) = 0;
        // Nothing was taken for the write time-out, or a write failed; the connection is closed right after.
        virtual void stalled(TaskAPIConnection& connection, bool writeFailed) = 0;
        // Once, after the descriptor was closed; the owner deletes the connection later (deleteLater).
        virtual void closed(TaskAPIConnection& connection) = 0;

    protected:
        ~Events() = default;
    };

    // `peer`: the peer's address as peerAddressOf() gave it; `poller` watches the socket.
    TaskAPIConnection(qintptr descriptor, quint64 id, QString peer, Events& events, TaskAPIPoller& poller,
                      QObject* parent = nullptr);
    ~TaskAPIConnection() override;

    // Closes a socket that was never wrapped.
    static void closeDescriptor(qintptr descriptor);
    // The address of an accepted socket's peer (read at once: a reset connection no longer names its peer).
    static QString peerAddressOf(qintptr descriptor);

    quint64 id() const { return m_id; }
    bool isOpen() const { return m_descriptor >= 0; }
    // Bytes queued here and not yet taken by the kernel.
    qsizetype pendingWriteBytes() const { return m_pending; }
    const QString& peerAddress() const { return m_peer; }

    // Reads what has arrived (a request often comes with the connection).
    void readNow() { onReadable(); }
    // A connection whose peer takes nothing of what is written for this long is closed (stalled()).
    void setWriteTimeout(int ms) { m_writeTimeoutMs = ms; }
    // Closes the connection `ms` from now, unless stopDeadline() comes first.
    void startDeadline(int ms) { m_deadline.start(ms, this); }
    void stopDeadline() { m_deadline.stop(); }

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

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void readable() override { onReadable(); }
    void writable() override { flush(); }
    void onReadable();
    void flush();
    void endWriting();
    void checkDelivered();
    void madeProgress();
    qsizetype unacknowledgedBytes() const;
    void enqueue(QByteArray bytes, SharedAnswer answer);
    // Hands the front piece from m_offset to the kernel: the bytes taken, or -1 with errno.
    ssize_t sendFront();

    qintptr m_descriptor;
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
    int m_writeTimeoutMs;
    QBasicTimer m_stallTimer;    // runs while bytes wait for the peer
    QBasicTimer m_deliveryTimer; // after our side ended: looks whether the peer has every byte
    QBasicTimer m_deadline;
};
