/*
 * Runs an HTTP server on its own thread, sends every GET, POST, PUT and DELETE through one
 * function, and answers from a table keyed by method and path. Each such request is recorded
 * before its handler is looked up, so unrouted ones appear in the record too. The mutex guards the
 * table and the record, while a shared stop flag cuts scripted pauses short at shutdown.
 */
#include "Support/FakeAIServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <chrono>

FakeAIServer::FakeAIServer() : m_server(std::make_unique<httplib::Server>()) {
    auto any = [this](const httplib::Request& req, httplib::Response& res) { route(req, res); };
    const std::string everything = R"(/.*)";
    m_server->Get(everything, any);
    m_server->Post(everything, any);
    m_server->Put(everything, any);
    m_server->Delete(everything, any);
    // One request per connection, so a client has to connect again for the next one.
    m_server->set_keep_alive_max_count(1);
    m_server->set_tcp_nodelay(true);
    // Binding comes before the thread starts, so the port is known here; the constructor then
    // waits until the server runs, and a test can connect at once.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAIServer::~FakeAIServer() {
    // The flag is set before the stop so that an answer in the middle of a long pause ends soon
    // and the join does not wait for the whole script.
    m_stopping->store(true);
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

QString FakeAIServer::baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeAIServer::on(const QByteArray& method, const QByteArray& path, Script script) {
    // A fixed script becomes a handler that ignores the request, so the table holds one kind of
    // value.
    on(method, path, Handler([script](const Recorded&) { return script; }));
}

void FakeAIServer::on(const QByteArray& method, const QByteArray& path, Handler handler) {
    std::lock_guard lock(m_mutex);
    // A second registration for the same method and path replaces the first, which lets a test
    // change an answer midway.
    m_routes.insert(method + ' ' + path, std::move(handler));
}

QList<FakeAIServer::Recorded> FakeAIServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<FakeAIServer::Recorded> FakeAIServer::requests(const QByteArray& path) const {
    QList<Recorded> out;
    // Loops over the copy the other overload makes under the lock; taking the mutex here as well
    // would deadlock.
    for (const Recorded& r : requests())
        if (r.path == path) out.append(r);
    return out;
}

void FakeAIServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::string FakeAIServer::sse(const QByteArray& jsonPayload) { return "data: " + jsonPayload.toStdString() + "\n\n"; }

// For "Hi" the event is data: {"choices":[{"delta":{"content":"Hi"}}]} followed by a blank line,
// which ends a server-sent event.
std::string FakeAIServer::deltaEvent(const QString& content) {
    const QJsonObject delta{{QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("delta"), delta}};
    const QJsonObject chunk{{QStringLiteral("choices"), QJsonArray{choice}}};
    return sse(QJsonDocument(chunk).toJson(QJsonDocument::Compact));
}

void FakeAIServer::route(const httplib::Request& req, httplib::Response& res) {
    Recorded r;
    r.method = QByteArray::fromStdString(req.method);
    r.path = QByteArray::fromStdString(req.path);
    const auto q = req.target.find('?');
    if (q != std::string::npos) r.query = QByteArray::fromStdString(req.target.substr(q + 1));
    r.body = QByteArray::fromStdString(req.body);
    // Names are lowered to match the lookups in Recorded; of a repeated header only the last value
    // stays.
    for (const auto& [name, value] : req.headers)
        r.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(r);
        // The handler is copied out and run after the lock is released, so it may itself register
        // routes or read the recorded requests. A missing route yields an empty function, answered
        // with 404.
        handler = m_routes.value(r.method + ' ' + r.path);
    }
    if (!handler) {
        res.status = 404;
        res.set_content("no route", "text/plain");
        return;
    }
    const Script script = handler(r);
    res.status = script.status;
    for (auto it = script.headers.begin(); it != script.headers.end(); ++it)
        res.set_header(it.key().toStdString(), it.value().toStdString());
    // The content provider runs after this function has returned, so it captures the flag's shared
    // pointer and the script by value.
    auto stopping = m_stopping;
    // Sleeps in steps of 5 ms to notice the stop flag soon.
    auto pause = [stopping](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stopping->load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Without pauses, stall or cut-off the pieces are joined and sent as one body of known length.
    if (script.pauseMs == 0 && !script.cutOff && script.stallMs == 0) {
        std::string all;
        for (const auto& p : script.pieces) all += p;
        res.set_content(all, script.contentType);
        return;
    }
    // Pauses fall only between pieces: three pieces with pauseMs 50 take about 100 ms, then any
    // stall follows. Returning false aborts the connection, while done() sends the final chunk
    // that marks a complete body.
    res.set_chunked_content_provider(script.contentType, [script, pause, stopping](size_t, httplib::DataSink& sink) {
        for (size_t i = 0; i < script.pieces.size(); ++i) {
            if (i > 0 && script.pauseMs > 0) pause(script.pauseMs);
            if (stopping->load() || !sink.is_writable()) return false;
            sink.write(script.pieces[i].data(), script.pieces[i].size());
        }
        if (script.stallMs > 0) pause(script.stallMs);
        if (script.cutOff) return false; // the connection drops without the final chunk
        sink.done();
        return true;
    });
}
