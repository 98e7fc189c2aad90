/*
 * Runs an HTTP server on a loopback port in a thread of its own, records each GET or PATCH it
 * receives and answers with what the current handler returns. The test's thread and the server's
 * threads share the handler and the list of requests, so both are touched only under the mutex.
 */
#include "FakeVarnelServer.h"

#include <httplib.h>

#include <chrono>

FakeVarnelServer::FakeVarnelServer() : m_server(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Request recorded{QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.target),
                         QByteArray::fromStdString(req.get_header_value("Authorization")),
                         QByteArray::fromStdString(req.get_header_value("Content-Type")), QByteArray::fromStdString(req.body)};
        // Copied under the lock but called after it is released, so a slow handler holds nobody up
        // and may itself call requests().
        Handler handler;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(recorded);
            handler = m_handler;
        }
        const Reply reply = handler ? handler(recorded) : Reply{404, {}};
        res.status = reply.status;
        res.set_content(reply.body.toStdString(), "application/json");
    };
    m_server->set_keep_alive_max_count(1); // one request per connection, so stopping never waits for idle ones
    m_server->Get(".*", serve);
    m_server->Patch(".*", serve);
    // Binding here, before the thread starts, makes the port known to url() as soon as the
    // constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeVarnelServer::~FakeVarnelServer() {
    // listen_after_bind() returns only once the server is stopped, so a join() before this would
    // wait forever.
    m_server->stop();
    m_thread.join();
}

QUrl FakeVarnelServer::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

void FakeVarnelServer::setHandler(Handler handler) {
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<FakeVarnelServer::Request> FakeVarnelServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeVarnelServer::requestCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}
