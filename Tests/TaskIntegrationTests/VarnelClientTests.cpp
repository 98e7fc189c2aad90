/*
 * Drives the Varnel client against a fake server on this machine and checks what it sends and how
 * it reads the answers. The fixture turns the client's callbacks into plain results by waiting
 * until one arrives, and answer() sets the reply beforehand. Most tests share the live transport;
 * one swaps in a function that records the request, and the last builds transports with their own
 * size limit. They cover URLs, the token across redirects, status codes, malformed bodies, refused
 * connections and oversized answers.
 */
#include "TaskIntegration/VarnelClient.h"

#include "FakeVarnelServer.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The due text has no time zone and is handed on as text, as is savedAt; the null notes become an
// empty optional.
const QByteArray pageBody =
    R"({"tasks":[{"id":42,"title":"T","status":"open","due":"2024-05-01T09:30","savedAt":"a","notes":null}],"nextSince":5,"more":false})";
// Leaves out due and notes, so reading it also shows that these keys may be missing.
const QByteArray taskBody = R"({"id":42,"title":"T","status":"done","savedAt":"b"})";

class VarnelClientTest : public ::testing::Test {
protected:
    FakeVarnelServer server;
    VarnelTransport transport = VarnelClient::liveTransport();

    // An empty base stands for the fake server's own address.
    VarnelClient client(const QString& base = {}, const QString& token = "tok") {
        return VarnelClient(QUrl(base.isEmpty() ? server.url().toString() : base), token, transport);
    }
    Result<VarnelTaskPage, VarnelCallError> list(const VarnelClient& c, qint64 since = 0) {
        std::optional<Result<VarnelTaskPage, VarnelCallError>> result;
        c.tasks(since, 200, [&](auto r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
        // Without an answer in time the check above has failed already; a made-up error then lets
        // the test go on instead of reading an empty optional.
        return result.value_or(failure(VarnelCallError::other("no answer")));
    }
    // Two levels: the outer result tells whether the call worked, the inner optional is empty when
    // the server no longer has the task.
    Result<std::optional<VarnelTask>, VarnelCallError> setStatus(const VarnelClient& c, const QString& status, qint64 id) {
        std::optional<Result<std::optional<VarnelTask>, VarnelCallError>> result;
        c.setStatus(status, id, [&](auto r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(failure(VarnelCallError::other("no answer")));
    }
    void answer(int status, const QByteArray& body) {
        // Captures by copy, because the handler runs after this function has returned.
        server.setHandler([=](const FakeVarnelServer::Request&) { return FakeVarnelServer::Reply{status, body}; });
    }
};

TEST_F(VarnelClientTest, ListRequestAndPage) {
    answer(200, pageBody);
    const auto page = list(client());
    ASSERT_TRUE(page) << page.error().message.toStdString();
    ASSERT_EQ(page->tasks.size(), 1);
    EXPECT_EQ(page->tasks[0], (VarnelTask{42, "T", std::nullopt, "2024-05-01T09:30", std::nullopt, "open", "a"}));
    EXPECT_EQ(page->nextSince, 5);
    EXPECT_FALSE(page->more);
    const auto request = server.requests().last();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/tasks?since=0&limit=200");
    EXPECT_EQ(request.authorization, "Bearer tok");
}

// Nothing is sent here; the host h appears only in the URLs being built.
TEST_F(VarnelClientTest, UrlsUnderTheBasePath) {
    const VarnelClient plain(QUrl("http://h"), "t", transport), slash(QUrl("http://h/"), "t", transport),
        api(QUrl("http://h/api"), "t", transport), query(QUrl("http://h/api?key=1"), "t", transport);
    EXPECT_EQ(plain.listURL(0, 200)->toString(), "http://h/v1/tasks?since=0&limit=200");
    EXPECT_EQ(slash.listURL(0, 200), plain.listURL(0, 200));
    EXPECT_EQ(plain.listURL(-1, 7)->toString(), "http://h/v1/tasks?since=-1&limit=7");
    EXPECT_EQ(api.listURL(3, 200)->path(), "/api/v1/tasks");
    EXPECT_EQ(api.statusURL(42).toString(), "http://h/api/v1/tasks/42");
    // The list URL replaces the base address's query with its own, whereas the status URL below
    // keeps it.
    EXPECT_EQ(query.listURL(0, 200)->query(), "since=0&limit=200");
    EXPECT_EQ(query.statusURL(42).toString(), "http://h/api/v1/tasks/42?key=1");
}

// The token stays with the server's origin: a redirect to another one is not followed, one within it is.
TEST_F(VarnelClientTest, TheTokenIsNotSentAcrossARedirectToAnotherOrigin) {
    // A second server has another port and so another origin. It would answer with a valid page,
    // so following the redirect would show up as a success and as a request counted there.
    FakeVarnelServer elsewhere;
    elsewhere.setHandler([](const FakeVarnelServer::Request&) { return FakeVarnelServer::Reply{200, pageBody}; });
    const QByteArray away = elsewhere.url().toString().toUtf8();
    server.setHandler([away](const FakeVarnelServer::Request& r) {
        // Must come first: a request that was already redirected would otherwise be sent on again
        // without end.
        if (r.path.startsWith("/moved/")) return FakeVarnelServer::Reply{200, pageBody};
        FakeVarnelServer::Reply reply{307, {}};
        // since picks the target: 1 leads to the other server, anything else gives a Location with
        // a path alone, which stays on this one.
        const QByteArray base = r.query.value("since") == "1" ? away : QByteArray();
        reply.headers = {{"Location", base + "/moved" + r.target}};
        return reply;
    });
    EXPECT_FALSE(list(client(), 1));
    EXPECT_EQ(elsewhere.requestCount(), 0);

    const auto page = list(client(), 0);
    ASSERT_TRUE(page) << page.error().message.toStdString();
    // value(0) gives an empty request if none arrived, so the check fails instead of reading past
    // the end.
    EXPECT_EQ(server.requests("/moved/v1/tasks").value(0).authorization, "Bearer tok");
}

TEST_F(VarnelClientTest, StatusRequestSendsJsonAndReadsTheTask) {
    answer(200, taskBody);
    const auto task = setStatus(client(), "done", 42);
    ASSERT_TRUE(task);
    ASSERT_TRUE(*task);
    EXPECT_EQ((*task)->status, "done");
    const auto request = server.requests().last();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.target, "/v1/tasks/42");
    EXPECT_EQ(request.contentType, "application/json");
    EXPECT_EQ(request.body, R"({"status":"done"})");

    for (int status : {201, 202}) {
        answer(status, taskBody);
        EXPECT_TRUE(setStatus(client(), "open", 42)) << status;
    }
    // For a status change a 404 is a successful call without a task; the list call below treats
    // the same code as an error.
    answer(404, {});
    const auto gone = setStatus(client(), "open", 42);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    answer(204, {});
    const auto empty = setStatus(client(), "open", 42);
    ASSERT_FALSE(empty);
    EXPECT_FALSE(empty.error().syncError); // a decoding error, not a missing task
}

// The message depends on the status alone: the 500 body has a text of its own that does not
// appear. The 302 carries no Location, so there is nowhere to go and it is reported like other
// codes.
TEST_F(VarnelClientTest, ErrorsAndTheirTexts) {
    struct Case { int status; QByteArray body; const char* message; };
    const QList<Case> cases{
        {401, {}, "Varnel rejected the token."},
        {403, {}, "The Varnel token lacks the tasks scope."},
        {404, {}, "Varnel answered HTTP 404."},
        {500, "{\"error\":\"boom\"}", "Varnel answered HTTP 500."},
        {302, {}, "Varnel answered HTTP 302."},
    };
    for (const Case& c : cases) {
        answer(c.status, c.body);
        const auto page = list(client());
        ASSERT_FALSE(page) << c.status;
        EXPECT_EQ(page.error().message, c.message);
    }
    // In turn: the key more is missing, an id is text instead of a number, and the body is not
    // JSON.
    for (const QByteArray& body : {QByteArray(R"({"tasks":[],"nextSince":1})"),
                                   QByteArray(R"({"tasks":[{"id":"7","title":"x","status":"open"}],"nextSince":1,"more":false})"),
                                   QByteArray("not json")}) {
        answer(200, body);
        EXPECT_FALSE(list(client())) << body.toStdString();
    }
    // An empty list with all three keys is a valid page, even when more is true.
    answer(200, R"({"tasks":[],"nextSince":1,"more":true})");
    EXPECT_TRUE(list(client())->tasks.isEmpty());
}

TEST_F(VarnelClientTest, TransportFailuresAndTimeouts) {
    // Nothing listens on this port once the server is gone.
    const QUrl closed = [] {
        FakeVarnelServer gone;
        return gone.url();
    }();
    const auto refused = list(VarnelClient(closed, "t", transport));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().syncError);
    // The wording comes from the network layer, so the test asks only that there is some.
    EXPECT_FALSE(refused.error().message.isEmpty());

    // What the transport is asked, and an answer that is not HTTP.
    VarnelHTTPRequest seen;
    // This transport answers at once, so the result is there before list() starts to wait.
    const VarnelClient recorder(QUrl("http://h"), "  spaced token ", [&](const VarnelHTTPRequest& r, auto done) {
        seen = r;
        done(VarnelHTTPResponse{false, 0, {}});
    });
    const auto notHTTP = list(recorder);
    ASSERT_FALSE(notHTTP);
    EXPECT_EQ(notHTTP.error().message, "Varnel answered HTTP 0.");
    EXPECT_EQ(seen.timeoutMs, 20000);
    ASSERT_EQ(seen.headers.size(), 1);
    // The token goes out as given, blanks included: one space after Bearer plus the token's own
    // two make three.
    EXPECT_EQ(seen.headers[0].second, "Bearer   spaced token ");
}

// A page or task past the answer limit fails the call at once with a clear error, whatever its status (a refusal
// of the token too, which Qt's own client keeps whole before handing any of it over), and the
// client hangs up; without a limit of its own the live transport keeps at most 8 MiB.
TEST_F(VarnelClientTest, AnswersPastTheLimitFailTheCall) {
    using Shape = OversizedAnswerPeer::Shape;
    constexpr qint64 limit = 64 * 1024;
    // A limit of 0 in a row means that the transport is made without one and uses its default.
    const struct { const char* name; OversizedAnswerPeer::Answer answer; qint64 limit; const char* message; } cases[] = {
        {"endless page", {Shape::endless}, limit, "The answer is larger than 64 KiB."},
        {"endless refusal", {Shape::endless, 0, 403}, limit, "The answer is larger than 64 KiB."},
        {"endless refusal of the token", {Shape::endless, 0, 401}, limit, "The answer is larger than 64 KiB."},
        {"endless refusal by a proxy", {Shape::endless, 0, 407}, limit, "The answer is larger than 64 KiB."},
        {"declared page past the limit", {Shape::declaredLength, 2 * limit}, limit, "The answer is larger than 64 KiB."},
        {"endless page, default limit", {Shape::endless}, 0, "The answer is larger than 8 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OversizedAnswerPeer peer(c.answer);
        const VarnelClient bounded(peer.url(), "tok", c.limit ? VarnelClient::liveTransport(c.limit) : VarnelClient::liveTransport());
        const auto page = list(bounded);
        ASSERT_FALSE(page);
        EXPECT_FALSE(page.error().syncError);
        EXPECT_EQ(page.error().message, c.message);
        if (c.answer.shape == Shape::endless) {
            // The peer would go on sending, so its end shows that the client closed the connection
            // and did not just report the error.
            EXPECT_TRUE(peer.waitForHangUp());
            // The client stopped reading near the limit: the peer got out far less than its 128 MiB.
            EXPECT_LT(peer.bytesSent(), qint64(32) << 20);
        }
    }
}

} // namespace
