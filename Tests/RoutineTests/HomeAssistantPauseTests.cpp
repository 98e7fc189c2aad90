/*
 * Checks how the state of a Home Assistant entity is fetched over HTTP and how a state is matched
 * against the configured pause states. The address tests call requestURL directly, while the
 * others let fetchState or the asynchronous state() talk to a local fake server and then look at
 * both the answer and the requests that arrived. A missing token, an error status, a malformed
 * body, a time-out and an oversized body must all end in the same std::nullopt.
 */
#include "RazidodOruzuvudi/HomeAssistantPause.h"
#include "Support/FakeHTTPServer.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include "HaldenCore/Sections/RoutineConfig.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

namespace {

// The source is called when a token is needed, so a test can hand in a value, an empty string or
// nothing at all.
HomeAssistantPause::TokenSource token(std::optional<QString> value) {
    return [value] { return value; };
}

TEST(HomeAssistantPause, RequestAddressesPutTheEntityInOneSegment) {
    struct Case {
        const char* base;
        const char* entity;
        std::optional<const char*> url;
    };
    // White space around the base and a trailing slash are dropped before the path is appended, so
    // "/" leaves an empty base and gives no address. Reserved characters of the entity are
    // percent-encoded: "a/b" becomes "a%2Fb", which keeps it one path segment.
    const QList<Case> cases{
        {"http://ha.local:8123", "sensor.phone_ssid", "http://ha.local:8123/api/states/sensor.phone_ssid"},
        {"http://ha.local:8123/", "sensor.phone_ssid", "http://ha.local:8123/api/states/sensor.phone_ssid"},
        {"  https://ha.example/base/ \n", "sensor.x", "https://ha.example/base/api/states/sensor.x"},
        {"http://ha.local:8123", "a/b", "http://ha.local:8123/api/states/a%2Fb"},
        {"http://ha.local:8123", "../..", "http://ha.local:8123/api/states/..%2F.."},
        {"http://ha.local:8123", "x?y#z", "http://ha.local:8123/api/states/x%3Fy%23z"},
        {"   ", "sensor.x", std::nullopt},
        {"/", "sensor.x", std::nullopt},
        {"http://[bad", "sensor.x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto url = HomeAssistantPause::requestURL(QString::fromLatin1(c.entity), QString::fromLatin1(c.base));
        if (!c.url) {
            EXPECT_FALSE(url) << c.base;
            continue;
        }
        // Stops the test here on a missing address, since the next line dereferences it.
        ASSERT_TRUE(url) << c.base;
        // Compared fully encoded, as the default string form of a QUrl may show some escapes
        // decoded and hide a difference.
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(*c.url)) << c.base;
    }
}

TEST(HomeAssistantPause, ReadsTheStateWithTheBearerToken) {
    FakeHTTPServer server;
    server.script("GET", "/api/states/sensor.phone_ssid", {{200, R"({"entity_id":"sensor.phone_ssid","state":"eduroam"})"}});
    // The trailing slash must not turn into a double one in the request target checked below.
    const QString base = server.url().toString() + QStringLiteral("/");
    EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.phone_ssid"), base, token(QStringLiteral("secret"))),
              QStringLiteral("eduroam"));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].authorization, QByteArray("Bearer secret"));
    EXPECT_EQ(server.requests()[0].target, QByteArray("/api/states/sensor.phone_ssid"));
}

TEST(HomeAssistantPause, TheEntityCannotLeaveItsSegmentOnTheWire) {
    FakeHTTPServer server;
    // A handler answers whatever the target is, so a wrongly encoded path shows up in the target
    // comparison below and not merely as a missing answer.
    server.setHandler([](const FakeHTTPServer::Request&) { return FakeHTTPServer::Reply{200, R"({"state":"on"})"}; });
    EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("a/b"), server.url().toString(), token(QStringLiteral("t"))),
              QStringLiteral("on"));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/api/states/a%2Fb"));
}

TEST(HomeAssistantPause, NoTokenSendsNothing) {
    FakeHTTPServer server;
    server.script("GET", "/api/states/sensor.x", {{200, R"({"state":"home"})"}});
    // No token and an empty token count the same: the answer is std::nullopt and the server sees
    // no request, although it has a valid state ready.
    for (const auto& missing : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.x"), server.url().toString(), token(missing)),
                  std::nullopt);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(HomeAssistantPause, AnythingButAStateIsNoAnswer) {
    // The 500 reply carries a well-formed state, so the status has to be judged as well as the
    // body. A state that is the number 3 is not accepted as text, and an array is not searched for
    // one.
    const QList<FakeHTTPServer::Reply> replies{
        {401, R"({"message":"Invalid authentication"})"},
        {404, R"({"message":"Entity not found."})"},
        {200, R"({"entity_id":"sensor.x"})"},
        {200, R"({"state":3})"},
        {200, R"(["home"])"},
        {200, "not json"},
        {500, R"({"state":"home"})"},
    };
    for (const FakeHTTPServer::Reply& reply : replies) {
        FakeHTTPServer server;
        server.script("GET", "/api/states/sensor.x", {reply});
        EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.x"), server.url().toString(), token(QStringLiteral("t"))),
                  std::nullopt)
            << reply.status << " " << reply.body.constData();
        // One request per reply also shows that a failure is not tried again.
        EXPECT_EQ(server.requestCount(), 1);
    }
}

TEST(HomeAssistantPause, ASlowServerRunsIntoTheTimeOut) {
    FakeHTTPServer server;
    FakeHTTPServer::Reply slow{200, R"({"state":"home"})"};
    // The reply comes after 5000 ms and the call may wait 300 ms. The bound of 4000 ms below
    // leaves room for a busy machine yet still lies under the delay, so waiting for the reply
    // would fail the test.
    slow.delayMs = 5000;
    server.script("GET", "/api/states/sensor.x", {slow});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.x"), server.url().toString(), token(QStringLiteral("t")), 300),
              std::nullopt);
    EXPECT_LT(clock.elapsed(), 4000);
}

// An answer past the limit is no answer, one of exactly the limit is read; an endless one is not read on, so the
// check comes back at once instead of at the time-out.
TEST(HomeAssistantPause, AnAnswerPastTheLimitIsNoAnswer) {
    FakeHTTPServer server;
    // The padding is white space inside the object, so the body stays valid JSON and size alone
    // decides. It has 15 + 65536 + 1 = 65552 bytes, 16 more than the limit of 64 * 1024 in the
    // first call and exactly the limit in the second.
    const QByteArray padded = R"({"state":"home")" + QByteArray(64 * 1024, ' ') + "}";
    server.script("GET", "/api/states/sensor.x", {{200, padded}});
    const QString base = server.url().toString();
    EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.x"), base, token(QStringLiteral("t")), 10000, 64 * 1024),
              std::nullopt);
    EXPECT_EQ(HomeAssistantPause::fetchState(QStringLiteral("sensor.x"), base, token(QStringLiteral("t")), 10000, padded.size()),
              QStringLiteral("home"));

    // Whatever the status: a refusal of the token (401) or by a proxy (407) too, which Qt's own client keeps whole
    // before handing any of it over.
    for (const int status : {200, 401, 407}) {
        SCOPED_TRACE(status);
        OversizedAnswerPeer::Answer shape;
        shape.status = status;
        OversizedAnswerPeer endless(shape);
        QObject context;
        // The outer optional tells whether the callback has run, the inner one is what it was
        // given. With a single optional, "no answer yet" and "answered with nothing" would look
        // alike.
        std::optional<std::optional<QString>> answer;
        // The time-out of 60000 ms is far longer than the 20000 ms waited below, so an answer
        // within the wait must come from the size limit.
        HomeAssistantPause::state(
            QStringLiteral("sensor.x"), endless.url().toString(), &context, [&](std::optional<QString> state) { answer = state; },
            token(QStringLiteral("t")), 60000);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 20000));
        EXPECT_EQ(*answer, std::nullopt);
        // The peer has to see the connection closed; an early answer with the download still
        // running behind it would not be enough.
        EXPECT_TRUE(endless.waitForHangUp());
        EXPECT_LT(endless.bytesSent(), qint64(32) << 20); // stopped near the limit, not at the peer's 128 MiB
    }
}

TEST(HomeAssistantPause, TheAnswerComesBackOnTheCallersThread) {
    FakeHTTPServer server;
    server.script("GET", "/api/states/sensor.x", {{200, R"({"state":"home"})"}});
    QObject context;
    std::optional<std::optional<QString>> answer;
    QThread* answeredOn = nullptr;
    QThread* askedOn = nullptr;
    // Both lambdas write to locals by reference and note the thread they run on. The callback has
    // to run on the thread that called state(), the token source on another one.
    HomeAssistantPause::state(
        QStringLiteral("sensor.x"), server.url().toString(), &context,
        [&](std::optional<QString> state) {
            answer = state;
            answeredOn = QThread::currentThread();
        },
        [&]() -> std::optional<QString> {
            askedOn = QThread::currentThread();
            return QStringLiteral("t");
        });
    // askedOn is written on the other thread, so it is read only after the answer has arrived,
    // which comes later than the token.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(*answer, QStringLiteral("home"));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_NE(askedOn, QThread::currentThread()); // the secret store is read off the main thread
}

TEST(RoutineConfigPauseStates, TrimmedAndCaseIgnored) {
    RoutineConfig c;
    c.homeAssistantPauseStates = {QStringLiteral("home"), QStringLiteral("work")};
    for (const char* yes : {"home", "Home ", "HOME", " work\n"}) EXPECT_TRUE(c.isPauseState(QString::fromLatin1(yes))) << yes;
    // White space is cut at the ends only: "ho me" does not become "home". "homes" shows that the
    // whole word has to match, not its beginning.
    for (const char* no : {"homes", "ho me", "", "away"}) EXPECT_FALSE(c.isPauseState(QString::fromLatin1(no))) << no;
    // The configured entries are trimmed as well, so " eduroam " matches "eduroam".
    c.homeAssistantPauseStates = {QStringLiteral(" eduroam "), QStringLiteral("University")};
    EXPECT_TRUE(c.isPauseState(QStringLiteral("eduroam")));
    c.homeAssistantPauseStates = {};
    // With no states configured, even a null string matches nothing.
    EXPECT_FALSE(c.isPauseState(QString()));
    EXPECT_FALSE(c.isPauseState(QStringLiteral("home")));
}

} // namespace
