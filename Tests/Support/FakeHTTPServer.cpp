/*
 * Runs an httplib server on a background thread and answers requests from what the test has set
 * up. One routine serves five methods: it copies the request, lets answer() record it and pick a
 * reply, waits out the delay, then sends a fixed or an endless body. Test and server threads share
 * the scripts, the handler and the recorded requests under m_mutex, while m_stopping cuts short
 * delays and endless bodies at shutdown.
 */
#include "Support/FakeHTTPServer.h"

#include <httplib.h>

#include <chrono>

FakeHTTPServer::FakeHTTPServer() : m_server(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Request recorded;
        recorded.method = QByteArray::fromStdString(req.method);
        recorded.path = QByteArray::fromStdString(req.path);
        recorded.target = QByteArray::fromStdString(req.target);
        // A repeated name keeps a single value here, since insert() replaces; the target still
        // holds the query as sent.
        for (const auto& [name, value] : req.params)
            recorded.query.insert(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        for (const auto& [name, value] : req.headers)
            recorded.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        recorded.authorization = recorded.header("Authorization");
        recorded.contentType = recorded.header("Content-Type");
        recorded.body = QByteArray::fromStdString(req.body);
        const Reply reply = answer(recorded);
        // Sleeps in 5 ms slices so that a stop is noticed soon; a delay of 12 takes three slices,
        // about 15 ms. The request is already recorded by now.
        for (int waited = 0; waited < reply.delayMs && !m_stopping; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name.toStdString(), value.toStdString());
        if (reply.endless) return answerEndlessly(reply, res);
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    m_server->set_keep_alive_max_count(1); // one request per connection, so stopping never waits for idle ones
    m_server->Get(".*", serve);
    m_server->Post(".*", serve);
    m_server->Put(".*", serve);
    m_server->Patch(".*", serve);
    m_server->Delete(".*", serve);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHTTPServer::~FakeHTTPServer() {
    // Set before stop() and join(), so that delayed and endless replies end instead of holding up
    // the join.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

void FakeHTTPServer::answerEndlessly(const Reply& reply, httplib::Response& res) {
    constexpr size_t stallAfter = size_t(128) << 20;
    const std::string piece = reply.body.isEmpty() ? std::string(16 * 1024, ' ') : reply.body.toStdString();
    // httplib calls the provider after the request handler has returned and its Reply is gone, so
    // the piece is captured by value.
    res.set_chunked_content_provider(reply.contentType.toStdString(), [this, piece](size_t offset, httplib::DataSink& sink) {
        while (!m_stopping) {
            // With the default 16 KiB piece the stall begins after 8192 writes. From there the
            // loop only watches for a stop or a client that has left.
            if (offset >= stallAfter) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!sink.is_writable()) return false;
                continue;
            }
            if (!sink.is_writable() || !sink.write(piece.data(), piece.size())) return false;
            offset += piece.size();
        }
        return false;
    });
}

QUrl FakeHTTPServer::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

QUrl FakeHTTPServer::unservedURL() {
    const FakeHTTPServer gone;
    return gone.url();
}

FakeHTTPServer::Reply FakeHTTPServer::answer(const Request& request) {
    Handler handler;
    {
        // The lock covers the choice but not the handler call, so a handler can itself call
        // requests() or script() without deadlock.
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        auto script = m_scripts.find(request.method + ' ' + request.path);
        // Replies A, B give A, then B for every later request. An empty list counts as no script
        // and falls through to the handler.
        if (script != m_scripts.end() && !script->isEmpty())
            return script->size() > 1 ? script->takeFirst() : script->first();
        handler = m_handler;
    }
    return handler ? handler(request) : Reply{404, {}};
}

void FakeHTTPServer::script(const QByteArray& method, const QByteArray& path, QList<Reply> replies) {
    QMutexLocker lock(&m_mutex);
    m_scripts.insert(method + ' ' + path, std::move(replies));
}

void FakeHTTPServer::setHandler(Handler handler) {
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<FakeHTTPServer::Request> FakeHTTPServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeHTTPServer::requestCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

QList<FakeHTTPServer::Request> FakeHTTPServer::requests(const QByteArray& path) const {
    QMutexLocker lock(&m_mutex);
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.path == path) out.append(r);
    return out;
}
