/*
 * Owns a store and the server built on it, and turns the server's callback-driven start into a
 * blocking call: start() installs a state callback, runs a local event loop until a state other
 * than stopped arrives or the time-out ends it, then removes the callback.
 */
#include "TaskIntegration/TaskAPIHost.h"

#include <QEventLoop>
#include <QTimer>

TaskAPIHost::TaskAPIHost(Options options) : m_options(std::move(options)) {
    m_store = std::make_unique<TaskStore>(m_options.folder, m_options.clock);
    m_server = std::make_unique<TaskAPIServer>(m_store.get(), m_options.keepaliveInterval, m_options.tokenProvider, m_options.limits);
}

TaskAPIHost::~TaskAPIHost() {
    m_server->onStateChange = nullptr;
    m_server->stop();
}

Result<quint16, QString> TaskAPIHost::start(int timeoutMs) {
    std::optional<TaskAPIState> outcome;
    QEventLoop loop;
    m_server->onStateChange = [&](const TaskAPIState& state) {
        if (state.kind == TaskAPIState::Kind::stopped) return;
        outcome = state;
        loop.quit();
    };
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_server->start(m_options.port, m_options.allowLocalNetwork);
    // The callback may already have run inside the server's start(). A quit() on a loop that is
    // not running yet has no effect, so exec() would then last until the time-out.
    if (!outcome) loop.exec();
    m_server->onStateChange = nullptr;
    if (!outcome) return failure(QStringLiteral("The task API did not start in time."));
    if (outcome->kind == TaskAPIState::Kind::failed) return failure(outcome->message);
    m_port = outcome->port;
    return m_port;
}

void TaskAPIHost::stop() {
    m_server->stop();
    m_port = 0;
}

QUrl TaskAPIHost::baseURL() const {
    return QUrl(QStringLiteral("http://%1:%2").arg(TaskAPIServer::loopbackAddress).arg(m_port));
}
