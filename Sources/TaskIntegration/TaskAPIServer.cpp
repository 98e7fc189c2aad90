#include "TaskIntegration/TaskAPIServer.h"

#include "TaskIntegration/TaskAPIWorker.h"


#include <algorithm>

TaskAPIServer::TaskAPIServer(TaskStore* store, double keepaliveInterval, TokenProvider tokenProvider,
                             TaskAPILimits limits, QObject* parent)
    : QObject(parent), m_store(store), m_tokenProvider(std::move(tokenProvider)) {
    m_thread.setObjectName(QStringLiteral("com.quorlin.tasks.api"));
    // The worker reports to this object through queued calls; the thread is joined before this object goes,
    // so no report can arrive after it.
    TaskAPIWorker::Callbacks callbacks;
    callbacks.stateChanged = [this](const TaskAPIState& state) {
        QMetaObject::invokeMethod(this, [this, state] {
            m_state = state;
            if (onStateChange) onStateChange(state);
        }, Qt::QueuedConnection);
    };
    callbacks.request = [this](quint64 connection, const HTTPRequest& request) {
        QMetaObject::invokeMethod(this, [this, connection, request] { handleRequest(connection, request); }, Qt::QueuedConnection);
    };
    m_worker = new TaskAPIWorker(keepaliveInterval, limits, std::move(callbacks));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();

    if (m_store) {
        // An event tells of a change only once it is in the file, like the answer of the write that made it.
        store->onChange = [server = QPointer<TaskAPIServer>(this), store](const TaskChange& change) {
            store->whenSaved([server, change] {
                if (server) server->publish(change);
            });
        };
        // Emitted inside the change, so the new revision is queued before the answer of the write.
        connect(store, &TaskStore::tasksChanged, this, &TaskAPIServer::publishRevision);
        publishRevision();
    }
}

void TaskAPIServer::publishRevision() {
    if (!m_store) return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, revision = m_store->currentRevision()] { worker->setRevision(revision); },
                              Qt::QueuedConnection);
}

void TaskAPIServer::reloadToken() {
    std::optional<QByteArray> token;
    if (m_tokenProvider)
        if (const std::optional<QString> text = m_tokenProvider(); text && !text->isEmpty()) token = text->toUtf8();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, token] { worker->setToken(token); }, Qt::QueuedConnection);
}

TaskAPIServer::~TaskAPIServer() {
    m_thread.quit();
    m_thread.wait();
}

void TaskAPIServer::start(quint16 port, bool allowLocalNetwork) {
    stop();
    reloadToken();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, port, allowLocalNetwork] { worker->start(port, allowLocalNetwork); },
                              Qt::QueuedConnection);
}

void TaskAPIServer::stop() {
    // Synchronous, so that the port is free again when this returns.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
}

int TaskAPIServer::subscriberCount() const {
    int count = 0;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { return worker->subscriberCount(); },
                              Qt::BlockingQueuedConnection, &count);
    return count;
}

int TaskAPIServer::connectionCount() const {
    int count = 0;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { return worker->connectionCount(); },
                              Qt::BlockingQueuedConnection, &count);
    return count;
}

void TaskAPIServer::publish(const TaskChange& change) {
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, change] { worker->broadcast(change); }, Qt::QueuedConnection);
}

void TaskAPIServer::handleRequest(quint64 connection, const HTTPRequest& request) {
    auto respond = [this, connection](const QByteArray& bytes) {
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, connection, bytes] { worker->respond(connection, bytes); },
                                  Qt::QueuedConnection);
    };
    if (!m_store) {
        respond({}); // no list to serve: the connection is closed without an answer
        return;
    }
    if (request.path == QLatin1String("/v1/tasks/events")) {
        if (request.method != QLatin1String("GET")) {
            respond(HTTPResponse::error(HTTPFailure::from(APIError::methodNotAllowed())));
            return;
        }
        const auto revision = request.eventRevision();
        if (!revision) {
            respond(HTTPResponse::error(HTTPFailure::from(revision.error())));
            return;
        }
        // Taken now and sent once these changes are written, in line with the events of the changes (each sent
        // after its own write, in order): no change is lost or sent twice between the replay and the live events.
        const QList<TaskChange> replay = *revision ? m_store->changes(**revision) : QList<TaskChange>();
        m_store->whenSaved([server = QPointer<TaskAPIServer>(this), connection, replay] {
            if (!server) return;
            QMetaObject::invokeMethod(server->m_worker, [worker = server->m_worker, connection, replay] {
                worker->subscribe(connection, replay);
            }, Qt::QueuedConnection);
        });
        return;
    }
    if (isListQuery(request)) {
        const quint64 revision = m_store->currentRevision();
        if (revision != m_listRevision) {
            m_listAnswers.clear();
            m_listRevision = revision;
        }
        const QString key = listKey(request);
        QByteArray answer = m_listAnswers.value(key);
        if (answer.isEmpty()) {
            const auto response = route(request, *m_store);
            answer = response ? *response : HTTPResponse::error(response.error());
            if (m_listAnswers.size() < maximumKeptAnswers) m_listAnswers.insert(key, answer);
        }
        QMetaObject::invokeMethod(m_worker, [worker = m_worker, connection, answer, key, revision] {
            worker->respondAndKeep(connection, answer, key, revision);
        }, Qt::QueuedConnection);
        return;
    }
    const quint64 before = m_store->currentRevision();
    const auto response = route(request, *m_store);
    const QByteArray answer = response ? *response : HTTPResponse::error(response.error());
    if (m_store->currentRevision() == before) {
        respond(answer);
        return;
    }
    // A change is answered once it is in the file: a client told 201 finds its task after a crash.
    m_store->whenSaved([server = QPointer<TaskAPIServer>(this), respond, answer] {
        if (server) respond(answer);
    });
}

bool TaskAPIServer::isListQuery(const HTTPRequest& request) {
    return request.method == QLatin1String("GET") && request.path == QLatin1String("/v1/tasks");
}

QString TaskAPIServer::listKey(const HTTPRequest& request) {
    QString key;
    for (auto it = request.query.cbegin(); it != request.query.cend(); ++it)
        key += it.key() + QChar(0x1f) + it.value() + QChar(0x1e); // separators no decoded text can be mistaken for
    return key;
}

namespace {

using RouteResult = Result<QByteArray, HTTPFailure>;

QByteArray taskArray(const QList<QuorlinTask>& tasks) {
    QByteArray body;
    body.reserve(tasks.size() * 320 + 2);
    body += '[';
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (i > 0) body += ',';
        tasks[i].appendJson(body);
    }
    body += ']';
    return body;
}

QByteArray taskBody(const QuorlinTask& task) {
    QByteArray body;
    task.appendJson(body);
    return body;
}

RouteResult taskResponse(int status, const Result<QuorlinTask, TaskStoreError>& result) {
    if (!result) return failure(HTTPFailure::from(result.error()));
    return HTTPResponse::build(status, taskBody(*result));
}

RouteResult listTasks(const HTTPRequest& request, TaskStore& store) {
    const QString status = request.query.value(QStringLiteral("status"), QStringLiteral("open"));
    const bool includeDeleted = request.query.value(QStringLiteral("includeDeleted")) == QLatin1String("true");

    QList<QuorlinTask> list;
    if (status == QLatin1String("all")) {
        for (const QuorlinTask& t : store.tasks())
            if (includeDeleted || !t.deletedAt) list.append(t);
    } else if (status == QLatin1String("completed")) {
        for (const QuorlinTask& t : store.tasks())
            if (t.completedAt && (includeDeleted || !t.deletedAt)) list.append(t);
    } else {
        list = store.openTasks();
    }

    if (request.query.contains(QStringLiteral("updatedSince"))) {
        if (const auto since = TaskDates::parse(request.query.value(QStringLiteral("updatedSince")))) // unreadable: ignored
            list.removeIf([&](const QuorlinTask& t) { return !(t.updatedAt > *since); });
    }
    if (request.query.contains(QStringLiteral("changedAfter"))) {
        const auto after = TaskRevisions::parseDecimal(request.query.value(QStringLiteral("changedAfter")));
        if (!after) return failure(HTTPFailure::from(APIError::badRequest(QStringLiteral("changedAfter must be a non-negative integer"))));
        list.removeIf([&](const QuorlinTask& t) { return t.revision <= *after; });
        std::stable_sort(list.begin(), list.end(), [](const QuorlinTask& a, const QuorlinTask& b) { return a.revision < b.revision; });
    }
    return HTTPResponse::build(200, taskArray(list));
}

} // namespace

std::optional<HTTPFailure> TaskAPIServer::refusal(const HTTPRequest& request) {
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments[0] != QLatin1String("v1") || segments[1] != QLatin1String("tasks"))
        return HTTPFailure::from(APIError::notFound());
    const QString& method = request.method;
    if (segments.size() == 2) {
        if (method == QLatin1String("GET") || method == QLatin1String("POST")) return std::nullopt;
        return HTTPFailure::from(APIError::methodNotAllowed());
    }
    if (!Json::parseUuid(segments[2]) || segments.size() > 4) return HTTPFailure::from(APIError::notFound());
    if (segments.size() == 4) {
        if ((segments[3] == QLatin1String("complete") || segments[3] == QLatin1String("reopen")) && method == QLatin1String("POST"))
            return std::nullopt;
        return HTTPFailure::from(APIError::notFound());
    }
    if (method == QLatin1String("GET") || method == QLatin1String("PATCH") || method == QLatin1String("DELETE")) return std::nullopt;
    return HTTPFailure::from(APIError::methodNotAllowed());
}

RouteResult TaskAPIServer::route(const HTTPRequest& request, TaskStore& store) {
    if (const auto refused = refusal(request)) return failure(*refused);
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString& method = request.method;

    if (segments.size() == 2) {
        if (method == QLatin1String("GET")) return listTasks(request, store);
        const auto input = Json::decode<TaskInput>(request.body);
        if (!input) return failure(HTTPFailure::from(input.error()));
        return taskResponse(201, store.create(*input));
    }

    const QUuid id = *Json::parseUuid(segments[2]);
    if (segments.size() == 4) {
        TaskPatch patch;
        patch.completed = segments[3] == QLatin1String("complete");
        return taskResponse(200, store.update(id, patch));
    }

    if (method == QLatin1String("GET")) {
        const auto task = store.task(id);
        if (!task) return failure(HTTPFailure::from(TaskStoreError::notFound));
        return HTTPResponse::build(200, taskBody(*task));
    }
    if (method == QLatin1String("PATCH")) {
        const auto patch = Json::decode<TaskPatch>(request.body);
        if (!patch) return failure(HTTPFailure::from(patch.error()));
        return taskResponse(200, store.update(id, *patch));
    }
    if (method == QLatin1String("DELETE")) {
        if (auto deleted = store.deleteTask(id); !deleted) return failure(HTTPFailure::from(deleted.error()));
        return HTTPResponse::build(204, {});
    }
    return failure(HTTPFailure::from(APIError::methodNotAllowed()));
}
