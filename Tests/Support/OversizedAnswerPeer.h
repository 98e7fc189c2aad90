#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib { class Server; }

// A loopback HTTP peer (127.0.0.1, a free port, its own thread) that answers every request with a body larger
// than its client should keep: an endless chunked one, or one with a Content-Length of `bytes`. It records how
// much it sent and whether the client hung up before the end, so a test sees that the client stopped reading.
// The endless body stalls after `stallAfterBytes` without ending, so a client that never stops does not fill
// the machine's memory while it waits for its time-out.
class OversizedAnswerPeer {
public:
    enum class Shape { endless, declaredLength };
    struct Answer {
        Shape shape = Shape::endless;
        qint64 bytes = 0;            // declaredLength: the Content-Length and the bytes sent
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8"; // with a parameter the peer never compresses
        QByteArray piece = QByteArray(16 * 1024, ' '); // the body is this piece again and again
        qint64 stallAfterBytes = qint64(128) << 20;
    };

    OversizedAnswerPeer(); // an endless body
    explicit OversizedAnswerPeer(Answer answer);
    ~OversizedAnswerPeer();

    QUrl url() const;
    int port() const { return m_port; }
    int requestCount() const { return m_requests; }
    qint64 bytesSent() const { return m_sent; }
    // Waits (running the caller's event loop) until the client closed a connection before its body ended, or
    // until `timeoutMs` passed; true when it did.
    bool waitForHangUp(int timeoutMs = 10000);

private:
    void noteHangUp();

    Answer m_answer;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<qint64> m_sent{0};
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    std::mutex m_mutex;
    std::condition_variable m_hungUpChanged;
    bool m_hungUp = false;
};
