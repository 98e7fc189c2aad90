#pragma once

#include "Support/FakeHTTPServer.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The dictation engine's control protocol on loopback, for tests: writes "local-api.json" (port and token) into
// a data folder, answers GET /health and POST /control per "command" (or "command action") from scripts, and
// records every command body as parsed JSON. Unscripted commands get a plain success of their kind.
class FakeOndelEngine {
public:
    using Reply = FakeHTTPServer::Reply;

    // `folder` empty: a temporary folder of its own.
    explicit FakeOndelEngine(const QString& folder = {});
    ~FakeOndelEngine();

    QString folder() const { return m_folder; }
    QString discoveryFile() const;
    QByteArray token() const { return m_token; }
    int port() const;
    void writeDiscovery();
    void writeDiscoveryText(const QByteArray& text);
    void removeDiscovery();

    // Replies for "status", "dictation start", "dictation-hud hold", ...: used in order, the last one repeats.
    void script(const QString& command, QList<Reply> replies);
    void answer(const QString& command, const QJsonObject& reply, int delayMs = 0);
    void refuse(const QString& command, const QString& code, const QString& message = {});
    // The health check's answers, in order (the last repeats); 200 until set.
    void scriptHealth(QList<Reply> replies);

    static Reply json(const QJsonObject& body, int delayMs = 0);
    static Reply raw(int status, const QByteArray& body, int delayMs = 0);

    // Every /control body, in arrival order.
    QList<QJsonObject> commands() const;
    // "command" or "command action" of each body, in order.
    QStringList commandNames() const;
    QList<FakeHTTPServer::Request> healthRequests() const { return m_server.requests("/health"); }
    FakeHTTPServer& server() { return m_server; }
    void clear();

private:
    Reply control(const FakeHTTPServer::Request& request);
    static Reply defaultReply(const QString& key);

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_folder;
    QByteArray m_token;
    mutable QMutex m_mutex;
    QMap<QString, QList<Reply>> m_scripts;
    QList<Reply> m_health;
    QList<QJsonObject> m_commands;
    // Last, so it goes first: its threads answer requests with the members above until it has stopped.
    FakeHTTPServer m_server;
};
