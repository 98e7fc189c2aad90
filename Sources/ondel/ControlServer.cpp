#include "ondel/ControlServer.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QRandomGenerator>

#include <chrono>
#include <future>

namespace ondel {

namespace {

constexpr int serverThreads = 8;
// Longer than any command takes (a stop waits at most 60 s for its transcript).
constexpr auto longestAnswer = std::chrono::seconds(120);

void answer(httplib::Response& response, int status, const QJsonObject& body) {
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject failure(const char* code, const char* message) {
    return EngineReplies::error({QString::fromLatin1(code), QString::fromLatin1(message)});
}

} // namespace

ControlServer::ControlServer(QByteArray token, QObject* context, Dispatch dispatch)
    : m_token(std::move(token)), m_context(context), m_dispatch(std::move(dispatch)), m_server(std::make_unique<httplib::Server>()) {
    install();
}

ControlServer::~ControlServer() { stop(); }

QByteArray ControlServer::newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

bool ControlServer::authorized(const QByteArray& header, const QByteArray& token) {
    const QByteArray expected = "Bearer " + token;
    if (header.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) difference |= uchar(header[i]) ^ uchar(expected[i]);
    return difference == 0;
}

void ControlServer::install() {
    httplib::Server& server = *m_server;
    server.new_task_queue = [] { return new httplib::ThreadPool(serverThreads); };
    server.set_payload_max_length(largestBody);
    // One request per connection: no thread sits in an idle keep-alive wait, so a SIGTERM ends the engine at once.
    server.set_keep_alive_max_count(1);
    // The token is checked before anything else, so an unknown caller learns nothing, not even the paths.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (authorized(QByteArray::fromStdString(request.get_header_value("Authorization")), m_token))
            return httplib::Server::HandlerResponse::Unhandled;
        answer(response, 401, failure("unauthorized", "The request carries no valid token."));
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
        answer(response, 200, EngineReplies::ok());
    });
    server.Post("/control", [this](const httplib::Request& request, httplib::Response& response) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            answer(response, 400, failure("bad-request", "The command is not a JSON object."));
            return;
        }
        auto promise = std::make_shared<std::promise<QJsonObject>>();
        std::future<QJsonObject> future = promise->get_future();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        const Reply reply = [promise, answered](QJsonObject object) {
            if (!answered->exchange(true)) promise->set_value(std::move(object));
        };
        const QJsonObject command = document.object();
        if (!m_context || !QMetaObject::invokeMethod(m_context, [this, command, reply] { m_dispatch(command, reply); },
                                                     Qt::QueuedConnection)) {
            answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + longestAnswer;
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (m_closing) {
                answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                answer(response, 504, failure("timeout", "The voice engine did not answer in time."));
                return;
            }
        }
        try {
            answer(response, 200, future.get());
        } catch (const std::future_error&) {
            answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
        }
    });
}

std::optional<int> ControlServer::listen() {
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return std::nullopt;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return port;
}

void ControlServer::stop() {
    m_closing = true;
    if (!m_thread.joinable()) return;
    // A stop before the serving thread has begun would leave it waiting for connections.
    for (int i = 0; i < 200 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

} // namespace ondel
