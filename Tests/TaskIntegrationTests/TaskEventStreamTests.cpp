// The event stream "/v1/tasks/events": exact bytes over raw sockets, and a real event-stream client (Node.js).
#include "TaskAPIFixture.h"

#include "Support/ExpectedLog.h"
#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using TaskTest::RawConnection;

// Must match the server's first bytes exactly, because events() cuts off this many bytes without
// looking at them.
QByteArray streamOpening() { return HTTPResponse::eventStreamHeader + "retry: 3000\n\n"; }

class TaskEventStreamTest : public TaskAPIFixture {
protected:
    // Short enough for the keep-alive test to see a comment within its wait. The comments can
    // therefore turn up in the other tests' streams too, which is why events() takes them out.
    double keepaliveInterval() const override { return 0.2; }

    // Returns once the opening has arrived and the server counts a subscriber, so a change made
    // afterwards reaches the stream live. With another stream already open the count is above zero
    // from the start; a test that needs both subscribed waits for the exact number itself.
    std::unique_ptr<RawConnection> openStream(const QList<QByteArray>& headers = {}, const QByteArray& target = "/v1/tasks/events") {
        auto stream = std::make_unique<RawConnection>(port);
        stream->send(TaskTest::request("GET", target, token, {}, headers));
        EXPECT_TRUE(stream->waitFor(streamOpening()));
        EXPECT_TRUE(waitUntil([&] { return host->server().subscriberCount() > 0; }));
        return stream;
    }
    // The data keys stand in alphabetical order, as the comparison is byte for byte. event(id, 2,
    // "created") gives the lines "id: 2", "event: task-changed" and the JSON with revision 2,
    // closed by an empty line.
    static QByteArray event(const QString& id, quint64 revision, const char* action) {
        return "id: " + QByteArray::number(revision) + "\nevent: task-changed\ndata: {\"action\":\"" + action +
               "\",\"revision\":" + QByteArray::number(revision) + ",\"taskId\":\"" + id.toLatin1() + "\"}\n\n";
    }
    // The stream's bytes after the opening, without keep-alive comments.
    static QByteArray events(const RawConnection& stream) {
        QByteArray bytes = stream.received();
        bytes.remove(0, streamOpening().size());
        return bytes.replace(HTTPResponse::keepaliveComment, "");
    }
};

TEST_F(TaskEventStreamTest, OpensWithTheExactHeadAndCarriesLiveChangesOnly) {
    createTask(R"({"title":"before"})");
    auto stream = openStream();
    EXPECT_TRUE(stream->received().startsWith(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: keep-alive\r\n\r\nretry: 3000\n\n"));
    const QString id = createTask(R"({"title":"after"})").value("id").toString();
    ASSERT_TRUE(stream->waitFor("\n\n", 5000) && stream->waitFor("created"));
    // The task made before the stream opened took revision 1. A stream that names no starting
    // revision gets no replay, so revision 2 is the first it hears of.
    EXPECT_EQ(events(*stream), event(id, 2, "created"));
}

TEST_F(TaskEventStreamTest, ReplaysWhatWasMissedThenGoesLive) {
    const QString a = createTask(R"({"title":"a"})").value("id").toString();
    const QString b = createTask(R"({"title":"b"})").value("id").toString();
    // Revisions so far: a is 1, b is 2, this patch makes a 3 and the delete below makes b 4.
    ASSERT_EQ(call("PATCH", "/v1/tasks/" + a.toLatin1(), R"({"title":"a2"})").status, 200);
    ASSERT_EQ(call("DELETE", "/v1/tasks/" + b.toLatin1()).status, 204);

    // Starting after 0 asks for everything. A replay tells each task once at its latest revision,
    // so 1 and 2 are absent, and the action reads "changed" even for the deleted task.
    auto all = openStream({"Last-Event-ID: 0"});
    ASSERT_TRUE(all->waitFor(event(b, 4, "changed")));
    EXPECT_EQ(events(*all), event(a, 3, "changed") + event(b, 4, "changed")); // latest revision only, tombstones too

    // The query parameter does the same work as the header. The bound is exclusive: after 3 leaves
    // just revision 4.
    auto resumed = openStream({}, "/v1/tasks/events?changedAfter=3");
    ASSERT_TRUE(resumed->waitFor(event(b, 4, "changed")));
    EXPECT_EQ(events(*resumed), event(b, 4, "changed"));

    // Both streams have finished their replay, so this one comes live and carries its real action,
    // "created", instead of "changed".
    const QString c = createTask(R"({"title":"c"})").value("id").toString();
    ASSERT_TRUE(all->waitFor(event(c, 5, "created")));
    ASSERT_TRUE(resumed->waitFor(event(c, 5, "created")));
    // Comparing the whole sequence shows that nothing was lost or sent twice where the replay
    // handed over to live changes.
    EXPECT_EQ(events(*all), event(a, 3, "changed") + event(b, 4, "changed") + event(c, 5, "created"));
}

// A change undone because its write failed is told neither live nor in a replay; the next change is.
TEST_F(TaskEventStreamTest, AChangeThatCouldNotBeSavedIsNeverTold) {
    const ExpectedLog tasksNotSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"),
                                    QStringLiteral("Could not save tasks"));
    auto live = openStream();
    {
        // The failure lasts as long as this block, so the create further down is saved again.
        // ENOSPC is what turns into status 507.
        FailingSyncs full;
        full.failWith(ENOSPC);
        ASSERT_EQ(call("POST", "/v1/tasks", R"({"title":"lost"})").status, 507);
    }
    // Opened after the failed post: a replay from 0 would show the lost task if any trace of it
    // had stayed in the list.
    auto replayed = openStream({"Last-Event-ID: 0"});
    const QJsonObject saved = createTask(R"({"title":"saved"})");
    // The revision comes from the reply, so the test does not depend on whether the undone change
    // used up a number.
    const QByteArray told = event(saved.value("id").toString(), quint64(saved.value("revision").toInteger()), "created");
    ASSERT_TRUE(live->waitFor(told));
    ASSERT_TRUE(replayed->waitFor(told));
    EXPECT_EQ(events(*live), told);
    EXPECT_EQ(events(*replayed), told);
}

TEST_F(TaskEventStreamTest, RefusedStreams) {
    struct Case { QByteArray method, target; QList<QByteArray> headers; int status; const char* error; };
    // In the first case changedAfter is valid, yet the bad header decides, so the header wins over
    // the query. An empty header is refused instead of counting as absent, and the error names
    // Last-Event-ID even when the bad value came from the query.
    const QList<Case> cases{
        {"GET", "/v1/tasks/events?changedAfter=1", {"Last-Event-ID: one"}, 400, "Last-Event-ID must be a non-negative integer"},
        {"GET", "/v1/tasks/events?changedAfter=x", {}, 400, "Last-Event-ID must be a non-negative integer"},
        {"GET", "/v1/tasks/events", {"Last-Event-ID: "}, 400, "Last-Event-ID must be a non-negative integer"},
        {"POST", "/v1/tasks/events", {}, 405, "Method not allowed."},
        {"GET", "/v1/tasks/events/", {}, 404, "Endpoint not found."},
    };
    for (const Case& c : cases) {
        const auto reply = call(c.method, c.target, {}, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.target.toStdString();
        EXPECT_EQ(errorOf(reply), c.error);
    }
    EXPECT_EQ(call("GET", "/v1/tasks/events", {}, {}, "wrong").status, 401);
    // None of the refusals above may leave a subscriber behind.
    EXPECT_EQ(host->server().subscriberCount(), 0);
}

TEST_F(TaskEventStreamTest, EveryStreamGetsEveryChangeInRevisionOrder) {
    // The three creates take revisions 1 to 3, so the first change the streams can see is 4.
    const QString blocker = createTask(R"({"title":"blocker"})").value("id").toString();
    const QString one = createTask(("{\"title\":\"one\",\"blockedByTaskId\":\"" + blocker + "\"}").toUtf8()).value("id").toString();
    const QString two = createTask(("{\"title\":\"two\",\"blockedByTaskId\":\"" + blocker + "\"}").toUtf8()).value("id").toString();
    auto first = openStream();
    auto second = openStream();
    // openStream() is already satisfied by the first subscriber; without this wait the second
    // stream could miss the delete.
    ASSERT_TRUE(waitUntil([&] { return host->server().subscriberCount() == 2; }));

    ASSERT_EQ(call("POST", "/v1/tasks/" + one.toLatin1() + "/complete").status, 400); // blocked: no event
    ASSERT_EQ(call("DELETE", "/v1/tasks/" + blocker.toLatin1()).status, 204);
    ASSERT_EQ(call("POST", "/v1/tasks/" + one.toLatin1() + "/complete").status, 200);
    // Deleting the blocker is one request but three changes: the delete itself, then an update for
    // each task that waited on it. The refused complete took no revision, or these numbers would
    // be one higher.
    const QByteArray expected = event(blocker, 4, "deleted") + event(one, 5, "updated") + event(two, 6, "updated") +
                                event(one, 7, "completed");
    for (auto* stream : {first.get(), second.get()}) {
        ASSERT_TRUE(stream->waitFor(event(one, 7, "completed")));
        EXPECT_EQ(events(*stream), expected);
    }
}

TEST_F(TaskEventStreamTest, KeepaliveCommentsWhileQuietAndClientBytesAreIgnored) {
    auto stream = openStream();
    // Bytes sent after the request must neither end the stream nor cost it its subscription.
    stream->send("anything the client says\n");
    ASSERT_TRUE(stream->waitFor(": keepalive\n\n", 3000));
    EXPECT_FALSE(stream->peerClosed());
    EXPECT_EQ(host->server().subscriberCount(), 1);
    stream->close();
    EXPECT_TRUE(waitUntil([&] { return host->server().subscriberCount() == 0; }));
}

TEST_F(TaskEventStreamTest, StoppingTheServerClosesEveryStream) {
    auto first = openStream();
    auto second = openStream();
    host->stop();
    EXPECT_TRUE(first->waitForClose());
    EXPECT_TRUE(second->waitForClose());
}

// A low backlog limit, so that a reader which stalls goes over it after a modest number of events.
class SlowReaderTest : public TaskEventStreamTest {
protected:
    TaskAPILimits limits() const override {
        TaskAPILimits l;
        l.maximumStreamBacklog = 4096;
        return l;
    }
};

TEST_F(SlowReaderTest, AStreamWhoseReaderStallsIsDropped) {
    const QJsonObject task = createTask(R"({"title":"changing"})");
    // A reader with a tiny receive window that never reads.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect(), because the receive window is agreed while the connection is made.
    const int small = 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QByteArray request = TaskTest::request("GET", "/v1/tasks/events", token);
    ASSERT_EQ(::send(fd, request.constData(), size_t(request.size()), 0), request.size());
    // Makes sure the stalled reader is subscribed first, since openStream() below would be content
    // with either of the two.
    ASSERT_TRUE(waitUntil([&] { return host->server().subscriberCount() == 1; }));
    auto healthy = openStream();
    ASSERT_EQ(host->server().subscriberCount(), 2);

    // The task's change as the store reports it, over and over, without writing the file each time.
    const TaskChange change{*Json::parseUuid(task.value("id").toString()), quint64(task.value("revision").toInteger()),
                            TaskChangeAction::updated};
    // Ends as soon as one stream is dropped. The cap on the rounds makes a server that drops
    // nobody fail at the count below instead of looping forever.
    for (int round = 0; round < 2000 && host->server().subscriberCount() == 2; ++round) {
        // With a 36-character id an event is about 115 bytes, so a round adds some 11 kB per
        // stream. The socket buffers must fill before the server's own backlog grows, hence many
        // rounds.
        for (int j = 0; j < 100; ++j) host->store().onChange(change);
        // Reading in each round keeps this stream's backlog down; without it the healthy stream
        // could be dropped as well.
        healthy->poll();
        // The condition is never true: this just gives the event loop a moment, so that the server
        // can write.
        waitUntil([] { return false; }, 1);
    }
    EXPECT_EQ(host->server().subscriberCount(), 1); // the stalled one went, the reading one stays
    EXPECT_FALSE(healthy->poll());
    ::close(fd);
}

// A real event-stream client: named events, Authorization through its fetch, and resuming with Last-Event-ID
// after the server went away and came back.
TEST_F(TaskEventStreamTest, NodeEventSourceClientResumesAfterARestart) {
    const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/sse-client.mjs";
    const QString modules = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../node_modules/eventsource";
    if (!TaskTest::haveProgram("node")) GTEST_SKIP() << "Node.js is not installed; the event-stream client test needs it";
    if (!QFileInfo::exists(modules)) GTEST_SKIP() << "Tests/node_modules/eventsource is missing (run npm ci in Tests)";

    QProcess client;
    QByteArray lines;
    // Output arrives in arbitrary pieces. Collecting all of it lets the later checks search and
    // count over the client's whole run.
    QObject::connect(&client, &QProcess::readyReadStandardOutput, [&] { lines += client.readAllStandardOutput(); });
    client.start("node", {script, QStringLiteral("http://127.0.0.1:%1/v1/tasks/events").arg(port), QString::fromLatin1(token)});
    // The first task must wait for this line: a client without a last event id gets live changes
    // only and would miss revision 1.
    ASSERT_TRUE(waitUntil([&] { return lines.contains("open\n"); }, 15000)) << client.readAllStandardError().toStdString();

    const QString a = createTask(R"({"title":"a"})").value("id").toString();
    ASSERT_TRUE(waitUntil([&] { return lines.contains("\"revision\":1"); }, 5000));
    EXPECT_TRUE(lines.contains("{\"id\":\"1\",\"data\":{\"action\":\"created\",\"revision\":1,\"taskId\":\"" + a.toLatin1() + "\"}}"));

    // The server goes away; changes happen meanwhile; a new server comes up on the same port.
    const quint16 samePort = port;
    // The host goes before the folder is opened again below, so that two stores do not work on the
    // same list.
    host.reset();
    {
        TaskStore offline(dir.path());
        // An update without any new values still counts as a change and takes revision 2; the
        // create after it takes 3.
        ASSERT_TRUE(offline.update(QUuid(a), {}));
        ASSERT_TRUE(offline.create(TaskTest::titled("b")));
    }
    // The client reconnects to the address it was started with, so the new server has to listen on
    // the old port.
    startHost(samePort);
    // The second "open" is the reconnect. The stream's opening asks for a 3000 ms pause before it,
    // which the timeout leaves room for.
    ASSERT_TRUE(waitUntil([&] { return lines.count("open\n") == 2; }, 15000)) << client.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return lines.contains("\"revision\":3"); }, 5000));
    EXPECT_TRUE(lines.contains("{\"id\":\"2\",\"data\":{\"action\":\"changed\",\"revision\":2,\"taskId\":\"" + a.toLatin1() + "\"}}"));
    EXPECT_EQ(lines.count("\"revision\":1"), 1); // resumed after revision 1, not from the start

    // The client reconnects on its own and would not end by itself.
    client.kill();
    client.waitForFinished(3000);
}

} // namespace
