/*
 * Runs the task sync against a fake server inside the test process and a task store in a temporary
 * folder, and checks what reaches each side. A test sets the page the server will answer with,
 * starts or requests a pass, waits for its end, then looks at the store, the sync's state and the
 * recorded requests. The script is shared with the server's threads, so it is accessed under its
 * mutex. A local change leads to a pass only after a delay, so those tests wait for a sign of the
 * pass before waiting for its end. The last tests call parsing and storage functions directly.
 */
#include "TaskIntegration/VarnelTaskSync.h"

#include "FakeVarnelServer.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeSystemWake.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>

namespace {

using TaskTest::local;

// The server side of a test: the page the list request answers with, and what status requests answer.
struct ServerScript {
    // Guards the fields below: tests change them while the server's threads may be answering.
    QMutex mutex;
    QByteArray page = R"({"tasks":[],"nextSince":0,"more":false})";
    int listStatus = 200;
    int patchStatus = 200;
    QSemaphore* gate = nullptr; // when set, list requests wait for a release

    // Runs on a server thread. A list request gets the scripted page as it stands once the gate
    // lets it through; a status request gets its own id and status echoed, with the stamp
    // "pushed", which differs from the stamps the tests put in pages.
    FakeVarnelServer::Reply answer(const FakeVarnelServer::Request& request) {
        QSemaphore* waitFor = nullptr;
        {
            QMutexLocker lock(&mutex);
            waitFor = request.method == "GET" ? gate : nullptr;
        }
        // Waits without holding the mutex; otherwise a test could not change the script, or clear
        // the gate, while a request is held here.
        if (waitFor) waitFor->acquire();
        QMutexLocker lock(&mutex);
        if (request.method == "GET") return {listStatus, page};
        // The last path segment: "/v1/tasks/42" gives "42", which goes into the reply unquoted, as
        // a JSON number.
        const QByteArray id = request.target.mid(request.target.lastIndexOf('/') + 1);
        const QByteArray status = QJsonDocument::fromJson(request.body).object().value("status").toString().toUtf8();
        return {patchStatus, "{\"id\":" + id + ",\"title\":\"server\",\"status\":\"" + status + "\",\"savedAt\":\"pushed\"}"};
    }
};

// Builds a list reply from ready-made JSON objects, which are inserted as they are, so a test can
// leave out fields or give them odd values.
QByteArray page(const QList<QByteArray>& tasks, qint64 nextSince, bool more = false) {
    QByteArray joined;
    for (const QByteArray& t : tasks) joined += (joined.isEmpty() ? "" : ",") + t;
    return "{\"tasks\":[" + joined + "],\"nextSince\":" + QByteArray::number(nextSince) + ",\"more\":" + (more ? "true" : "false") + "}";
}

// Members are destroyed in reverse order, so the sync goes before the store it was given by
// reference, and both go before the server and the folder.
class VarnelTaskSyncTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ServerScript script;
    // After the script, so it stops before the script goes: its threads answer requests with it until then.
    FakeVarnelServer server;
    // One clock for the store and the sync. It gives the tests an exact time to compare with, as
    // in synced(time.now).
    TaskTest::ManualClock time;
    std::shared_ptr<FakeSystemWake> wake = std::make_shared<FakeSystemWake>();
    std::unique_ptr<TaskStore> store;
    std::unique_ptr<VarnelTaskSync> sync;

    void SetUp() override {
        server.setHandler([this](const FakeVarnelServer::Request& r) { return script.answer(r); });
        store = std::make_unique<TaskStore>(dir.path(), time.clock(), TaskTest::calendar());
        makeSync();
    }
    // By default an hour lies between passes, so the timer stays out of tests that count requests.
    // The wake and debounce delays are cut to 30 ms to keep the waits short.
    void makeSync(int passIntervalMs = 3'600'000, int backoffFirstMs = 60'000, int backoffLimitMs = 30 * 60'000) {
        VarnelSyncTiming timing;
        timing.passIntervalMs = passIntervalMs;
        timing.backoffFirstMs = backoffFirstMs;
        timing.backoffLimitMs = backoffLimitMs;
        timing.wakeDelayMs = 30;
        timing.debounceDelayMs = 30;
        // The old sync must be gone before the next is built: both would work on the same store
        // and the same folder. Assigning alone would construct the new one first.
        sync.reset();
        sync = std::make_unique<VarnelTaskSync>(*store, dir.path(), VarnelClient::liveTransport(), timing,
                                                TaskTest::calendar(), time.clock());
        sync->setSystemWake(wake);
    }
    void setListStatus(int status) {
        QMutexLocker lock(&script.mutex);
        script.listStatus = status;
    }
    void setPage(const QByteArray& body) {
        QMutexLocker lock(&script.mutex);
        script.page = body;
    }
    // Starts with the fake server and waits for the first pass.
    void startSynced() {
        // The server and token are set before the start, so the first pass has somewhere to go. A
        // failed ASSERT in a helper like this one leaves just the helper; the calling test runs
        // on.
        sync->configure(server.url().toString(), QStringLiteral("tok"));
        sync->start();
        ASSERT_TRUE(waitForPassEnd());
    }
    // Also true at once when no pass has begun. After a local change, first wait for a request or
    // a patch to show up, or this returns before the debounced pass starts.
    bool waitForPassEnd(int timeoutMs = 10000) {
        return waitUntil([&] { return !sync->isPassInFlight(); }, timeoutMs);
    }
    // Requests a pass and waits for it to end.
    void passNow() {
        sync->syncNow();
        // The pass must already be in flight when syncNow returns; without that the wait below
        // could succeed before anything ran.
        ASSERT_TRUE(sync->isPassInFlight());
        ASSERT_TRUE(waitForPassEnd());
    }
    // Finds the local twin of a server task by its link: source "varnel" and, for id 42, external
    // id "task-42". The result is a copy, so it has to be fetched again after a pass to see
    // changes.
    std::optional<QuorlinTask> linked(qint64 id) const {
        for (const QuorlinTask& t : store->tasks())
            if (t.source == "varnel" && t.externalId == "task-" + QString::number(id)) return t;
        return std::nullopt;
    }
    // The pushes among the recorded requests, in the order the server lists them, so last() is the
    // latest one.
    QList<FakeVarnelServer::Request> patches() const {
        QList<FakeVarnelServer::Request> out;
        for (const auto& r : server.requests())
            if (r.method == "PATCH") out.append(r);
        return out;
    }
};

TEST_F(VarnelTaskSyncTest, ConfigurationDecidesTheStatus) {
    EXPECT_EQ(sync->status(), VarnelSyncStatus::off());
    struct Case { QString url; std::optional<QString> token; VarnelSyncStatus status; };
    const QList<Case> cases{
        {"", "tok", VarnelSyncStatus::off()},
        {"http://h", std::nullopt, VarnelSyncStatus::off()},
        {"http://h", "", VarnelSyncStatus::off()},
        {"h.example", "tok", VarnelSyncStatus::failed(VarnelTaskSync::invalidURLMessage)},
        {"ftp://h.example", "tok", VarnelSyncStatus::failed(VarnelTaskSync::invalidURLMessage)},
        {"HTTP://h.example", "tok", VarnelSyncStatus::failed(VarnelTaskSync::invalidURLMessage)},
        {"http://", "tok", VarnelSyncStatus::failed(VarnelTaskSync::invalidURLMessage)},
        {" \nhttps://h.example/// ", "tok", VarnelSyncStatus::idle()},
    };
    for (const Case& c : cases) {
        // The same sync takes the cases in turn, so each status must also replace the one before
        // it: the last, valid address has to clear the earlier failure.
        sync->configure(c.url, c.token);
        EXPECT_EQ(sync->status(), c.status) << c.url.toStdString();
    }
    // Surrounding white space and all three trailing slashes are gone from the stored address.
    EXPECT_EQ(sync->state().serverURL, "https://h.example");
    EXPECT_EQ(server.requestCount(), 0); // not started: no pass
}

TEST_F(VarnelTaskSyncTest, SameConfigurationTwiceRequestsNoPass) {
    startSynced();
    const int requests = server.requestCount();
    EXPECT_EQ(requests, 1);
    // The extra slash is trimmed before the comparison, so this counts as the same server.
    sync->configure(server.url().toString() + "/", QStringLiteral("tok"));
    EXPECT_FALSE(sync->isPassInFlight());
    // The condition is never true, so this simply lets 100 ms go by: enough for a pass delayed by
    // the 30 ms debounce to show itself.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(server.requestCount(), requests);
}

// Three tasks cover the import choices: open with every field, done, and open with neither due
// date nor stamp.
TEST_F(VarnelTaskSyncTest, PullCreatesLinkedTasksAndStoresTheCursor) {
    setPage(page({R"({"id":42,"title":"T","status":"open","due":"2024-05-01T09:30","savedAt":"a","notes":"n","link":"https://x"})",
                  R"({"id":43,"title":"Done elsewhere","status":"done","savedAt":"a"})",
                  R"({"id":44,"title":"No due","status":"open"})"},
                 5));
    startSynced();
    // A fresh state starts at cursor 0, so the first pull asks for everything.
    EXPECT_EQ(server.requests().first().target, "/v1/tasks?since=0&limit=200");
    EXPECT_EQ(server.requests().first().authorization, "Bearer tok");
    EXPECT_EQ(sync->status(), VarnelSyncStatus::synced(time.now));

    const auto task = linked(42);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, "T");
    EXPECT_EQ(task->dueAt, local(2024, 5, 1, 9, 30));
    EXPECT_EQ(task->dueHasTime, true);
    EXPECT_EQ(task->notes, "n\nhttps://x");
    EXPECT_FALSE(linked(43)); // done on the server and unknown here: not imported
    // A task without a due date still gets one, at noon on the day the test expects.
    EXPECT_EQ(linked(44)->dueAt, local(2025, 3, 12, 12, 0));
    EXPECT_EQ(sync->state().cursor, 5);
    // Task 43 was not imported, yet its status and stamp are remembered, since the known list
    // follows the server's tasks rather than the local ones.
    EXPECT_EQ(sync->state().known.value("43"), (VarnelSyncState::Known{"done", "a"}));

    // The file must hold the whole state, so that a later start can go on from cursor 5.
    const auto saved = VarnelSyncState::load(sync->stateFilePath());
    EXPECT_EQ(saved, sync->state());
    EXPECT_FALSE(readFileBytes(sync->stateFilePath()).contains('\n')); // compact
}

TEST_F(VarnelTaskSyncTest, LocalCompletionIsPushedAndServerContentWins) {
    setPage(page({R"({"id":42,"title":"T","status":"open","savedAt":"a"})"}, 5));
    startSynced();
    const QUuid id = linked(42)->id;

    TaskPatch complete;
    complete.completed = true;
    // Edited along with the completion to show that a push carries the status alone: the body
    // checked below has no title.
    complete.title = "local edit";
    ASSERT_TRUE(store->update(id, complete));
    // With an empty page the coming pass learns nothing from the server, so the push rests on the
    // local change alone.
    setPage(page({}, 5));
    ASSERT_TRUE(waitUntil([&] { return !patches().isEmpty(); })); // the local change requests a pass
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_EQ(patches().last().target, "/v1/tasks/42");
    EXPECT_EQ(patches().last().body, R"({"status":"done"})");
    // The reply to the push carried the stamp "pushed", but "a" stays. The known status does
    // become "done", which keeps the same completion from being pushed again.
    EXPECT_EQ(sync->state().known.value("42"), (VarnelSyncState::Known{"done", "a"})); // keeps the pulled stamp

    // The server then saves new content, still done: content applied, completion left alone.
    setPage(page({R"({"id":42,"title":"Server title","status":"done","savedAt":"b"})"}, 6));
    passNow();
    EXPECT_EQ(linked(42)->title, "Server title");
    EXPECT_TRUE(linked(42)->completedAt);
    // Still the one push from before: applying the server's content to the store must not be taken
    // for a local change and sent back.
    EXPECT_EQ(patches().size(), 1);

    // Reopened on the server.
    setPage(page({R"({"id":42,"title":"Server title","status":"open","savedAt":"c"})"}, 7));
    passNow();
    EXPECT_FALSE(linked(42)->completedAt);
}

// Importing and comparing treat a status like "someday" differently: it is not "open" enough to
// create a local task, but an existing open twin makes the sync write "open" to the server.
TEST_F(VarnelTaskSyncTest, ServerStatusesOtherThanDoneCountAsOpenAndArePushedBack) {
    setPage(page({R"({"id":9,"title":"odd","status":"someday","savedAt":"a"})"}, 1));
    sync->configure(server.url().toString(), QStringLiteral("tok"));
    sync->start();
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_FALSE(linked(9)); // no twin and not "open": not imported
    // A hand-made twin of server task 9. The link fields alone tie the two together, and creating
    // it is the local change that requests the next pass.
    TaskInput input = TaskTest::titled("odd");
    input.source = "varnel";
    input.externalId = "task-9";
    ASSERT_TRUE(store->create(input));
    ASSERT_TRUE(waitUntil([&] { return !patches().isEmpty(); }));
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_EQ(patches().last().body, R"({"status":"open"})");
}

TEST_F(VarnelTaskSyncTest, DeletedLocallyIsNotPushedAndComesBackWhenTheServerChanges) {
    setPage(page({R"({"id":42,"title":"T","status":"open","savedAt":"a"})"}, 5));
    startSynced();
    ASSERT_TRUE(store->deleteTask(linked(42)->id));
    setPage(page({}, 5));
    // No patch is expected here, so the second list request is the sign that the pass after the
    // deletion has begun.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= 2; }));
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_TRUE(patches().isEmpty());
    // The new stamp "b" is what brings the task back; the pass before this one got an empty page
    // and left it deleted.
    setPage(page({R"({"id":42,"title":"T2","status":"open","savedAt":"b","due":"garbage"})"}, 6));
    passNow();
    EXPECT_FALSE(linked(42)->deletedAt);
    EXPECT_EQ(linked(42)->title, "T2");
    EXPECT_EQ(linked(42)->dueAt, local(2025, 3, 12, 12, 0)); // an unreadable due date leaves it unchanged
}

TEST_F(VarnelTaskSyncTest, PagingFollowsMoreOnlyWhileTheCursorAdvances) {
    setPage(page({}, 3, true)); // more, but the cursor does not advance past 0..3 -> one more request, then 3 again
    startSynced();
    const auto requests = server.requests();
    // The fake claims there is more on every reply, so a pull that followed that flag alone would
    // not end. Here 0 to 3 is an advance and 3 to 3 is not, which makes two requests.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].target, "/v1/tasks?since=3&limit=200");
    EXPECT_EQ(sync->state().cursor, 3);

    setPage(page({}, 1, true)); // lower than the cursor sent: stored all the same, the pull ends
    passNow();
    EXPECT_EQ(sync->state().cursor, 1);
    EXPECT_EQ(server.requests().last().target, "/v1/tasks?since=3&limit=200");
}

TEST_F(VarnelTaskSyncTest, FailuresShowTheirText) {
    const ExpectedLog varnelSyncFailed(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"),
                                       QStringLiteral("Varnel sync failed"));
    // 401 and 403 have texts of their own; 500 stands for the general text that includes the
    // number.
    struct Case { int status; const char* message; };
    for (const Case& c : {Case{401, "Varnel rejected the token."}, Case{403, "The Varnel token lacks the tasks scope."},
                          Case{500, "Varnel answered HTTP 500."}}) {
        {
            QMutexLocker lock(&script.mutex);
            script.listStatus = c.status;
        }
        // A failed pass leaves the sync running, so the first case starts it and the later ones
        // request a pass.
        if (!sync->isRunning()) startSynced();
        else passNow();
        EXPECT_EQ(sync->status(), VarnelSyncStatus::failed(c.message));
    }
}

TEST_F(VarnelTaskSyncTest, FailuresBackOffToTheLimitAndARepeatedErrorIsLoggedOnce) {
    LogCapture log(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"));
    const QString failed = QStringLiteral("Varnel sync failed: Varnel answered HTTP 500.");
    makeSync(60'000); // the default minute between passes, the default back-off
    setListStatus(500);
    startSynced();
    // The wait after the first failure; the loop adds six more. Each failure doubles the wait from
    // one minute: 1, 2, 4, 8, 16, then 32 is cut to the limit of 30 and stays there.
    QList<int> waits{sync->timerIntervalMs()};
    for (int i = 0; i < 6; ++i) {
        passNow(); // asked for by the user: runs at once however long the back-off
        waits << sync->timerIntervalMs();
    }
    constexpr int minute = 60'000;
    EXPECT_EQ(waits, (QList<int>{1 * minute, 2 * minute, 4 * minute, 8 * minute, 16 * minute, 30 * minute, 30 * minute}));
    // Seven failures in a row with the same text give one log line.
    EXPECT_EQ(log.count(failed), 1);

    setListStatus(401); // a different error is told
    passNow();
    EXPECT_EQ(log.count(QStringLiteral("Varnel sync failed: Varnel rejected the token.")), 1);

    setListStatus(200); // a good pass ends the back-off; the next failure is told again and waits a minute
    passNow();
    // After a good pass the timer is back at the pass interval, which is also one minute here.
    EXPECT_EQ(sync->timerIntervalMs(), minute);
    setListStatus(500);
    passNow();
    EXPECT_EQ(log.count(failed), 2);
    EXPECT_EQ(sync->timerIntervalMs(), minute);
    passNow();
    EXPECT_EQ(sync->timerIntervalMs(), 2 * minute);

    // A changed token requests a pass by itself. It clears both the back-off and the memory of the
    // last logged error, so the same HTTP 500 is logged a third time.
    sync->configure(server.url().toString(), QStringLiteral("new token")); // a new token starts afresh
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_EQ(sync->timerIntervalMs(), minute);
    EXPECT_EQ(log.count(failed), 3);
}

TEST_F(VarnelTaskSyncTest, TheBackedOffTimerStillRunsPasses) {
    const ExpectedLog varnelSyncFailed(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"),
                                       QStringLiteral("Varnel sync failed"));
    // Waits are 100 ms after the first failure, 200 after the second, and 200 from then on because
    // of the limit.
    makeSync(50, 100, 200);
    setListStatus(500);
    startSynced();
    // The first pass has ended, and nothing below asks for another, so any further request comes
    // from the timer.
    const int before = server.requestCount();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= before + 2; }, 3000));
    // At least two more requests have arrived, so at least the second failure has been handled,
    // even if the latest pass is still under way.
    EXPECT_EQ(sync->timerIntervalMs(), 200);
    setListStatus(200);
    ASSERT_TRUE(waitUntil([&] { return sync->status().kind == VarnelSyncStatus::Kind::synced; }, 3000));
    EXPECT_EQ(sync->timerIntervalMs(), 50);
}

// A 404 to a push means the server no longer has the task: it leaves the known list and the pass
// still counts as a success.
TEST_F(VarnelTaskSyncTest, PushAnsweredNotFoundForgetsTheTask) {
    setPage(page({R"({"id":42,"title":"T","status":"open","savedAt":"a"})"}, 5));
    startSynced();
    {
        QMutexLocker lock(&script.mutex);
        script.patchStatus = 404;
        // The page is emptied too, so the pull cannot put 42 back among the known tasks.
        script.page = page({}, 5);
    }
    TaskPatch complete;
    complete.completed = true;
    ASSERT_TRUE(store->update(linked(42)->id, complete));
    ASSERT_TRUE(waitUntil([&] { return !patches().isEmpty(); }));
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_FALSE(sync->state().known.contains("42"));
    EXPECT_EQ(sync->status().kind, VarnelSyncStatus::Kind::synced);
}

// The cursor and known tasks belong to a server, not to a token: a new token goes on from cursor
// 5, a new address starts at 0 with nothing known.
TEST_F(VarnelTaskSyncTest, NewServerResetsTheStateNewTokenKeepsIt) {
    setPage(page({R"({"id":42,"title":"T","status":"open","savedAt":"a"})"}, 5));
    startSynced();
    sync->configure(server.url().toString(), QStringLiteral("other token"));
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_EQ(sync->state().cursor, 5);
    EXPECT_EQ(server.requests().last().target, "/v1/tasks?since=5&limit=200");
    EXPECT_EQ(server.requests().last().authorization, "Bearer other token");

    // Stopped first, so that the new address, which cannot resolve, is stored without a pass being
    // tried.
    sync->stop();
    sync->configure("http://elsewhere.invalid", QStringLiteral("tok"));
    EXPECT_EQ(sync->state(), (VarnelSyncState{"http://elsewhere.invalid", 0, {}}));
    EXPECT_EQ(VarnelSyncState::load(sync->stateFilePath()), sync->state()); // saved before any pass
}

TEST_F(VarnelTaskSyncTest, StopInTheMiddleOfAPassDoesNotStaySyncing) {
    // Starts with no permits, so the list request stays in the handler until the test releases it.
    QSemaphore gate;
    {
        QMutexLocker lock(&script.mutex);
        script.gate = &gate;
        script.page = page({R"({"id":42,"title":"late","status":"open","savedAt":"a"})"}, 5);
    }
    sync->configure(server.url().toString(), QStringLiteral("tok"));
    sync->start();
    // The request is recorded before its answer is ready, so a count of 1 means the pass is now
    // held at the gate.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(sync->status(), VarnelSyncStatus::syncing());
    sync->stop();
    // The status changes at once, while the request is still unanswered.
    EXPECT_EQ(sync->status(), VarnelSyncStatus::idle());
    gate.release();
    ASSERT_TRUE(waitForPassEnd());
    EXPECT_FALSE(linked(42)); // nothing received after the stop is applied
    EXPECT_EQ(sync->state().cursor, 0);
    EXPECT_EQ(sync->status(), VarnelSyncStatus::idle());
    // The gate is a local and is destroyed before the fixture's server, so the script must let go
    // of it first.
    QMutexLocker lock(&script.mutex);
    script.gate = nullptr;
}

TEST_F(VarnelTaskSyncTest, NewTokenDuringAPassEndsItAndOneNewPassFollows) {
    QSemaphore gate;
    {
        QMutexLocker lock(&script.mutex);
        script.gate = &gate;
        script.page = page({R"({"id":42,"title":"T","status":"open","savedAt":"a"})"}, 5);
    }
    sync->configure(server.url().toString(), QStringLiteral("old"));
    sync->start();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    sync->configure(server.url().toString(), QStringLiteral("new"));
    sync->syncNow();
    // One permit for the request of the old pass and one for the new pass.
    gate.release(2);
    // Both conditions are needed: between the passes none may be in flight while the count is
    // still 1, and at 2 the new pass may still be running. The changed token and syncNow together
    // must give one pass, not two.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2 && !sync->isPassInFlight(); }));
    const auto requests = server.requests();
    EXPECT_EQ(requests[1].authorization, "Bearer new");
    EXPECT_EQ(linked(42)->title, "T"); // applied once, by the new pass
    EXPECT_EQ(sync->status().kind, VarnelSyncStatus::Kind::synced);
    QMutexLocker lock(&script.mutex);
    script.gate = nullptr;
}

TEST_F(VarnelTaskSyncTest, TimerAndWakeRequestPasses) {
    makeSync(100);
    startSynced();
    // One request comes from the start, so three mean that the timer fired at least twice.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() >= 3; }, 3000)); // the timer
    sync->stop();
    waitForPassEnd();
    // Back to an hour between passes, so the next request can be put down to the wake and not the
    // timer.
    makeSync();
    startSynced();
    const int before = server.requestCount();
    // The earlier sync used the same wake object, so a count of 1 also shows that its observer was
    // removed.
    ASSERT_EQ(wake->observerCount(), 1);
    wake->wake();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == before + 1; }, 3000));
    sync->stop();
    EXPECT_EQ(wake->observerCount(), 0);
}

// A date alone, or one followed by a bare "T", means noon without a time. An incomplete time such
// as "T09" refuses the whole text instead of falling back to the date. For "14:30:00Z" the
// expected clock time is still 14:30.
TEST(VarnelTaskSyncStatics, DueTexts) {
    const TaskCalendar calendar = TaskTest::calendar();
    struct Case { const char* text; std::optional<QDateTime> date; bool hasTime; };
    const QList<Case> cases{
        {"2024-05-01", local(2024, 5, 1, 12, 0), false},
        {"2024-05-01T09:30", local(2024, 5, 1, 9, 30), true},
        {"2024-05-01T", local(2024, 5, 1, 12, 0), false},
        {"2024-05-01T14:30:00Z", local(2024, 5, 1, 14, 30), true},
        {"2024-05-01T09", std::nullopt, false},
        {"2024-05-01T14:30Z", std::nullopt, false},
        {"2024-05", std::nullopt, false},
        {"2024/05/01", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto due = VarnelTaskSync::parseDue(QString::fromUtf8(c.text), calendar);
        EXPECT_EQ(due.has_value(), c.date.has_value()) << c.text;
        // A mismatch was already reported above; this keeps the test from reading an empty
        // optional.
        if (due && c.date) {
            EXPECT_EQ(due->date, *c.date) << c.text;
            EXPECT_EQ(due->hasTime, c.hasTime) << c.text;
        }
    }
}

// A task counts as linked when its source is "varnel" and its external id is "task-" followed by a
// number; the right id under another source gives nothing. Notes and link are joined by a newline
// only when both have text, and two empty texts give no notes at all.
TEST(VarnelTaskSyncStatics, LinksAndNotes) {
    QuorlinTask task;
    task.source = "varnel";
    for (const auto& [externalId, id] : QList<std::pair<QString, std::optional<qint64>>>{
             {"task-42", 42}, {"task-", std::nullopt}, {"task-x", std::nullopt}, {"42", std::nullopt}}) {
        task.externalId = externalId;
        EXPECT_EQ(VarnelTaskSync::varnelID(task), id) << externalId.toStdString();
    }
    task.source = "mcp";
    task.externalId = "task-42";
    EXPECT_FALSE(VarnelTaskSync::varnelID(task));

    EXPECT_EQ(VarnelTaskSync::localNotes(QString("n"), QString("l")), "n\nl");
    EXPECT_EQ(VarnelTaskSync::localNotes(std::nullopt, QString("l")), "l");
    EXPECT_EQ(VarnelTaskSync::localNotes(QString(""), QString("")), std::nullopt);
}

TEST(VarnelSyncStateFile, ReadingIsAllOrNothing) {
    const ExpectedLog stateNotSaved(QStringLiteral("com.quorlin.TaskIntegration.VarnelSync"),
                                    QStringLiteral("Could not save varnel sync state"));
    QTemporaryDir dir;
    const QString path = dir.filePath("varnel-sync.json");
    EXPECT_EQ(VarnelSyncState::load(path), VarnelSyncState());
    // The cursor is a string here. That one wrong type discards the file, including the address
    // and known task, which are well formed.
    writeFileBytes(path, R"({"serverURL":"http://h","cursor":"5","known":{"1":{"status":"open"}}})");
    EXPECT_EQ(VarnelSyncState::load(path), VarnelSyncState());
    // A null stamp reads as a missing one, and an unknown key is ignored.
    writeFileBytes(path, R"({"serverURL":"http://h","cursor":5,"known":{"1":{"status":"open","savedAt":null}},"extra":1})");
    const VarnelSyncState state = VarnelSyncState::load(path);
    EXPECT_EQ(state, (VarnelSyncState{"http://h", 5, {{"1", {"open", std::nullopt}}}}));
    ASSERT_TRUE(state.save(path));
    // Saving writes the known fields alone: "extra" is gone, the missing stamp is left out, and
    // the keys come in alphabetical order, as QJsonObject keeps them.
    EXPECT_EQ(readFileBytes(path), R"({"cursor":5,"known":{"1":{"status":"open"}},"serverURL":"http://h"})");
    // The path uses an existing file as a folder, so the save cannot succeed on any platform; it
    // must return false and log the expected text.
    EXPECT_FALSE(state.save(dir.filePath("varnel-sync.json/inside")));

    // Equality includes what a status carries, so one millisecond or another message is a
    // difference.
    EXPECT_NE(VarnelSyncStatus::synced(local(2025, 1, 1)), VarnelSyncStatus::synced(local(2025, 1, 1).addMSecs(1)));
    EXPECT_NE(VarnelSyncStatus::failed("a"), VarnelSyncStatus::failed("b"));
    EXPECT_NE(VarnelSyncStatus::idle(), VarnelSyncStatus::syncing());
}

} // namespace
