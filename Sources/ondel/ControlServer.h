#pragma once

#include "ondel/EngineReplies.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
class ThreadPool;
}

namespace ondel {

class ConnectionGate;

// The engine's control server on 127.0.0.1: "GET /health" and "POST /control" with a JSON command. Every
// request needs "Authorization: Bearer <token>" (else 401); bodies over 64 KB get 413, bodies that are no JSON
// object 400. A connection waits in a gate until its request head has come (closed when it takes longer than the
// head deadline, a few per peer); only then a serving thread takes it. Each command is handed to the main thread
// and its thread waits for the answer.
class ControlServer {
public:
    using Dispatch = std::function<void(const QJsonObject& command, Reply reply)>;

    static constexpr size_t largestBody = 64 * 1024;

    // `dispatch` runs on `context`'s thread.
    ControlServer(QByteArray token, QObject* context, Dispatch dispatch);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Binds a free port and starts serving; the port, or none when nothing could be bound.
    std::optional<int> listen();
    // Answers waiting requests with 503 and ends the server's threads.
    void stop();

    // A fresh token: 32 random bytes from the system's generator, as hex.
    static QByteArray newToken();
    // Whether the header is "Bearer <token>", compared in constant time.
    static bool authorized(const QByteArray& header, const QByteArray& token);
    const QByteArray& token() const { return m_token; }

private:
    void install();
    void serve(int socket, std::string received);

    QByteArray m_token;
    QPointer<QObject> m_context;
    Dispatch m_dispatch;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<ConnectionGate> m_gate; // from listen() on
    std::atomic<bool> m_closing{false};
    bool m_stopped = false;
};

} // namespace ondel
