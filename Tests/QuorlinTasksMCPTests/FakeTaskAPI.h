#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>
#include <thread>

namespace httplib { class Server; }

// A stand-in for the task API on 127.0.0.1 (a free port): records every request and answers
// each with the reply it was told to give.
class FakeTaskAPI {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
    };
    struct Request {
        QString method;
        QString target; // path and query as sent
        QMap<QString, QString> headers; // names lower-cased
        QByteArray body;
    };

    FakeTaskAPI();
    ~FakeTaskAPI();

    int port() const { return m_port; }
    QString baseURL() const;

    void setReply(Reply reply);
    void setJsonReply(int status, const QJsonValue& body);
    QList<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    Reply m_reply;
    QList<Request> m_requests;
};
