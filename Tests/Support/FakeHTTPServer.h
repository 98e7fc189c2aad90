#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace httplib { class Server; struct Response; }

// A loopback HTTP peer for tests on 127.0.0.1 (free port), on its own thread. Answers either from scripted
// replies per method and path (each path's queue is used in order; its last reply repeats) or from a handler,
// and records every request with its headers.
class FakeHTTPServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;   // without the query
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> query;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        // With a parameter the peer never compresses (compressing large bodies costs more than the tests).
        QByteArray contentType = "application/json; charset=utf-8";
        int delayMs = 0; // a stall before answering (cut short when the server stops)
        QList<QPair<QByteArray, QByteArray>> headers = {}; // more response headers, such as "Location"
        // The body (16 KiB of spaces when empty) again and again in a chunked answer that never ends; after
        // 128 MiB it stalls, so a client that reads on waits for its time-out without filling the machine.
        bool endless = false;
    };
    using Handler = std::function<Reply(const Request&)>;

    FakeHTTPServer();
    ~FakeHTTPServer();

    QUrl url() const;
    // An address on 127.0.0.1 where nobody listens: a server's, once it has stopped.
    static QUrl unservedURL();
    // Scripted replies for one method and path; replaces earlier ones of the same route.
    void script(const QByteArray& method, const QByteArray& path, QList<Reply> replies);
    // Used when no script matches; without either the answer is 404.
    void setHandler(Handler handler);
    QList<Request> requests() const;
    int requestCount() const;
    // Requests to one path, in order.
    QList<Request> requests(const QByteArray& path) const;

private:
    Reply answer(const Request& request);
    void answerEndlessly(const Reply& reply, httplib::Response& res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable QMutex m_mutex;
    Handler m_handler;
    QMap<QByteArray, QList<Reply>> m_scripts; // "METHOD path" -> replies
    QList<Request> m_requests;
};
