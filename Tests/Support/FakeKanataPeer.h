#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A stand-in for kanata's control port on 127.0.0.1 (port 0), on threads of its own so that blocking clients can
// talk to it from the test's thread. Each connection plays a script of steps, then stays open, recording what it
// reads and passing on what the test pushes, until the client or the test hangs up.
class FakeKanataPeer {
public:
    struct Step {
        enum class Kind { awaitLine, send, pause, hangUp };
        Kind kind;
        QByteArray bytes;
        int milliseconds = 0;
    };
    static Step awaitLine() { return {Step::Kind::awaitLine, {}, 0}; }
    static Step send(QByteArray bytes) { return {Step::Kind::send, std::move(bytes), 0}; }
    static Step pause(int ms) { return {Step::Kind::pause, {}, ms}; }
    static Step hangUp() { return {Step::Kind::hangUp, {}, 0}; }

    FakeKanataPeer();
    ~FakeKanataPeer();
    FakeKanataPeer(const FakeKanataPeer&) = delete;
    FakeKanataPeer& operator=(const FakeKanataPeer&) = delete;

    quint16 port() const { return m_port; }
    // The script of every later connection (until changed).
    void setScript(QList<Step> steps);
    // Answers each line a connection sends after its script with what the responder gives (nothing when empty).
    // Runs on the connection's thread.
    void setResponder(std::function<QByteArray(const QByteArray& line)> responder);
    // Sends bytes on every open connection that has finished its script.
    void push(const QByteArray& bytes);
    // Closes every open connection.
    void hangUpAll();
    // Stops listening (later connections are refused) and closes every connection.
    void stop();

    QList<QByteArray> receivedLines();
    int connectionCount() const { return m_connections; }
    int openConnections();

private:
    struct Connection;
    void acceptLoop();
    void serve(const std::shared_ptr<Connection>& connection, QList<Step> script);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_connections = 0;
    std::mutex m_mutex;
    QList<Step> m_script;
    std::function<QByteArray(const QByteArray&)> m_responder;
    QList<QByteArray> m_lines;
    std::vector<std::shared_ptr<Connection>> m_open;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
