#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// One accepted TCP connection of the task API, on the server's thread. Unlike QTcpSocket it keeps
// answering after the peer has ended its side (a request may end with a half-close), it queues shared buffers
// instead of copying them (one list answer serves every reader), and it closes only once the peer has every byte
// of the answer, so an answer is never cut short while the peer still reads.
class TaskAPIConnection : public QObject {
    Q_OBJECT
public:
    TaskAPIConnection(qintptr descriptor, quint64 id, QObject* parent = nullptr);
    ~TaskAPIConnection() override;

    // Closes a socket that was never wrapped.
    static void closeDescriptor(qintptr descriptor);

    quint64 id() const { return m_id; }
    bool isOpen() const { return m_descriptor >= 0; }
    // Bytes queued here and not yet taken by the kernel.
    qsizetype pendingWriteBytes() const { return m_pending; }
    const QString& peerAddress() const { return m_peer; }

    // A connection whose peer takes nothing of what is written for this long is closed (stalled()).
    void setWriteTimeout(int ms) { m_stallTimer.setInterval(ms); }

    // Queues the bytes (shared, not copied) and writes what the peer takes now.
    void write(const QByteArray& bytes);
    // Once everything is written: ends our side, discards what the peer still sends, and closes when the peer has
    // acknowledged every byte or ended its side.
    void finish();
    // Closes at once; unwritten bytes are dropped.
    void abort();

    // Stops reporting received bytes (they are read and dropped).
    void setDiscardingInput(bool discard) { m_discarding = discard; }

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The peer ended its side (`error` false) or reading failed (`error` true).
    void readFinished(bool error);
    // The peer took bytes of the answer.
    void progressed();
    // Nothing was taken for the write time-out, or a write failed; the connection is closed right after.
    void stalled(bool writeFailed);
    // Emitted once, after the descriptor was closed.
    void closed();

private:
    void onReadable();
    void flush();
    void endWriting();
    void checkDelivered();
    void madeProgress();
    qsizetype unacknowledgedBytes() const;

    qintptr m_descriptor;
    quint64 m_id;
    QString m_peer; // read when accepted: a reset connection no longer names its peer
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QList<QByteArray> m_queue; // shared buffers, written in order
    qsizetype m_offset = 0;    // into m_queue.first()
    qsizetype m_pending = 0;
    qsizetype m_unacknowledged = -1;
    bool m_finishing = false;
    bool m_writingEnded = false;
    bool m_readEnded = false;
    bool m_discarding = false;
    QTimer m_stallTimer;     // runs while bytes wait for the peer
    QTimer m_deliveryTimer;  // after our side ended: looks whether the peer has every byte
};
