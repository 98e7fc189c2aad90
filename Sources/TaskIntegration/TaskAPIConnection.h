#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// One accepted TCP connection of the task API, on the server's thread. Unlike QTcpSocket it keeps
// answering after the peer has ended its side (a request may end with a half-close), and it tells how
// much it still has to write, so that a stream whose reader stalls can be dropped.
class TaskAPIConnection : public QObject {
    Q_OBJECT
public:
    TaskAPIConnection(qintptr descriptor, quint64 id, QObject* parent = nullptr);
    ~TaskAPIConnection() override;

    // Closes a socket that was never wrapped.
    static void closeDescriptor(qintptr descriptor);

    quint64 id() const { return m_id; }
    bool isOpen() const { return m_descriptor >= 0; }
    qsizetype pendingWriteBytes() const { return m_writeBuffer.size() - m_written; }

    // Queues bytes and writes what the peer takes now.
    void write(const QByteArray& bytes);
    // Once everything is written: ends our side, discards what the peer still sends for a moment, closes.
    void finish();
    // Closes at once; unwritten bytes are dropped.
    void abort();

    // Stops reporting received bytes (they are read and dropped).
    void setDiscardingInput(bool discard) { m_discarding = discard; }

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The peer ended its side (`error` false) or reading failed (`error` true).
    void readFinished(bool error);
    // Emitted once, after the descriptor was closed.
    void closed();

private:
    void onReadable();
    void onWritable();
    void flush();
    void lingerThenClose();

    qintptr m_descriptor;
    quint64 m_id;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_writeBuffer;
    qsizetype m_written = 0;
    bool m_finishing = false;
    bool m_readEnded = false;
    bool m_discarding = false;
    QTimer m_lingerTimer;
};
