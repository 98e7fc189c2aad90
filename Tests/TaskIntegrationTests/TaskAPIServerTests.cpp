// Black-box tests of the task API: raw sockets where the bytes matter, curl for the routes.
#include "TaskAPIFixture.h"

#include "Support/ExpectedLog.h"
#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QHostInfo>
#include <QNetworkInterface>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using TaskTest::exchange;
using TaskTest::RawConnection;

// Sends requests to a running TaskAPIHost through the fixture's port and token, then checks the
// reply, the store and the tasks.json file left on disk. Whole exchanges go through exchange(),
// call() or curl, while RawConnection serves the tests that must look at a connection before its
// answer arrives. Several tests also use host->store() and host->server() directly, to compare an
// answer with the store or to wait for the connection count. Tests that hold back a file sync must
// release it before they end, or the blocked write could not finish. The stand-alone
// TaskAPITestHost is started as a process of its own, so that it can be stopped or killed.
const QByteArray unauthorizedBody = "{\"error\":\"Missing or invalid bearer token.\"}";

class TaskAPIServerTest : public TaskAPIFixture {};

TEST_F(TaskAPIServerTest, HealthAnswersEveryMethodWithoutAToken) {
    // With no token stored, the other routes refuse everyone, so an answer here cannot depend on
    // authorization.
    setToken(std::nullopt);
    // The invented method BREW shows that the method is not looked at for this path.
    for (const QByteArray method : {"GET", "POST", "DELETE", "BREW"})
        EXPECT_EQ(exchange(port, method + " /health HTTP/1.1\r\n\r\n"), healthReply) << method.toStdString();
    // Only the exact path is open. With a trailing slash the request meets the token check and
    // gets 401, although "/v1//tasks/" is accepted as the list's path.
    EXPECT_EQ(call("GET", "/health/", {}, {}, {}).status, 401);
}

TEST_F(TaskAPIServerTest, BearerTokenRules) {
    struct Case { QByteArray authorization; int status; };
    // The scheme and the header name match in any case. After "Bearer" and one space the rest is
    // the token, whole: one character more, or a further leading space, makes it a different
    // token.
    const QList<Case> cases{
        {{}, 401},
        {"Authorization: Bearer " + token, 200},
        {"AUTHORIZATION: BEARER " + token, 200},
        {"authorization: bearer " + token, 200},
        {"Authorization: Bearer  " + token, 401}, // the second space belongs to the token
        {"Authorization: Basic " + token, 401},
        {"Authorization: Bearer " + token + "x", 401},
        {"Authorization: Bearer", 401},
        {"Authorization: " + token, 401},
    };
    for (const Case& c : cases) {
        QList<QByteArray> headers;
        if (!c.authorization.isEmpty()) headers.append(c.authorization);
        // The empty last argument keeps call() from adding its own token, so the case's header is
        // the only one sent.
        const auto reply = call("GET", "/v1/tasks", {}, headers, {});
        EXPECT_EQ(reply.status, c.status) << c.authorization.toStdString();
        if (c.status == 401) {
            EXPECT_EQ(reply.body, unauthorizedBody);
            EXPECT_EQ(reply.statusLine, "HTTP/1.1 401 Unauthorized");
        }
    }
    // Without a stored token nothing but /health is served, however the header looks.
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>("")}) {
        // An empty stored token counts as no token. Otherwise "Authorization: Bearer " with
        // nothing after it would match it.
        setToken(stored);
        EXPECT_EQ(call("GET", "/v1/tasks", {}, {"Authorization: Bearer "}, {}).status, 401);
        EXPECT_EQ(call("GET", "/v1/tasks").status, 401);
    }
    // A new token takes effect at the next request.
    setToken(QStringLiteral("rotated"));
    // The host was not restarted, so the token must be asked for again after the change rather
    // than kept from the start.
    EXPECT_EQ(call("GET", "/v1/tasks", {}, {}, "rotated").status, 200);
}

TEST_F(TaskAPIServerTest, EveryRouteAndStatusThroughCurl) {
    if (!TaskTest::haveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QStringList auth{"-H", "Authorization: Bearer " + QString::fromLatin1(token)};
    auto curl = [&](const QString& method, const QString& path, const QByteArray& body = {}) {
        QStringList args = auth + QStringList{"-X", method, base + path};
        // The type is set explicitly because curl labels --data-binary bodies as form data by
        // default.
        if (!body.isEmpty()) args += {"-H", "Content-Type: application/json", "--data-binary", QString::fromUtf8(body)};
        const auto reply = TaskTest::curl(args);
        EXPECT_TRUE(reply) << method.toStdString() << ' ' << path.toStdString();
        // A failed curl run is recorded by the EXPECT above. The empty reply lets the remaining
        // checks run without reading an empty optional.
        return reply.value_or(TaskTest::HTTPReply());
    };

    // The title is stored without its outer spaces, and the id sent by the client must not be
    // used.
    auto created = curl("POST", "/v1/tasks", R"({"title":"  Buy milk  ","id":"ignored"})");
    ASSERT_EQ(created.status, 201);
    EXPECT_EQ(created.statusLine, "HTTP/1.1 201 Created");
    EXPECT_EQ(created.header("Content-Type"), "application/json");
    EXPECT_EQ(created.header("Connection"), "close");
    const QJsonObject task = json(created).toObject();
    EXPECT_EQ(task.value("title").toString(), "Buy milk");
    // The request gave no due date, so this one was filled in by the server, in UTC.
    EXPECT_TRUE(task.value("dueAt").toString().endsWith("Z"));
    const QString id = task.value("id").toString();
    // Ids are written in capitals. The client's own "ignored" would fail here, which also shows
    // that a new id was made.
    EXPECT_EQ(id, id.toUpper());

    // An id in the path is found in either case, although answers write it in capitals.
    EXPECT_EQ(curl("GET", "/v1/tasks/" + id.toLower()).status, 200);
    // A title of spaces is empty once trimmed and has its own message, unlike a title that is
    // missing or null.
    EXPECT_EQ(errorOf(curl("POST", "/v1/tasks", R"({"title":"   "})")), "Task title cannot be empty.");
    // A body without a title (or with a null one) is told so in the API's error form.
    for (const QByteArray& untitled : {QByteArray("{}"), QByteArray(R"({"notes":"n"})"), QByteArray(R"({"title":null})")}) {
        const auto answer = curl("POST", "/v1/tasks", untitled);
        EXPECT_EQ(answer.status, 400) << untitled.constData();
        EXPECT_EQ(json(answer).toObject(), (QJsonObject{{"error", "A task needs a title."}})) << untitled.constData();
    }
    // An unrecognised priority fails the whole request instead of falling back to a default.
    EXPECT_EQ(curl("POST", "/v1/tasks", R"({"title":"x","priority":"High"})").status, 400);
    EXPECT_EQ(curl("PATCH", "/v1/tasks/" + id, R"({"notes":"n"})").status, 200);
    // The patch above has already moved the task past revision 1, so a client that still expects 1
    // is told of the conflict and its title is not written.
    const auto stale = curl("PATCH", "/v1/tasks/" + id, R"({"expectedRevision":1,"title":"late"})");
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.statusLine, "HTTP/1.1 409 Conflict");
    EXPECT_EQ(errorOf(stale), "Task changed since it was read.");
    EXPECT_EQ(json(curl("POST", "/v1/tasks/" + id + "/complete")).toObject().contains("completedAt"), true);
    // Reopening removes the completedAt key altogether; a null value would still count as
    // contained.
    EXPECT_EQ(json(curl("POST", "/v1/tasks/" + id + "/reopen")).toObject().contains("completedAt"), false);

    // "abc" is not a UUID, so the path matches no route. The well-formed but unknown id further
    // down does reach the task route, and gets the other 404 text.
    const auto notFound = curl("GET", "/v1/tasks/abc");
    EXPECT_EQ(notFound.status, 404);
    EXPECT_EQ(errorOf(notFound), "Endpoint not found.");
    EXPECT_EQ(errorOf(curl("GET", "/v1/tasks/8D2F3A52-1C4B-4E7A-9F00-1234567890AB")), "Task not found.");
    const auto put = curl("PUT", "/v1/tasks/" + id);
    EXPECT_EQ(put.statusLine, "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(errorOf(put), "Method not allowed.");
    // The task's own path answers a wrong method with 405, but its action paths answer a wrong
    // method with 404.
    EXPECT_EQ(curl("GET", "/v1/tasks/" + id + "/complete").status, 404);
    EXPECT_EQ(curl("GET", "/V1/tasks").status, 404);
    // Empty path segments are skipped, so a doubled or trailing slash still finds the list,
    // whereas a capital V in the line above does not.
    EXPECT_EQ(curl("GET", "/v1//tasks/").status, 200);

    const auto deleted = curl("DELETE", "/v1/tasks/" + id);
    EXPECT_EQ(deleted.statusLine, "HTTP/1.1 204 No Content");
    // The length is sent even without a body, so a client need not wait for the connection to
    // close to know the answer is complete.
    EXPECT_EQ(deleted.header("Content-Length"), "0");
    EXPECT_TRUE(deleted.body.isEmpty());
    // Deleting again succeeds as well, so a client that lost the first answer can simply repeat
    // the request.
    EXPECT_EQ(curl("DELETE", "/v1/tasks/" + id).status, 204);
    // A deleted task is only marked. It can still be fetched by id, and lists leave it out unless
    // includeDeleted is true.
    EXPECT_TRUE(json(curl("GET", "/v1/tasks/" + id)).toObject().contains("deletedAt"));
    EXPECT_EQ(json(curl("GET", "/v1/tasks?status=all")).toArray().size(), 0);
    // One task in all, so none of the refused creates above left anything behind.
    EXPECT_EQ(json(curl("GET", "/v1/tasks?status=all&includeDeleted=true")).toArray().size(), 1);

    // Source and externalId together identify a task from outside. The second create therefore
    // updates the first task and raises its revision instead of adding another.
    const auto first = json(curl("POST", "/v1/tasks", R"({"title":"Linked","source":"agent","externalId":"7"})")).toObject();
    const auto second = json(curl("POST", "/v1/tasks", R"({"title":"Linked again","source":"agent","externalId":"7"})")).toObject();
    EXPECT_EQ(first.value("id"), second.value("id"));
    EXPECT_GT(second.value("revision").toInteger(), first.value("revision").toInteger());
}

TEST_F(TaskAPIServerTest, ListFilters) {
    // Each write takes the next revision of the store: a, b and c are created at 1, 2 and 3,
    // completing b makes it 4, deleting c makes it 5 and patching a makes it 6. The changedAfter
    // results below rest on this order.
    const QString a = createTask(R"({"title":"a","dueAt":"2030-01-02T10:00:00Z"})").value("id").toString();
    const QString b = createTask(R"({"title":"b","dueAt":"2030-01-01T10:00:00Z"})").value("id").toString();
    const QString c = createTask(R"({"title":"c"})").value("id").toString();
    ASSERT_EQ(call("POST", "/v1/tasks/" + b.toLatin1() + "/complete").status, 200);
    ASSERT_EQ(call("DELETE", "/v1/tasks/" + c.toLatin1()).status, 204);
    // Even an empty patch counts as a change. It gives a the newest revision, which puts it last
    // when changes are listed.
    ASSERT_EQ(call("PATCH", "/v1/tasks/" + a.toLatin1(), "{}").status, 200);

    auto titles = [&](const QByteArray& target) {
        QStringList out;
        for (const QJsonValue& v : json(call("GET", target)).toArray()) out.append(v.toObject().value("title").toString());
        return out;
    };
    EXPECT_EQ(titles("/v1/tasks"), (QStringList{"a"}));
    // The value is matched by case: "Completed" is not recognised and gives the open tasks, as if
    // no status had been sent. In the same way includeDeleted=TRUE below does not count as true.
    EXPECT_EQ(titles("/v1/tasks?status=Completed"), (QStringList{"a"}));
    EXPECT_EQ(titles("/v1/tasks?status=completed"), (QStringList{"b"}));
    EXPECT_EQ(titles("/v1/tasks?status=all"), (QStringList{"a", "b"}));
    EXPECT_EQ(titles("/v1/tasks?status=all&includeDeleted=TRUE"), (QStringList{"a", "b"}));
    EXPECT_EQ(titles("/v1/tasks?status=all&includeDeleted=true"), (QStringList{"a", "b", "c"}));
    // With changedAfter the tasks come in order of revision: b at 4, c at 5, a at 6. Without it a
    // comes first.
    EXPECT_EQ(titles("/v1/tasks?status=all&includeDeleted=true&changedAfter=0"), (QStringList{"b", "c", "a"}));
    // The escape %2B is a plus sign, so the value is "+4", which is read as 4. The bound is
    // exclusive: b, at revision 4, is left out.
    EXPECT_EQ(titles("/v1/tasks?status=all&includeDeleted=true&changedAfter=%2B4"), (QStringList{"c", "a"}));
    // Minus zero is read as 0 and accepted, although "-1" below is refused. The deleted c is
    // missing because includeDeleted was not sent.
    EXPECT_EQ(titles("/v1/tasks?status=all&changedAfter=-0"), (QStringList{"b", "a"}));
    EXPECT_EQ(titles("/v1/tasks?status=all&updatedSince=2000-01-01T00:00:00.5Z"), (QStringList{"a", "b"}));
    // An offset from UTC is understood, with its plus sign escaped. A time in the future gives an
    // empty list, not an error.
    EXPECT_EQ(titles("/v1/tasks?status=all&updatedSince=2999-01-01T00:00:00%2B01:00"), QStringList());
    // An empty value is an error too; it is not treated as though the parameter were absent.
    for (const QByteArray bad : {"-1", "abc", ""}) {
        const auto reply = call("GET", "/v1/tasks?changedAfter=" + bad);
        EXPECT_EQ(reply.status, 400) << bad.toStdString();
        EXPECT_EQ(errorOf(reply), "changedAfter must be a non-negative integer");
    }
    // Counted in the raw text, so a task written twice or an id key repeated inside an object
    // would show.
    EXPECT_EQ(call("GET", "/v1/tasks?status=all&includeDeleted=true").body.count("\"id\""), 3);
    EXPECT_EQ(json(call("GET", "/v1/tasks?status=completed&changedAfter=99")).toArray(), QJsonArray());
}

TEST_F(TaskAPIServerTest, RequestSizeLimitIsExactlyOneMebibyte) {
    // The limit applies to head and body together, and the number in Content-Length is itself part
    // of the head, so a fitting title is searched for rather than calculated. The body is the
    // title plus 12 bytes, 10 before it and 2 after. The search starts 200 bytes below the total,
    // which must cover everything but the title. If nothing fits, the result is empty and the size
    // checks of the callers fail.
    auto requestOfSize = [&](qsizetype total) {
        const QByteArray head = "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: ";
        const QByteArray prefix = "{\"title\":\"", suffix = "\"}";
        // Find the title length that makes the whole request `total` bytes long.
        for (qsizetype titleLength = total - 200; titleLength < total; ++titleLength) {
            const qsizetype bodySize = prefix.size() + titleLength + suffix.size();
            const QByteArray request = head + QByteArray::number(bodySize) + "\r\n\r\n" + prefix + QByteArray(titleLength, 'x') + suffix;
            if (request.size() == total) return request;
        }
        return QByteArray();
    };
    const QByteArray exact = requestOfSize(HTTPRequest::maximumSize);
    ASSERT_EQ(exact.size(), 1'048'576);
    EXPECT_EQ(TaskTest::parseReply(exchange(port, exact))->status, 201);
    // One byte more than the request just accepted, which pins the limit from both sides.
    const QByteArray over = requestOfSize(HTTPRequest::maximumSize + 1);
    ASSERT_EQ(over.size(), 1'048'577);
    const auto reply = TaskTest::parseReply(exchange(port, over));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_EQ(errorOf(*reply), "Request too large");
    // Far more than the limit: refused without reading it all.
    RawConnection flood(port);
    // The announced length is about 95 times the limit, so the refusal must come while the body is
    // still being sent.
    flood.send("POST /v1/tasks HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n");
    QByteArray chunk(65536, 'x');
    // At most 40 chunks of 64 KiB, 2.5 MiB in all, are sent. The loop ends sooner once poll()
    // reports the connection closed.
    for (int i = 0; i < 40 && !flood.poll(); ++i) flood.send(chunk);
    EXPECT_TRUE(flood.waitFor("Request too large"));
}

TEST_F(TaskAPIServerTest, MalformedRequests) {
    // With halfClose the client ends its sending side after the bytes. Input that never forms a
    // complete request needs this, since the server would otherwise wait for more until its
    // time-out. A null error leaves the message unchecked.
    struct Case { QByteArray bytes; bool halfClose; int status; const char* error; };
    // The first request has bare line feeds and so never contains the blank line that ends a head.
    // The bad request line and the bad escape carry no token and still get 400, not 401: the
    // syntax is judged before the authorization.
    const QList<Case> cases{
        {"GET /v1/tasks HTTP/1.1\nAuthorization: Bearer " + token + "\n\n", true, 400, "Malformed HTTP request"},
        {"", true, 400, "Malformed HTTP request"},
        {"GET\r\n\r\n", false, 400, "Malformed request line"},
        {"GET /v1/tasks%zz HTTP/1.1\r\n\r\n", false, 400, "Invalid URL"},
        {"POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\nnot json", false, 400, nullptr},
        {"POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 0\r\n\r\n", false, 400, nullptr},
        // A body shorter than its Content-Length is handled once the peer ends its side.
        {"POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 100\r\n\r\n{\"title\":\"short\"}", true, 201, nullptr},
        {"get /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n", false, 200, nullptr},
    };
    for (const Case& c : cases) {
        const auto reply = TaskTest::parseReply(exchange(port, c.bytes, c.halfClose));
        ASSERT_TRUE(reply) << c.bytes.toStdString();
        EXPECT_EQ(reply->status, c.status) << c.bytes.toStdString();
        if (c.error) {
            EXPECT_EQ(errorOf(*reply), c.error);
        }
    }
}

TEST_F(TaskAPIServerTest, ARequestInPiecesIsAnsweredWhenCompleteAndOnlyOnce) {
    RawConnection connection(port);
    const QByteArray body = R"({"title":"pieces"})";
    connection.send("POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
    // The condition never becomes true, so this is simply a pause of 100 ms, in which an answer
    // sent too early would arrive.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(connection.poll());
    EXPECT_TRUE(connection.received().isEmpty());
    connection.send(body);
    ASSERT_TRUE(connection.waitForClose());
    EXPECT_EQ(TaskTest::parseReply(connection.received())->status, 201);

    // Two requests back to back get one answer, to the first.
    const QByteArray twice = exchange(port, "GET /health HTTP/1.1\r\n\r\nGET /v1/tasks HTTP/1.1\r\n\r\n");
    EXPECT_EQ(twice, healthReply);
    // With a body, the first request's body also holds the second, so it does not decode.
    const QByteArray both = "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n" + body +
                            "GET /health HTTP/1.1\r\n\r\n";
    EXPECT_EQ(TaskTest::parseReply(exchange(port, both))->status, 400);
}

// List answers are kept per store revision: after a write's answer, or a change made in the application, every
// list query on any new connection must give the store's current list, never a kept older one.
TEST_F(TaskAPIServerTest, AnsweredWriteIsSeenByTheNextListOnAnyConnection) {
    // The queries differ in status, deleted tasks and revision, so an answer kept for one of them
    // cannot stand in for another unnoticed.
    const QList<QByteArray> queries{"/v1/tasks", "/v1/tasks?status=all", "/v1/tasks?status=all&includeDeleted=true",
                                    "/v1/tasks?status=completed", "/v1/tasks?changedAfter=1"};
    auto expectCurrentLists = [&](const std::string& step) {
        for (const QByteArray& query : queries) {
            // The expected answer comes from calling route() on the store directly, without a
            // connection or a token. The whole reply is compared, head included.
            const auto current = TaskAPIServer::route(*HTTPRequest::parse("GET " + query + " HTTP/1.1\r\n\r\n"), host->store());
            // An ASSERT inside a lambda leaves only the lambda; the test itself goes on with the
            // next write.
            ASSERT_TRUE(current);
            for (int repeat = 0; repeat < 2; ++repeat) // the second one may come from the kept answer
                EXPECT_EQ(exchange(port, TaskTest::request("GET", query, token)), *current) << step << " " << query.toStdString();
        }
    };
    QString id = createTask(R"({"title":"first"})").value("id").toString();
    expectCurrentLists("start");
    // The order matters: the task has to be completed before it is reopened, and deleted before
    // the last patch restores it. "{id}" stands for the id of the first task and is filled in
    // below.
    const struct {
        const char* step;
        QByteArray method, target, body;
        int status;
    } writes[] = {
        {"create", "POST", "/v1/tasks", R"({"title":"second"})", 201},
        {"patch", "PATCH", "/v1/tasks/{id}", R"({"title":"renamed"})", 200},
        {"complete", "POST", "/v1/tasks/{id}/complete", {}, 200},
        {"reopen", "POST", "/v1/tasks/{id}/reopen", {}, 200},
        {"delete", "DELETE", "/v1/tasks/{id}", {}, 204},
        {"restore", "PATCH", "/v1/tasks/{id}", R"({"deleted":false})", 200},
    };
    for (const auto& w : writes) {
        QByteArray target = w.target;
        target.replace("{id}", id.toLatin1());
        EXPECT_EQ(call(w.method, target, w.body).status, w.status) << w.step;
        expectCurrentLists(w.step);
    }
    // This change goes past the API altogether, so dropping kept lists only when a write request
    // is answered would not be enough.
    ASSERT_TRUE(host->store().create(TaskTest::titled("made in the application")));
    expectCurrentLists("change in the application");
}

// A change is answered once it is on disk, the rename into place included: while the sync of the folder that holds
// the task list is held back, no answer leaves, and it comes once the sync is done.
TEST_F(TaskAPIServerTest, AChangeIsAnsweredOnlyAfterTheFolderOfTheListIsSynced) {
    // "held" tells the test that the writer has reached the sync, and "open" starts without
    // permits, so the writer sleeps until one is released.
    struct Gate {
        std::atomic<bool> held{false};
        QSemaphore open;
    };
    const auto gate = std::make_shared<Gate>(); // the writer thread may still hold the hook when the test ends
    // The temporary folder may lie behind a symbolic link. The hook compares paths as text, so the
    // resolved path is needed.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    SyncRecorder recorder([gate, folder](const SyncRecorder::Sync& sync) {
        // The exchange lets only the first sync of this folder block; later ones pass. Returning 0
        // reports no failure, so the save goes through once it is released.
        if (sync.isFolder && sync.path == folder && !gate->held.exchange(true)) gate->open.acquire();
        return 0;
    });
    // Declared after the recorder and therefore run before it is destroyed, so a writer still
    // waiting in the hook is let go first. After a normal run it merely adds an unused permit.
    const auto opened = qScopeGuard([gate] { gate->open.release(); }); // also when an assertion ends the test
    RawConnection connection(port);
    ASSERT_TRUE(connection.send(TaskTest::request("POST", "/v1/tasks", token, R"({"title":"kept"})")));
    ASSERT_TRUE(waitUntil([&] { return gate->held.load(); }, 10000)) << "the folder of tasks.json was never synced";
    // Enough time for an answer that did not wait to arrive.
    EXPECT_FALSE(connection.waitFor("HTTP/1.1", 300)) << connection.received().toStdString();
    gate->open.release();
    ASSERT_TRUE(connection.waitForClose(10000));
    const auto reply = TaskTest::parseReply(connection.received());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);
    // Read without any wait: once the client has its 201, the change must already be in the file.
    EXPECT_TRUE(readFileBytes(dir.filePath("tasks.json")).contains("\"kept\""));
}

// A change that cannot be saved is answered with the reason, 507 when the disk is full and 500 otherwise, and
// undone: the list served is the one in the file, also to a list query answered while the write ran.
TEST_F(TaskAPIServerTest, AChangeThatCannotBeSavedIsUndoneAndAnsweredWithTheReason) {
    const ExpectedLog tasksNotSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                    QStringLiteral("Could not save tasks"));
    const QByteArray id = createTask(R"({"title":"kept"})").value("id").toString().toLatin1();
    const QByteArray everything = "/v1/tasks?status=all&includeDeleted=true";
    // Whole objects are kept for comparison, so a failed change that left behind a new revision or
    // time would be noticed, not only a wrong title.
    const QJsonArray before = json(call("GET", everything)).toArray();
    ASSERT_EQ(before.size(), 1);
    // The store's saveFailed signal must stay silent for these failures, because the client that
    // asked for the change gets the reason in its answer.
    QSignalSpy told(&host->store(), &TaskStore::saveFailed);

    struct Disk {
        const char* label;
        std::function<void(FailingSyncs&)> refuse;
        int status;
        QString reason;
    };
    const QString folderInTheWay = dir.filePath("tasks.json");
    // A used-up quota is reported like a full disk, with 507; a read-only file system is not. The
    // expected reasons come from strerror on the running system, because their wording can differ
    // with platform and locale.
    const QList<Disk> disks{
        {"full", [](FailingSyncs& d) { d.failWith(ENOSPC); }, 507, QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"over quota", [](FailingSyncs& d) { d.failWith(EDQUOT); }, 507, QString::fromLocal8Bit(std::strerror(EDQUOT))},
        {"read-only", [](FailingSyncs& d) { d.failWith(EROFS); }, 500, QString::fromLocal8Bit(std::strerror(EROFS))},
        {"a folder in the file's place", [&](FailingSyncs&) {
             // The real list is moved aside rather than removed, since the end of the test needs
             // it again. Nothing undoes this inside the loop, so the case has to stay last in the
             // table.
             QFile::rename(folderInTheWay, folderInTheWay + ".moved");
             QDir().mkpath(folderInTheWay);
         }, 500, QStringLiteral("not a regular file")},
    };
    struct Request {
        QByteArray method, target, body;
    };
    // One request for each kind of write, create, change, complete and delete, because each has
    // something different to undo.
    const QList<Request> requests{{"POST", "/v1/tasks", R"({"title":"lost"})"},
                                  {"PATCH", "/v1/tasks/" + id, R"({"title":"renamed"})"},
                                  {"POST", "/v1/tasks/" + id + "/complete", {}},
                                  {"DELETE", "/v1/tasks/" + id, {}}};
    for (const Disk& disk : disks) {
        // Made anew for each disk, so that one case's error does not carry over into the next.
        FailingSyncs syncs;
        disk.refuse(syncs);
        for (const Request& r : requests) {
            SCOPED_TRACE(std::string(disk.label) + ": " + r.method.toStdString() + " " + r.target.toStdString());
            const auto reply = call(r.method, r.target, r.body);
            EXPECT_EQ(reply.status, disk.status);
            // The status line says "Error" for 500 and 507 alike; only the number and the body
            // tell them apart.
            EXPECT_EQ(reply.statusLine, QStringLiteral("HTTP/1.1 %1 Error").arg(disk.status));
            EXPECT_EQ(json(reply).toObject(), QJsonObject({{"error", "Tasks could not be saved: " + disk.reason}}));
            // Checked after every request, so that a change left standing is pinned to the write
            // that caused it and does not blur the later ones.
            EXPECT_EQ(json(call("GET", everything)).toArray(), before);
        }
    }
    EXPECT_EQ(told.count(), 0) << "told to the client, not in the app";

    // The list query answered during a write that then fails is not served again after it.
    QDir(folderInTheWay).removeRecursively();
    QFile::rename(folderInTheWay + ".moved", folderInTheWay);
    // Shared ownership, because the writer thread may still be inside the hook when this
    // function's locals are gone.
    const auto gate = std::make_shared<QSemaphore>();
    const auto held = std::make_shared<std::atomic<bool>>(false);
    {
        // Folder syncs pass. A file sync first reports that it has arrived, then waits, then fails
        // as fsync does, with -1 and errno set. This leaves a stretch of time in which the change
        // is made but not yet saved.
        SyncRecorder holdThenFail([gate, held](const SyncRecorder::Sync& sync) {
            if (sync.isFolder) return 0;
            held->store(true);
            gate->acquire();
            errno = ENOSPC;
            return -1;
        });
        // A hundred permits are enough to let through further syncs that would otherwise wait in
        // the hook, and they are given before the recorder goes.
        const auto opened = qScopeGuard([gate] { gate->release(100); });
        RawConnection post(port);
        ASSERT_TRUE(post.send(TaskTest::request("POST", "/v1/tasks", token, R"({"title":"during"})")));
        ASSERT_TRUE(waitUntil([&] { return held->load(); }, 10000));
        // The new task is already in the store while its save is pending, so this answer holds two
        // tasks. It is the one that must not be served again.
        EXPECT_EQ(json(call("GET", everything)).toArray().size(), 2) << "in use while its write runs";
        gate->release();
        ASSERT_TRUE(post.waitForClose(10000));
        EXPECT_EQ(TaskTest::parseReply(post.received()).value_or(TaskTest::HTTPReply()).status, 507);
        // Same query as during the write. Two tasks here would mean that the kept answer outlived
        // the undoing of the change.
        EXPECT_EQ(json(call("GET", everything)).toArray(), before);
    }
    // The hook is gone with its block. A create that now succeeds shows that the failures left the
    // store able to save, and the count of two that the lost task did not return.
    EXPECT_EQ(createTask(R"({"title":"after"})").value("title").toString(), "after");
    EXPECT_EQ(json(call("GET", everything)).toArray().size(), 2);
}

// What a web page could send (a foreign Host after rebinding its name, or any Origin) is refused on loopback and on
// the local network; local clients are served. With local-network access, Host may also name this machine.
TEST_F(TaskAPIServerTest, HostAndOriginChecks) {
    struct Case {
        QByteArray label;
        QList<QByteArray> headers;
        int loopbackStatus;
        int networkStatus;
    };
    // Takes the port as a parameter because the host is started twice, and the Host values must
    // name the port in use at the time.
    const auto casesFor = [](quint16 port) {
        QList<Case> cases;
        const auto add = [&](const QByteArray& label, QList<QByteArray> headers, int loopback, int network) {
            cases.append({label, std::move(headers), loopback, network});
        };
        const QByteArray p = ":" + QByteArray::number(port);
        add("no Host", {}, 200, 200);
        add("127.0.0.1 with the port", {"Host: 127.0.0.1" + p}, 200, 200);
        add("localhost with the port", {"Host: localhost" + p}, 200, 200);
        add("LOCALHOST in capitals", {"Host: LOCALHOST" + p}, 200, 200);
        add("[::1] with the port", {"Host: [::1]" + p}, 200, 200);
        add("loopback name without a port", {"Host: localhost"}, 200, 200);
        // The port is part of the check: the right address with the neighbouring port is refused.
        add("another port", {"Host: 127.0.0.1:" + QByteArray::number(port + 1)}, 403, 403);
        add("rebound name", {"Host: attacker.example" + p}, 403, 403);
        add("rebound name without a port", {"Host: attacker.example"}, 403, 403);
        add("loopback name as a prefix", {"Host: localhost.attacker.example" + p}, 403, 403);
        add("other loopback address", {"Host: 127.0.0.2" + p}, 403, 403);
        add("unbracketed IPv6", {"Host: ::1" + p}, 403, 403);
        add("empty Host", {"Host:"}, 403, 403);
        add("Origin of a page", {"Host: 127.0.0.1" + p, "Origin: http://attacker.example"}, 403, 403);
        // Any Origin is refused, even one that names this very server, since the header itself
        // marks the request as a web page's.
        add("Origin of loopback", {"Host: 127.0.0.1" + p, "Origin: http://127.0.0.1" + p}, 403, 403);
        add("null Origin", {"Origin: null"}, 403, 403);
        const QByteArray hostName = QHostInfo::localHostName().toUtf8();
        // A machine that calls itself localhost is left out, because that name is accepted on
        // loopback too and the 403 expected here would be wrong.
        if (!hostName.isEmpty() && hostName != "localhost") {
            add("this machine's name", {"Host: " + hostName + p}, 403, 200);
            add("this machine's name with an Origin", {"Host: " + hostName + p, "Origin: http://" + hostName + p}, 403, 403);
        }
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            // Loopback addresses have their own cases above, and link-local ones are left out.
            if (address.isLoopback() || address.isLinkLocal()) continue;
            const QByteArray text = address.toString().toUtf8();
            // An IPv6 address needs brackets in a Host header, or its colons could not be told
            // from the one before the port.
            add("interface address " + text,
                {"Host: " + (address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + text + "]" : text) + p}, 403, 200);
        }
        return cases;
    };

    // The table is built inside the lambda, so the second call sees the port of the restarted
    // host.
    auto check = [&](bool localNetwork) {
        for (const Case& c : casesFor(port)) {
            const int status = localNetwork ? c.networkStatus : c.loopbackStatus;
            for (const QByteArray& target : {QByteArray("/v1/tasks"), QByteArray("/health")}) {
                // The token is valid in every case, so a 403 can only come from the Host or
                // Origin. The health path is tried as well: it needs no token, but is not exempt
                // from this check.
                QByteArray request = "GET " + target + " HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n";
                for (const QByteArray& header : c.headers) request += header + "\r\n";
                const auto reply = TaskTest::parseReply(exchange(port, request + "\r\n"));
                ASSERT_TRUE(reply) << c.label.constData();
                EXPECT_EQ(reply->status, status) << c.label.constData() << " " << target.constData()
                                                 << (localNetwork ? " (local network)" : " (loopback)");
                if (status == 403) {
                    EXPECT_EQ(reply->statusLine, "HTTP/1.1 403 Forbidden");
                    EXPECT_EQ(errorOf(*reply), "Only local clients may use the task API.");
                }
            }
        }
    };
    check(false);
    startHost(0, true);
    check(true);
}

TEST_F(TaskAPIServerTest, LoopbackOnlyListensOnBothLoopbackAddresses) {
    RawConnection v6(port, QStringLiteral("::1"));
    // Skips only when the machine has no ::1 at all. If the address exists and the connection
    // still failed, the assertion below reports it.
    if (!v6.isConnected() && !QNetworkInterface::allAddresses().contains(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    ASSERT_TRUE(v6.isConnected());
    v6.send("GET /health HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(v6.waitForClose());
    EXPECT_EQ(v6.received(), healthReply);
    EXPECT_EQ(exchange(port, "GET /health HTTP/1.1\r\n\r\n"), healthReply);
}

TEST_F(TaskAPIServerTest, LocalNetworkAccessFollowsTheFlag) {
    QString lanAddress;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) lanAddress = address.toString();
    if (lanAddress.isEmpty()) GTEST_SKIP() << "this machine has no network address besides loopback";
    const QByteArray health = "GET /health HTTP/1.1\r\n\r\n";

    // Without the flag the connection itself must fail. An HTTP refusal would mean that the server
    // listens on the network address.
    EXPECT_FALSE(RawConnection(port, lanAddress).isConnected());
    EXPECT_EQ(exchange(port, health), healthReply);

    startHost(0, true);
    RawConnection lan(port, lanAddress);
    ASSERT_TRUE(lan.isConnected());
    lan.send(health);
    ASSERT_TRUE(lan.waitForClose());
    EXPECT_EQ(lan.received(), healthReply);
}

TEST_F(TaskAPIServerTest, PortInUseIsReportedAsFailed) {
    TaskAPIHost::Options options;
    options.folder = dir.path();
    // The port the fixture's host already listens on, so the second start cannot succeed.
    options.port = port;
    TaskAPIHost second(options);
    const auto started = second.start();
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().isEmpty());
    EXPECT_EQ(exchange(port, "GET /health HTTP/1.1\r\n\r\n"), healthReply); // the first one is unaffected
}

} // namespace

namespace {

// The stand-alone host that other programs' tests start.
TEST(TaskAPITestHost, ServesAFolderUntilItsInputEnds) {
    // The environment variable takes precedence over the path compiled in, so a build folder that
    // was moved can still be tested.
    const QString program = qEnvironmentVariable("QUORLIN_TEST_BINARY_DIR", QStringLiteral(QUORLIN_BINARY_DIR_FALLBACK)) +
                            "/Tests/TaskIntegrationTests/TaskAPITestHost";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "TaskAPITestHost is not built";
    QTemporaryDir dir;
    QProcess host;
    host.start(program, {"--folder", dir.path(), "--token", "t0ken"});
    // The host prints its first line once it listens, so waiting for that line replaces guessing
    // how long the start takes.
    ASSERT_TRUE(waitUntil([&] { return host.canReadLine(); }, 10000)) << host.readAllStandardError().toStdString();
    const QByteArray line = host.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("listening "));
    // "listening " is 10 characters long; what follows is the port.
    const quint16 port = quint16(line.mid(10).toUInt());
    const auto created = TaskTest::parseReply(
        TaskTest::exchange(port, TaskTest::request("POST", "/v1/tasks", "t0ken", R"({"title":"from outside"})")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 201);
    // The end of its standard input is the host's signal to stop, so it also stops when the
    // program that started it goes away.
    host.closeWriteChannel();
    EXPECT_TRUE(waitUntil([&] { return host.state() == QProcess::NotRunning; }, 5000));
    // It must end by itself with code 0; a crash would also have reached NotRunning.
    EXPECT_EQ(host.exitCode(), 0);
    EXPECT_TRUE(readFileBytes(dir.filePath("tasks.json")).contains("from outside"));
}

} // namespace

namespace {

// kill -9 in the middle of a burst of changes: the file left behind decodes, holds every change acknowledged before
// a save known to have completed, and nothing that was never sent.
TEST(TaskAPITestHost, KilledDuringABurstLeavesAWholeFile) {
    const QString program = qEnvironmentVariable("QUORLIN_TEST_BINARY_DIR", QStringLiteral(QUORLIN_BINARY_DIR_FALLBACK)) +
                            "/Tests/TaskIntegrationTests/TaskAPITestHost";
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "TaskAPITestHost is not built";
    QTemporaryDir dir;
    QProcess host;
    host.start(program, {"--folder", dir.path(), "--token", "t0ken"});
    ASSERT_TRUE(waitUntil([&] { return host.canReadLine(); }, 10000)) << host.readAllStandardError().toStdString();
    const quint16 port = quint16(host.readLine().trimmed().mid(10).toUInt());
    // True only for an acknowledged create. The 2000 bytes of notes make the file grow to about
    // 300 KB by the 150th task, so that a save takes long enough for the kill to fall into one.
    auto create = [&](int i) {
        const QByteArray body = "{\"title\":\"burst " + QByteArray::number(i) + "\",\"notes\":\"" + QByteArray(2000, 'n') + "\"}";
        const auto reply = TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request("POST", "/v1/tasks", "t0ken", body)));
        return reply && reply->status == 201;
    };
    const QString file = dir.filePath("tasks.json");
    // Reads the file while the host may be replacing it, which works because a new list is renamed
    // into place whole.
    auto decoded = [&] { return decodeTaskList(readFileBytes(file)); };

    constexpr int settled = 150;
    for (int i = 0; i < settled; ++i) ASSERT_TRUE(create(i));
    // A save that holds the last acknowledged change has completed once the file shows it.
    ASSERT_TRUE(waitUntil([&] { const auto list = decoded(); return list && list->size() == settled; }, 10000));

    // The number of acknowledged tasks, written by the burst thread and read here. After task 250
    // is answered it is 251.
    std::atomic<int> sent = settled;
    std::thread burst([&] {
        // The first create without a 201 ends the loop. That is how the thread notices that the
        // host was killed.
        for (int i = settled; i < settled + 2000 && create(i); ++i) sent = i + 1;
    });
    // More than 100 further creates must be answered first, so that the kill falls in the middle
    // of steady writing, not at its start.
    waitUntil([&] { return sent > settled + 100; }, 10000);
    ::kill(pid_t(host.processId()), SIGKILL);
    // Joined before the file is judged, so that "sent" has its final value in the comparison
    // below.
    burst.join();
    host.waitForFinished(5000);

    const auto list = decoded();
    ASSERT_TRUE(list) << list.error().description().toStdString();
    ASSERT_GE(list->size(), settled);
    ASSERT_LE(list->size(), sent + 1); // at most the one in flight beyond the acknowledged ones
    // Titles must run from 0 without a gap, so a change lost between two kept ones fails even when
    // the total is in range.
    for (int i = 0; i < list->size(); ++i) EXPECT_EQ((*list)[i].title, QStringLiteral("burst %1").arg(i));
}

} // namespace

namespace {

// The application starts other programs while the task API serves: from its fork to its exec a child holds a copy
// of every descriptor. A connection closed meanwhile stays registered with its worker's epoll (the registration
// goes with the socket's last descriptor, the child's), and what the client sends afterwards is reported for it.
TEST_F(TaskAPIServerTest, AConnectionClosedWhileAChildHoldsItsSocketIsNeverReportedAgain) {
    for (int round = 0; round < 4; ++round) { // on whichever workers the connections land
        RawConnection client(port);
        ASSERT_TRUE(client.isConnected());
        // The head lacks its blank line, so the server has to keep the connection open and wait
        // when the child is forked.
        ASSERT_TRUE(client.send("GET /health HTTP/1.1\r\n"));
        ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 1; })) << round;
        // The child blocks on the reading end until the parent closes the writing end, which lets
        // the parent decide how long the copied descriptors live.
        int hold[2];
        ASSERT_EQ(::pipe(hold), 0);
        const pid_t child = ::fork(); // a program being started: it holds the descriptors until it goes
        if (child == 0) {
            ::close(hold[1]);
            char none = 0;
            // The child has closed its own copy of the writing end, or this read would never see
            // the end of the pipe. After a fork in a program with threads it may use only
            // async-signal-safe calls, and it leaves through _exit so that no test cleanup runs
            // twice.
            [[maybe_unused]] const ssize_t n = ::read(hold[0], &none, 1);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        ::close(hold[0]);
        // The blank line completes the request, so the server answers and closes its descriptor
        // while the child still holds the same socket.
        ASSERT_TRUE(client.send("\r\n"));
        EXPECT_TRUE(client.waitForClose()) << round;
        EXPECT_EQ(client.received(), healthReply) << round;
        ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 0; })) << round; // closed on its side
        // Bytes and the end of the client's side reach the socket the child still holds.
        EXPECT_TRUE(client.send("more"));
        // Ending the client's side raises another event on the socket, in addition to the bytes
        // just sent.
        client.shutdownWrite();
        // A new request must still be served while the old socket is held; a worker that acted on
        // the closed connection's events could fail here.
        EXPECT_EQ(call("GET", "/health").status, 200) << round;
        ::close(hold[1]);
        ::waitpid(child, nullptr, 0);
        // Asked again once the child has been reaped and the last descriptor of the old socket is
        // gone.
        EXPECT_EQ(call("GET", "/health").status, 200) << round;
    }
}

} // namespace
