#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A scripted HTTP peer for the AI clients and sign-ins, on 127.0.0.1 at a port the system chooses.
// Each route answers from a script (status, type, body written in pieces with pauses, optionally cut off) or
// from a handler; every request is recorded.
class FakeAIServer {
public:
    struct Script {
        int status = 200;
        std::string contentType = "application/json";
        std::vector<std::string> pieces; // written one after another, each flushed
        int pauseMs = 0;                  // between pieces
        bool cutOff = false;              // drop the connection after the last piece
        int stallMs = 0;                  // silence after the last piece before ending or cutting
        QMap<QByteArray, QByteArray> headers;

        // An empty answer with only this status.
        static Script statusOnly(int status) {
            Script s;
            s.status = status;
            return s;
        }
    };
    struct Recorded {
        QByteArray method;
        QByteArray path;   // without the query
        QByteArray query;  // raw
        QByteArray body;
        QMap<QByteArray, QByteArray> headers; // names lower case
        bool hasHeader(const char* name) const { return headers.contains(QByteArray(name).toLower()); }
        QByteArray header(const char* name) const { return headers.value(QByteArray(name).toLower()); }
    };
    using Handler = std::function<Script(const Recorded&)>;

    FakeAIServer();
    ~FakeAIServer();

    int port() const { return m_port; }
    QString baseURL() const; // "http://127.0.0.1:<port>"

    void on(const QByteArray& method, const QByteArray& path, Script script);
    void on(const QByteArray& method, const QByteArray& path, Handler handler);

    QList<Recorded> requests() const;
    QList<Recorded> requests(const QByteArray& path) const;
    void clearRequests();

    // Server-sent event lines for chat-completions deltas: "data: {...}\n\n" each, then "data: [DONE]\n\n".
    static std::string deltaEvent(const QString& content);
    static std::string sse(const QByteArray& jsonPayload);

private:
    void route(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QMap<QByteArray, Handler> m_routes; // "METHOD path"
    QList<Recorded> m_requests;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
};
