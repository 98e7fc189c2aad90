#pragma once

#include "Platform/Result.h"
#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskStore.h"

#include <QUrl>

#include <memory>

// A task list in a folder, served by the task API: the store and the server in one object, started with one
// call. Used by tests, benchmarks and tools that need a running task API without the application.
class TaskAPIHost {
public:
    struct Options {
        QString folder;                            // holds "tasks.json"
        quint16 port = 0;                          // 0: a free port
        bool allowLocalNetwork = false;            // false: 127.0.0.1 only
        TaskAPIServer::TokenProvider tokenProvider; // called at start and by server().reloadToken()
        double keepaliveInterval = 15.0;
        TaskAPILimits limits;
        TaskClock clock = systemTaskClock();
    };

    explicit TaskAPIHost(Options options);
    ~TaskAPIHost();

    // Starts the server and runs the event loop until it reports running (gives the port) or failed.
    Result<quint16, QString> start(int timeoutMs = 5000);
    void stop();

    quint16 port() const { return m_port; }
    QUrl baseURL() const; // http://127.0.0.1:<port>
    TaskStore& store() { return *m_store; }
    TaskAPIServer& server() { return *m_server; }

private:
    Options m_options;
    std::unique_ptr<TaskStore> m_store;
    std::unique_ptr<TaskAPIServer> m_server;
    quint16 m_port = 0;
};
