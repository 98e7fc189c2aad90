/*
 * Listens on a loopback port and serves each client on its own thread. acceptLoop() hands a new
 * connection a copy of the current script; serve() plays it, then loops over sending pushed bytes,
 * reading lines and answering them through the responder. The test's calls reach those threads
 * through flags and queues that they poll. Where both locks are needed, m_mutex is taken before a
 * connection's own mutex; keep that order to avoid deadlock.
 */
#include "Support/FakeKanataPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// State shared between one serving thread and the test's calls. The mutex guards the fields below
// it; the descriptor is set before the thread starts and closed by that thread.
struct FakeKanataPeer::Connection {
    int descriptor = -1;
    std::mutex mutex;
    std::deque<QByteArray> outgoing;
    bool hangUp = false;
    bool scripted = false;
};

FakeKanataPeer::FakeKanataPeer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one, which getsockname() reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Without setScript(), a connection waits for one line before it takes part in pushes and
    // answers.
    m_script = {awaitLine()};
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// The accept thread is joined first, so no further serving threads can appear. Those are joined
// without holding m_mutex, since they take it to record lines and could otherwise never finish.
FakeKanataPeer::~FakeKanataPeer() {
    stop();
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads) thread.join();
}

void FakeKanataPeer::setScript(QList<Step> steps) {
    std::lock_guard guard(m_mutex);
    m_script = std::move(steps);
}

void FakeKanataPeer::setResponder(std::function<QByteArray(const QByteArray&)> responder) {
    std::lock_guard guard(m_mutex);
    m_responder = std::move(responder);
}

void FakeKanataPeer::push(const QByteArray& bytes) {
    std::lock_guard guard(m_mutex);
    for (const auto& connection : m_open) {
        std::lock_guard inner(connection->mutex);
        // Only queued here; a connection still playing its script sends it afterwards.
        connection->outgoing.push_back(bytes);
    }
}

void FakeKanataPeer::hangUpAll() {
    std::lock_guard guard(m_mutex);
    for (const auto& connection : m_open) {
        std::lock_guard inner(connection->mutex);
        connection->hangUp = true;
    }
}

void FakeKanataPeer::stop() {
    // The shutdown runs once: the destructor calls stop() again, when the accept thread may
    // already have closed the listener.
    if (!m_stopping.exchange(true)) {
        ::shutdown(m_listener, SHUT_RDWR);
    }
    hangUpAll();
}

QList<QByteArray> FakeKanataPeer::receivedLines() {
    std::lock_guard guard(m_mutex);
    return m_lines;
}

int FakeKanataPeer::openConnections() {
    std::lock_guard guard(m_mutex);
    int count = 0;
    for (const auto& connection : m_open) {
        std::lock_guard inner(connection->mutex);
        // A connection counts from the end of its script until a hang-up is asked for or its
        // thread has closed it.
        if (connection->scripted && !connection->hangUp) ++count;
    }
    return count;
}

void FakeKanataPeer::acceptLoop() {
    while (!m_stopping) {
        pollfd listening{m_listener, POLLIN, 0};
        if (::poll(&listening, 1, 20) <= 0) continue;
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor < 0) continue;
        if (m_stopping) {
            ::close(descriptor);
            break;
        }
        auto connection = std::make_shared<Connection>();
        connection->descriptor = descriptor;
        ++m_connections;
        std::lock_guard guard(m_mutex);
        m_open.push_back(connection);
        // The script is copied under the lock, so a later setScript() leaves this connection's
        // steps alone.
        m_threads.emplace_back([this, connection, script = m_script] { serve(connection, script); });
    }
    ::close(m_listener);
}

void FakeKanataPeer::serve(const std::shared_ptr<Connection>& connection, QList<Step> script) {
    const int fd = connection->descriptor;
    QByteArray pending;
    QList<QByteArray> unanswered; // this connection's lines since the last answers
    bool clientClosed = false;
    auto shouldHangUp = [&] {
        std::lock_guard guard(connection->mutex);
        return connection->hangUp;
    };
    // Reads what is there within `ms`; records complete lines.
    auto readSome = [&](int ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            clientClosed = true;
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // Bytes after the last newline wait for the next read: "a\nb" records "a" and keeps "b".
        while ((end = pending.indexOf('\n')) >= 0) {
            std::lock_guard guard(m_mutex);
            m_lines.append(pending.left(end));
            unanswered.append(pending.left(end));
            pending.remove(0, end + 1);
        }
    };
    bool hungUp = false;
    for (const Step& step : script) {
        if (shouldHangUp()) {
            hungUp = true;
            break;
        }
        if (step.kind == Step::Kind::awaitLine) {
            // Only lines read after this point count, so two lines arriving in one read end a
            // single awaitLine step.
            const qsizetype before = receivedLines().size();
            while (!clientClosed && !shouldHangUp() && receivedLines().size() == before) readSome(20);
        } else if (step.kind == Step::Kind::send) {
            ::send(fd, step.bytes.constData(), size_t(step.bytes.size()), MSG_NOSIGNAL);
        } else if (step.kind == Step::Kind::pause) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
        } else {
            hungUp = true;
            break;
        }
    }
    {
        std::lock_guard guard(connection->mutex);
        connection->scripted = true;
    }
    while (!hungUp && !clientClosed && !shouldHangUp() && !m_stopping) {
        std::deque<QByteArray> out;
        {
            std::lock_guard guard(connection->mutex);
            out.swap(connection->outgoing);
        }
        // MSG_NOSIGNAL keeps a client that has gone from ending the test process with SIGPIPE.
        for (const QByteArray& bytes : out) ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        // Lines read while the script played are dropped unanswered; the responder gets only later
        // ones.
        unanswered.clear();
        readSome(20);
        std::function<QByteArray(const QByteArray&)> responder;
        {
            std::lock_guard guard(m_mutex);
            // Copied so that the responder runs without m_mutex and may itself call
            // receivedLines() or push().
            responder = m_responder;
        }
        for (const QByteArray& line : std::exchange(unanswered, {})) {
            const QByteArray answer = responder ? responder(line) : QByteArray();
            if (!answer.isEmpty()) ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Marks a connection that the client closed too, so that openConnections() stops counting it.
    std::lock_guard guard(connection->mutex);
    connection->hangUp = true;
}
