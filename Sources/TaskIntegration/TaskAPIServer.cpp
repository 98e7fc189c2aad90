/*
 * Runs the task API between two kinds of threads: workers own the connections, and the main thread
 * owns the store. A worker's request comes over as a queued call to handleRequest(), which works
 * out the answer through route() and posts it back to the connection's worker with onWorkerOf().
 * Changes in the store travel the same way, through publish() to each worker's event streams. The
 * token, the kept list answers and the count of queued bytes lie in TaskAPIShared, the connection
 * and stream counts in TaskAPIAdmission; both are common to all workers.
 */
#include "TaskIntegration/TaskAPIServer.h"

#include "TaskIntegration/TaskAPIAdmission.h"
#include "TaskIntegration/TaskAPIListeners.h"
#include "TaskIntegration/TaskAPIShared.h"
#include "TaskIntegration/TaskAPIWorker.h"

#include <QFileInfo>
#include <QSemaphore>

#include <algorithm>
#include <csignal>
#include <pthread.h>

namespace {

// A worker's thread, running the worker's own loop. Writes to a peer that went away must fail with EPIPE rather
// than end the process: sendfile, unlike send, has no flag against SIGPIPE, so the signal is blocked on these
// threads.
class WorkerThread : public QThread {
public:
    explicit WorkerThread(TaskAPIWorker& worker) : m_worker(worker) {}

protected:
    // A signal mask belongs to the thread that sets it, so this is done here and not in the
    // constructor, which runs on the creating thread. It must be in place before the loop starts
    // to write.
    void run() override {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        m_worker.run();
    }

private:
    TaskAPIWorker& m_worker;
};

int workerThreadCount() { return std::clamp(QThread::idealThreadCount(), 1, TaskAPIWorker::maximumWorkers); }

} // namespace

TaskAPIServer::TaskAPIServer(TaskStore* store, double keepaliveInterval, TokenProvider tokenProvider,
                             TaskAPILimits limits, QObject* parent)
    : QObject(parent), m_store(store), m_answerFolder(store ? QFileInfo(store->filePath()).absolutePath() : QString()),
      m_tokenProvider(std::move(tokenProvider)),
      m_shared(std::make_unique<TaskAPIShared>(limits.maximumQueuedBytes, maximumKeptAnswers)),
      m_admission(std::make_unique<TaskAPIAdmission>(limits)), m_limits(limits) {
    // The workers report to this object through queued calls; their threads are joined before this object goes,
    // so no report can arrive after it.
    const int workers = workerThreadCount();
    for (int i = 0; i < workers; ++i) {
        TaskAPIWorker::Callbacks callbacks;
        // Called on the worker's thread. The request is captured by value because the queued call
        // runs after this one has returned.
        callbacks.request = [this](quint64 connection, const HTTPRequest& request) {
            QMetaObject::invokeMethod(this, [this, connection, request] { handleRequest(connection, request); }, Qt::QueuedConnection);
        };
        callbacks.listenerFailed = [this](const QString& reason) {
            QMetaObject::invokeMethod(this, [this, reason] {
                m_state = TaskAPIState::failed(reason);
                if (onStateChange) onStateChange(m_state);
            }, Qt::QueuedConnection);
        };
        // Each worker is given references to *m_shared and *m_admission, so both are made before
        // this loop, in the initialiser list.
        auto* worker = new TaskAPIWorker(i, keepaliveInterval, limits, *m_shared, *m_admission, std::move(callbacks));
        auto thread = std::make_unique<WorkerThread>(*worker);
        thread->setObjectName(i == 0 ? QStringLiteral("com.quorlin.tasks.api") : QStringLiteral("com.quorlin.tasks.api.%1").arg(i + 1));
        m_workers.push_back(worker);
        m_workerThreads.push_back(std::move(thread));
    }
    // release() calls this on whichever thread freed the bytes, so the answer goes to its
    // connection's own worker. Its size is already counted by then, hence sendAdmitted: passing
    // admit() again would count it twice.
    m_shared->resume = [this](const TaskAPIShared::WaitingAnswer& waiting) {
        onWorkerOf(waiting.connection, [connection = waiting.connection, answer = waiting.answer](TaskAPIWorker* worker) {
            worker->sendAdmitted(connection, answer);
        });
    };
    m_admission->roomAgain = [this] {
        for (TaskAPIWorker* worker : m_workers) worker->post([worker] { worker->resumeAccepting(); });
    };
    // Started only now that m_workers and both hooks are complete, as other threads may read them
    // from here on without a lock.
    for (auto& thread : m_workerThreads) thread->start();

    if (m_store) {
        // An event tells of a change once its write has ended, like the answer of the write that made it; a change
        // undone because its write failed is never told.
        store->onChange = [server = QPointer<TaskAPIServer>(this), store](const TaskChange& change) {
            // The store may outlive this server, so the server is held by a QPointer and checked
            // when the write has ended.
            store->whenSaved([server, store, change] {
                if (server && store->holds(change)) server->publish(change);
            });
        };
        // Emitted inside the change (and after an undo), so the kept answers are gone before the answer of the write.
        connect(store, &TaskStore::tasksChanged, this, [this] {
            if (m_store) m_shared->listChanged(m_store->currentRevision());
        });
        publishRevision();
    }
}

// The connection number alone tells its worker, so no table is needed. `job` runs on the worker's
// thread, perhaps after the caller has returned: capture values or shared pointers, not references
// to locals.
template <typename Job> void TaskAPIServer::onWorkerOf(quint64 connection, Job job) {
    TaskAPIWorker* worker = m_workers[size_t(TaskAPIWorker::workerOf(connection))];
    worker->post([worker, job = std::move(job)] { job(worker); });
}

void TaskAPIServer::publishRevision() {
    if (m_store) m_shared->setRevision(m_store->currentRevision());
}

// An empty text counts as no token. The provider runs on the calling thread; the workers see only
// the result, replaced under the lock of TaskAPIShared.
void TaskAPIServer::reloadToken() {
    std::optional<QByteArray> token;
    if (m_tokenProvider)
        if (const std::optional<QString> text = m_tokenProvider(); text && !text->isEmpty()) token = text->toUtf8();
    m_shared->setToken(std::move(token));
}

TaskAPIServer::~TaskAPIServer() {
    for (size_t i = 0; i < m_workers.size(); ++i) {
        // The thread is still inside the worker's run() until wait() returns, so the worker can be
        // deleted only after it.
        m_workers[i]->quit();
        m_workerThreads[i]->wait();
        delete m_workers[i];
    }
}

// Stopping first frees the port, so a restart on the same one can bind it. States are reported
// through queued calls, so onStateChange never runs inside start(), and a restart delivers
// "stopped" before "running".
void TaskAPIServer::start(quint16 port, bool allowLocalNetwork) {
    stop();
    reloadToken();
    auto report = [this](const TaskAPIState& state) {
        QMetaObject::invokeMethod(this, [this, state] {
            m_state = state;
            if (onStateChange) onStateChange(state);
        }, Qt::QueuedConnection);
    };
    // A burst of connections must not overflow the kernel's queue: a dropped SYN is retried only after 1 s.
    auto sockets = openTaskAPIListeners(port, allowLocalNetwork, int(m_workers.size()), m_limits.maximumOpenConnections);
    // m_listening stays false here, so a later stop() reports nothing and the failure remains the
    // last state.
    if (!sockets) {
        report(TaskAPIState::failed(sockets.error()));
        return;
    }
    m_listening = true;
    // Each worker gets its own set of descriptors. The port passed on is the one really opened,
    // which matters when 0 was asked for.
    for (size_t i = 0; i < m_workers.size(); ++i)
        m_workers[i]->post([worker = m_workers[i], descriptors = sockets->perWorker[i], port = sockets->port,
                            loopbackOnly = !allowLocalNetwork] { worker->listen(descriptors, port, loopbackOnly); });
    report(TaskAPIState::running(sockets->port));
}

void TaskAPIServer::stop() {
    // Synchronous, so that the port is free again when this returns.
    QSemaphore stopped;
    for (TaskAPIWorker* worker : m_workers)
        worker->post([worker, &stopped] {
            worker->stopListening();
            worker->closeStreams();
            stopped.release();
        });
    // The jobs hold a reference to the local semaphore, so this may not return before each worker
    // has released it once. The callbacks given to the workers only queue calls to this thread, so
    // none of them waits for it in turn.
    stopped.acquire(int(m_workers.size()));
    // The stop() inside a first start() ends here, without a "stopped" report.
    if (!m_listening) return;
    m_listening = false;
    QMetaObject::invokeMethod(this, [this] {
        m_state = TaskAPIState::stopped();
        if (onStateChange) onStateChange(m_state);
    }, Qt::QueuedConnection);
}

int TaskAPIServer::subscriberCount() const { return m_admission->streamCount(); }

int TaskAPIServer::connectionCount() const { return m_admission->connectionCount(); }

void TaskAPIServer::publish(const TaskChange& change) {
    for (TaskAPIWorker* worker : m_workers) worker->post([worker, change] { worker->broadcast(change); });
}

// The answer is built once on the calling thread, and the job carries only the shared pointer to
// it.
void TaskAPIServer::respond(quint64 connection, const QByteArray& bytes) {
    onWorkerOf(connection, [connection, answer = TaskAPIAnswer::make(bytes, m_answerFolder)](TaskAPIWorker* worker) {
        worker->respond(connection, answer);
    });
}

// Three ways lead from here: an event stream, a list query whose answer can be kept, and
// everything else through storeOrUndo(). Each ends in a job for the worker that has the
// connection.
void TaskAPIServer::handleRequest(quint64 connection, const HTTPRequest& request) {
    if (!m_store) {
        respond(connection, {}); // no list to serve: the connection is closed without an answer
        return;
    }
    // Must be tested before route(), which would take "events" for a task id and answer 404.
    if (request.path == QLatin1String("/v1/tasks/events")) {
        if (request.method != QLatin1String("GET")) {
            respond(connection, HTTPResponse::error(HTTPFailure::from(APIError::methodNotAllowed())));
            return;
        }
        // Two layers: an error is answered as such, while an empty optional means no replay, only
        // live events.
        const auto revision = request.eventRevision();
        if (!revision) {
            respond(connection, HTTPResponse::error(HTTPFailure::from(revision.error())));
            return;
        }
        // Taken now and sent once these changes are written, in line with the events of the changes (each sent
        // after its own write, in order, on the same way to the worker): no change is lost or sent twice between
        // the replay and the live events.
        const QList<TaskChange> replay = *revision ? m_store->changes(**revision) : QList<TaskChange>();
        m_store->whenSaved([server = QPointer<TaskAPIServer>(this), connection, replay] {
            if (!server || !server->m_store) return;
            QList<TaskChange> standing = replay;
            standing.removeIf([&](const TaskChange& change) { return !server->m_store->holds(change); }); // undone
            server->onWorkerOf(connection, [connection, standing](TaskAPIWorker* worker) { worker->subscribe(connection, standing); });
        });
        return;
    }
    if (isListQuery(request)) {
        const quint64 revision = m_store->currentRevision();
        // Drops answers of an older revision before the lookup, so a hit below belongs to the
        // current list.
        m_shared->setRevision(revision);
        const QString key = listKey(request);
        SharedAnswer answer = m_shared->keptAnswer(key);
        if (!answer) {
            const auto response = route(request, *m_store);
            answer = TaskAPIAnswer::make(response ? *response : HTTPResponse::error(response.error()), m_answerFolder);
            // An error is kept as well, such as the one for changedAfter=abc: it depends on the
            // query alone. keep() compares the revision once more and ignores an outdated answer.
            m_shared->keep(key, revision, answer);
        }
        onWorkerOf(connection, [connection, answer](TaskAPIWorker* worker) { worker->respond(connection, answer); });
        return;
    }
    // A change is answered once it is in the file: a client told 201 finds its task after a crash. One whose write
    // fails is undone and answered with the reason.
    auto answer = std::make_shared<QByteArray>();
    // The first function captures locals by reference and so has to run before this call returns.
    // The second may run later, which is why `answer` is shared and the server is checked again.
    // Reading a single task also takes this way.
    m_store->storeOrUndo(
        [&] {
            const auto response = route(request, *m_store);
            *answer = response ? *response : HTTPResponse::error(response.error());
        },
        [server = QPointer<TaskAPIServer>(this), connection, answer](const std::optional<TaskSaveFailure>& failure) {
            if (server) server->respond(connection, failure ? HTTPResponse::error(HTTPFailure::from(*failure)) : *answer);
        });
}

// The path must match exactly: "/v1/tasks/" is routed to the same list, but its answer is not
// kept.
bool TaskAPIServer::isListQuery(const HTTPRequest& request) {
    return request.method == QLatin1String("GET") && request.path == QLatin1String("/v1/tasks");
}

// "status=open" becomes "status", 0x1f, "open", 0x1e; no parameters give an empty key. These two
// queries list the same tasks but are kept as separate answers.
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
    // Only a first guess to save reallocations: 10 tasks reserve 3202 bytes, and longer ones still
    // fit because the array grows.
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

// The status picks the starting list, and the two filters then narrow it. Any status other than
// "all" or "completed" means the open tasks, where includeDeleted has no effect.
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
        // Strictly later: a task updated exactly at the given time is left out.
        if (const auto since = TaskDates::parse(request.query.value(QStringLiteral("updatedSince")))) // unreadable: ignored
            list.removeIf([&](const QuorlinTask& t) { return !(t.updatedAt > *since); });
    }
    // Unlike updatedSince, an unreadable number is an error, not ignored. With changedAfter=4,
    // revisions 7, 3, 5 come out as 5, 7, so a client can go on from the last one it got.
    if (request.query.contains(QStringLiteral("changedAfter"))) {
        const auto after = TaskRevisions::parseDecimal(request.query.value(QStringLiteral("changedAfter")));
        if (!after) return failure(HTTPFailure::from(APIError::badRequest(QStringLiteral("changedAfter must be a non-negative integer"))));
        list.removeIf([&](const QuorlinTask& t) { return t.revision <= *after; });
        std::stable_sort(list.begin(), list.end(), [](const QuorlinTask& a, const QuorlinTask& b) { return a.revision < b.revision; });
    }
    return HTTPResponse::build(200, taskArray(list));
}

} // namespace

namespace {

// A body without a title is told so in words; other decoding failures keep the decoder's description.
HTTPFailure creationFailure(const Json::CodingError& error) {
    using Kind = Json::CodingError::Kind;
    if (error.path == QLatin1String("title") && (error.kind == Kind::keyNotFound || error.kind == Kind::valueNotFound))
        return {400, QStringLiteral("A task needs a title.")};
    return HTTPFailure::from(error);
}

} // namespace

// Empty parts are skipped, so "/v1//tasks/" counts as two segments. Two segments are the list,
// three a single task, four an action on it. The size is tested first in each condition that
// indexes, and no result means that route() may go on.
std::optional<HTTPFailure> TaskAPIServer::refusal(const HTTPRequest& request) {
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2 || segments[0] != QLatin1String("v1") || segments[1] != QLatin1String("tasks"))
        return HTTPFailure::from(APIError::notFound());
    const QString& method = request.method;
    if (segments.size() == 2) {
        if (method == QLatin1String("GET") || method == QLatin1String("POST")) return std::nullopt;
        return HTTPFailure::from(APIError::methodNotAllowed());
    }
    // At least three segments are certain here. A malformed id is 404 whatever the method.
    if (!Json::parseUuid(segments[2]) || segments.size() > 4) return HTTPFailure::from(APIError::notFound());
    if (segments.size() == 4) {
        // Another method on an action gives 404 too, while on a task itself it gives 405.
        if ((segments[3] == QLatin1String("complete") || segments[3] == QLatin1String("reopen")) && method == QLatin1String("POST"))
            return std::nullopt;
        return HTTPFailure::from(APIError::notFound());
    }
    if (method == QLatin1String("GET") || method == QLatin1String("PATCH") || method == QLatin1String("DELETE")) return std::nullopt;
    return HTTPFailure::from(APIError::methodNotAllowed());
}

// The code below relies on refusal() having passed: it dereferences the parsed id and tests for
// neither unknown actions nor wrong methods on the list.
RouteResult TaskAPIServer::route(const HTTPRequest& request, TaskStore& store) {
    if (const auto refused = refusal(request)) return failure(*refused);
    const QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString& method = request.method;

    if (segments.size() == 2) {
        if (method == QLatin1String("GET")) return listTasks(request, store);
        // Only POST is left for two segments.
        const auto input = Json::decode<TaskInput>(request.body);
        if (!input) return failure(creationFailure(input.error()));
        return taskResponse(201, store.create(*input));
    }

    const QUuid id = *Json::parseUuid(segments[2]);
    if (segments.size() == 4) {
        TaskPatch patch;
        // "complete" sets true; the only other action let through, "reopen", sets false.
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
