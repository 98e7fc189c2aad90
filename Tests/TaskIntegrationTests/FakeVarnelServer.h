#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QUrl>

#include <functional>
#include <memory>
#include <thread>

namespace httplib { class Server; }

// A stand-in for the Varnel task server on 127.0.0.1 (free port): records every request and answers with
// what the test's handler returns. Runs on its own thread.
class FakeVarnelServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request&)>;

    FakeVarnelServer();
    ~FakeVarnelServer();

    QUrl url() const;
    void setHandler(Handler handler);
    QList<Request> requests() const;
    int requestCount() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
};
