/*
 * Runs an HTTP server on its own thread that records what it is sent and answers from one
 * configurable reply. The handler runs on the server's threads while a test sets replies and reads
 * requests, so both sides take the same mutex. A reply stays in force for later requests until
 * another is set.
 */
#include "FakeTaskAPI.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <httplib.h>

#include <chrono>

FakeTaskAPI::FakeTaskAPI() : m_server(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Request recorded;
        recorded.method = QString::fromStdString(req.method);
        recorded.target = QString::fromStdString(req.target);
        recorded.body = QByteArray::fromStdString(req.body);
        for (const auto& [name, value] : req.headers)
            recorded.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        Reply reply;
        {
            // Recording and copying the reply share one lock; the delay comes after it is
            // released, so a test can still read requests or set the next reply during a slow
            // answer.
            std::lock_guard lock(m_mutex);
            m_requests.append(recorded);
            reply = m_reply;
        }
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        if (!reply.body.isEmpty()) res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // Without a port no thread is started, which is why the destructor asks joinable() first.
    if (m_port <= 0) return;
    // The port is bound before the thread starts, so the address is known; the wait below keeps
    // stop() from running before the loop has begun.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeTaskAPI::~FakeTaskAPI() {
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

QString FakeTaskAPI::baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeTaskAPI::setReply(Reply reply) {
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

void FakeTaskAPI::setJsonReply(int status, const QJsonValue& body) {
    setReply(Reply{status, Json::compact(body)});
}

QList<FakeTaskAPI::Request> FakeTaskAPI::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}
