// The task API's limits: deadlines for the head and the whole request, slots, requests served beyond them, the cap
// on open connections and on connections per network address.
#include "TaskAPIFixture.h"

#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QNetworkInterface>

namespace {

using TaskTest::exchange;
using TaskTest::RawConnection;

class TaskAPILimitsTest : public TaskAPIFixture {
protected:
    TaskAPILimits limits() const override {
        TaskAPILimits l;
        l.readTimeoutMs = 300;
        l.maximumConnections = 3;
        l.maximumOpenConnections = 3; // no room beyond the slots
        return l;
    }
};

TEST_F(TaskAPILimitsTest, SilentConnectionsAreClosedAfterTheReadTimeout) {
    QElapsedTimer timer;
    timer.start();
    RawConnection idle(port);
    ASSERT_TRUE(idle.waitForClose(3000));
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_TRUE(idle.received().isEmpty());
    RawConnection partial(port);
    partial.send("GET /v1/tas");
    ASSERT_TRUE(partial.waitForClose(3000));
    EXPECT_TRUE(partial.received().isEmpty());
}

TEST_F(TaskAPILimitsTest, ConnectionsBeyondTheLimitWaitForAFreeSlot) {
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawConnection>(port));
    waitUntil([&] { return host->server().connectionCount() == 3; }, 2000);
    EXPECT_EQ(host->server().connectionCount(), 3);
    std::vector<std::unique_ptr<RawConnection>> waiting; // accepted by the kernel, not yet served
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(port));
        waiting.back()->send("GET /health HTTP/1.1\r\n\r\n");
    }
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(host->server().connectionCount(), 3);
    for (auto& w : waiting) {
        EXPECT_FALSE(w->poll());
        EXPECT_TRUE(w->received().isEmpty());
    }
    // The idle ones time out, which frees the slots.
    for (auto& w : waiting) {
        ASSERT_TRUE(w->waitForClose(3000));
        EXPECT_EQ(w->received(), healthReply);
    }
}

// Slow clients at the cap: each byte used to renew the time-out, so they kept every slot; now a request has a
// deadline from the connection's start, and /health gets a slot within it.
TEST_F(TaskAPILimitsTest, ClientsSendingAByteNowAndThenCannotHoldTheSlots) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 3; ++i) slow.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 3; }, 2000));
    QElapsedTimer timer;
    timer.start();
    RawConnection health(port);
    health.send("GET /health HTTP/1.1\r\n\r\n");
    while (!health.poll() && timer.elapsed() < 3000) {
        for (auto& s : slow) s->send("G"); // one byte every 50 ms, well inside the 300 ms time-out
        waitUntil([] { return false; }, 50);
    }
    EXPECT_EQ(health.received(), healthReply);
    EXPECT_LT(timer.elapsed(), 1000); // the slow ones are closed at their deadline (300 ms), not renewed
    for (auto& s : slow) EXPECT_TRUE(s->waitForClose(1000));
}

// Event streams are counted apart from requests: open streams beyond the request cap leave /health served.
TEST_F(TaskAPILimitsTest, EventStreamsDoNotTakeRequestSlots) {
    std::vector<std::unique_ptr<RawConnection>> streams;
    for (int i = 0; i < 5; ++i) {
        streams.push_back(std::make_unique<RawConnection>(port));
        streams.back()->send(TaskTest::request("GET", "/v1/tasks/events", token));
        ASSERT_TRUE(streams.back()->waitFor("retry: 3000", 3000)) << i;
    }
    EXPECT_EQ(host->server().subscriberCount(), 5);
    EXPECT_EQ(exchange(port, "GET /health HTTP/1.1\r\n\r\n", false, 1000), healthReply);
}

// Every slot held by a client that sends nothing: a request that comes whole at once is still served.
class TaskAPIPromptTest : public TaskAPIFixture {
protected:
    TaskAPILimits limits() const override {
        TaskAPILimits l;
        l.readTimeoutMs = 8000;
        l.headTimeoutMs = 8000;
        l.maximumConnections = 3;
        l.promptTimeoutMs = 300;
        l.promptRequestSize = 1024;
        l.maximumOpenConnections = 6;
        return l;
    }
};

TEST_F(TaskAPIPromptTest, PromptRequestsAreServedWhileSlowClientsHoldEverySlot) {
    std::vector<std::unique_ptr<RawConnection>> holders;
    for (int i = 0; i < 3; ++i) holders.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 3; }, 2000));

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(exchange(port, "GET /health HTTP/1.1\r\n\r\n", false, 3000), healthReply);
    EXPECT_EQ(call("POST", "/v1/tasks", R"({"title":"agent"})").status, 201);
    EXPECT_EQ(call("GET", "/v1/tasks").status, 200);
    EXPECT_EQ(call("GET", "/v1/tasks", {}, {}, "wrong").status, 401);
    EXPECT_LT(timer.elapsed(), 2000); // not after the holders' 8 s

    // Beyond the slots, a slow or large request is closed unanswered.
    RawConnection slow(port);
    slow.send("GET /health HTTP/1.1\r\n");
    RawConnection large(port);
    large.send("POST /v1/tasks HTTP/1.1\r\nContent-Length: 2000\r\n\r\n" + QByteArray(2000, 'x'));
    timer.restart();
    ASSERT_TRUE(slow.waitForClose(3000));
    EXPECT_TRUE(slow.received().isEmpty());
    EXPECT_GE(timer.elapsed(), 200);
    ASSERT_TRUE(large.waitForClose(3000));
    EXPECT_TRUE(large.received().isEmpty());
    for (auto& h : holders) EXPECT_FALSE(h->poll()); // the slot holders are still waited for
}

TEST_F(TaskAPIPromptTest, BeyondEveryOpenConnectionNewOnesWaitForRoom) {
    std::vector<std::unique_ptr<RawConnection>> holders;
    for (int i = 0; i < 3; ++i) holders.push_back(std::make_unique<RawConnection>(port));
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 3; }, 2000));
    std::vector<std::unique_ptr<RawConnection>> prompt; // their requests are unfinished: closed after 300 ms
    for (int i = 0; i < 3; ++i) {
        prompt.push_back(std::make_unique<RawConnection>(port));
        prompt.back()->send("GET /health");
    }
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 6; }, 2000));
    RawConnection waiting(port);
    waiting.send("GET /health HTTP/1.1\r\n\r\n");
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(waiting.poll()); // in the listen queue until one of the six goes
    ASSERT_TRUE(waiting.waitForClose(3000));
    EXPECT_EQ(waiting.received(), healthReply);
    for (auto& p : prompt) EXPECT_TRUE(p->waitForClose(1000));
}

// The head must come within its own short deadline; the body has the rest of the request's time.
class TaskAPIHeadDeadlineTest : public TaskAPIFixture {
protected:
    TaskAPILimits limits() const override {
        TaskAPILimits l;
        l.headTimeoutMs = 300;
        l.readTimeoutMs = 1200;
        return l;
    }
};

TEST_F(TaskAPIHeadDeadlineTest, HeadHasAShortDeadlineAndTheBodyTheRest) {
    const QByteArray head = "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 16\r\n\r\n";
    QElapsedTimer timer;
    timer.start();
    RawConnection partialHead(port);
    partialHead.send(head.left(30));
    RawConnection lateBody(port);
    lateBody.send(head + R"({"title")");
    RawConnection unfinishedBody(port);
    unfinishedBody.send(head + R"({"ti)");

    ASSERT_TRUE(partialHead.waitForClose(3000));
    EXPECT_TRUE(partialHead.received().isEmpty());
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 1000); // the head's deadline, not the request's

    waitUntil([&] { return timer.elapsed() >= 600; }, 2000); // past the head's deadline, inside the request's
    lateBody.send(R"(:"late"})");
    ASSERT_TRUE(lateBody.waitForClose(3000));
    const auto reply = TaskTest::parseReply(lateBody.received());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);

    ASSERT_TRUE(unfinishedBody.waitForClose(3000));
    EXPECT_TRUE(unfinishedBody.received().isEmpty());
    EXPECT_GE(timer.elapsed(), 1100);
}

// Connections from one network address are capped; loopback, which every local program shares, is not.
class TaskAPIPeerCapTest : public TaskAPIFixture {
protected:
    TaskAPILimits limits() const override {
        TaskAPILimits l;
        l.maximumPerAddress = 2;
        return l;
    }
    void SetUp() override { startHost(0, true); }
};

TEST_F(TaskAPIPeerCapTest, OneNetworkAddressHasACap) {
    QString lanAddress;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) lanAddress = address.toString();
    if (lanAddress.isEmpty()) GTEST_SKIP() << "this machine has no network address besides loopback";

    std::vector<std::unique_ptr<RawConnection>> lan;
    for (int i = 0; i < 2; ++i) lan.push_back(std::make_unique<RawConnection>(port, lanAddress));
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 2; }, 2000));
    RawConnection third(port, lanAddress);
    ASSERT_TRUE(third.waitForClose(2000)); // closed at once, long before any deadline
    EXPECT_TRUE(third.received().isEmpty());

    std::vector<std::unique_ptr<RawConnection>> local;
    for (int i = 0; i < 4; ++i) local.push_back(std::make_unique<RawConnection>(port));
    EXPECT_TRUE(waitUntil([&] { return host->server().connectionCount() == 6; }, 2000));
    for (auto& l : local) EXPECT_FALSE(l->poll());

    lan.front()->send("GET /health HTTP/1.1\r\nHost: " + lanAddress.toLatin1() + ":" + QByteArray::number(port) + "\r\n\r\n");
    ASSERT_TRUE(lan.front()->waitForClose(3000));
    EXPECT_EQ(lan.front()->received(), healthReply);
    // Its place is free again.
    ASSERT_TRUE(waitUntil([&] { return host->server().connectionCount() == 5; }, 2000));
    RawConnection again(port, lanAddress);
    again.send("GET /health HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(again.waitForClose(3000));
    EXPECT_EQ(again.received(), healthReply);
}

} // namespace
