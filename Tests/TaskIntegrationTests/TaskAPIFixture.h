#pragma once

#include "TaskIntegration/TaskAPIHost.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>

// The whole answer of /health.
inline const QByteArray healthReply =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\nConnection: close\r\n\r\n{\"status\":\"ok\"}";

// A running task API on a free loopback port over a temporary folder, with a token the test can change.
class TaskAPIFixture : public ::testing::Test {
protected:
    static inline const QByteArray token = "s3cret-token";

    QTemporaryDir dir;
    std::unique_ptr<TaskAPIHost> host;
    quint16 port = 0;

    // The token the server expects, as the module hands over a created, rotated or removed one.
    void setToken(std::optional<QString> value) {
        {
            QMutexLocker lock(&m_tokenMutex);
            m_token = std::move(value);
        }
        host->server().reloadToken();
    }

    virtual TaskAPILimits limits() const { return {}; }
    virtual double keepaliveInterval() const { return 15.0; }

    void SetUp() override { startHost(); }

    void startHost(quint16 requestedPort = 0, bool allowLocalNetwork = false) {
        TaskAPIHost::Options options;
        options.folder = dir.path();
        options.port = requestedPort;
        options.allowLocalNetwork = allowLocalNetwork;
        options.keepaliveInterval = keepaliveInterval();
        options.limits = limits();
        options.tokenProvider = [this]() -> std::optional<QString> {
            QMutexLocker lock(&m_tokenMutex);
            return m_token;
        };
        host.reset();
        host = std::make_unique<TaskAPIHost>(options);
        const auto started = host->start();
        ASSERT_TRUE(started) << started.error().toStdString();
        port = *started;
    }

    // One request on its own connection; the parsed reply (status 0 when there was none).
    TaskTest::HTTPReply call(const QByteArray& method, const QByteArray& target, const QByteArray& body = {},
                             const QList<QByteArray>& headers = {}, const QByteArray& bearer = token) {
        const QByteArray bytes = TaskTest::exchange(port, TaskTest::request(method, target, bearer, body, headers));
        return TaskTest::parseReply(bytes).value_or(TaskTest::HTTPReply());
    }
    static QJsonValue json(const TaskTest::HTTPReply& reply) {
        return QJsonDocument::fromJson("[" + reply.body + "]").array().at(0);
    }
    static QString errorOf(const TaskTest::HTTPReply& reply) { return json(reply).toObject().value("error").toString(); }

    QJsonObject createTask(const QByteArray& body) {
        const auto reply = call("POST", "/v1/tasks", body);
        EXPECT_EQ(reply.status, 201) << reply.body.toStdString();
        return json(reply).toObject();
    }

private:
    QMutex m_tokenMutex;
    std::optional<QString> m_token = QString::fromLatin1(token);
};
