/*
 * Drives a real FeedbackClient over HTTP against a scripted fake server and checks both sides: the
 * requests the server recorded and the results the callbacks received. The client's calls are
 * asynchronous, so the tests pass them through finish, which turns the event loop until a result
 * arrives. Scripted answers must be in place before the call that uses them, and where a list is
 * given they are used up in call order. Requests are compared by position, so the order of the
 * calls in a test is part of what it asserts.
 */
#include "VododoziZer/Client.h"

#include "Support/FakeFeedbackServer.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

// Runs on a request before it is sent. Returning an empty Result lets the call go on; returning an
// error ends it, as the last test shows. The token is repeated literally in the check of the
// recorded requests, so change both together.
const FeedbackClient::Authorize bearer = [](FeedbackClient::Request& r) -> Result<void, FeedbackError> {
    r.setHeader("Authorization", "Bearer t0k3n");
    return {};
};

// Runs one call to its end on the event loop.
template <class T, class Start> Result<T, FeedbackError> finish(Start start) {
    // The callback fills this optional by reference while qWaitFor turns the event loop. It stays
    // empty if no answer comes within 20 seconds.
    std::optional<Result<T, FeedbackError>> result;
    start([&](Result<T, FeedbackError> r) { result = std::move(r); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
    return result.value_or(std::unexpected(FeedbackError{FeedbackError::Kind::transport, 0, QStringLiteral("no answer")}));
}

// The follow-up is chosen by whether the optional holds a value, not by the number in it. So
// payload(0) is a follow-up to PR 0 and goes to prs/0/feedback, while payload() goes to the base
// address.
FeedbackPayload payload(std::optional<qint64> followUp = std::nullopt) {
    return FeedbackPayload(QStringLiteral("see a/b"), {}, {QStringLiteral("ua"), std::nullopt},
                           followUp ? std::optional(FeedbackPayload::FollowUp{*followUp}) : std::nullopt);
}

// Takes the URL by value and changes the copy. The suffix is appended to the path alone, so a
// query is set apart from it and does not end up in the middle of the address.
QUrl withSuffix(QUrl url, const QString& pathSuffix, const QString& query = {}) {
    url.setPath(url.path() + pathSuffix);
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

} // namespace

TEST(FeedbackClient, EndpointsFollowTheBaseAddress) {
    FakeFeedbackServer server;
    server.answer("POST", "prs/12/feedback", {{200, R"({"id":"f-12"})"}});
    server.answer("POST", "prs/0/feedback", {{200, R"({"id":"f-0"})"}});
    // A base with a trailing slash submits to exactly that path, so it needs its own answer. It
    // uses the id f-1, which the server also gives for the path without the slash, and so one
    // expectation in the loop fits all three bases.
    server.http().script("POST", "/api/feedback/", {{200, R"({"id":"f-1"})"}});
    struct Base {
        const char* name;
        QUrl url;
        QByteArray submitPath;
        QByteArray query;
    };
    const Base bases[] = {
        {"plain", server.handler(), "/api/feedback", ""},
        {"trailing slash", withSuffix(server.handler(), QStringLiteral("/")), "/api/feedback/", ""},
        {"with a query", withSuffix(server.handler(), QString(), QStringLiteral("team=7")), "/api/feedback", "team=7"},
    };
    for (const Base& base : bases) {
        SCOPED_TRACE(base.name);
        const FeedbackClient client(base.url, bearer);
        // The server keeps the requests of all rounds. Remembering the count lets mid(before) pick
        // out this round's four: in the second round, for example, it skips the first four.
        const int before = server.http().requestCount();
        ASSERT_TRUE(finish<ClientConfig>([&](auto done) { client.config(done); }).has_value());
        const auto submitted = finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(), done); });
        ASSERT_TRUE(submitted.has_value()) << submitted.error().description().toStdString();
        EXPECT_EQ(submitted->id, QStringLiteral("f-1"));
        EXPECT_EQ(finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(12), done); })->id, QStringLiteral("f-12"));
        EXPECT_EQ(finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(0), done); })->id, QStringLiteral("f-0"));
        const auto requests = server.requests().mid(before);
        // Stops the test if the count is off, since the lines below index into the list. The
        // positions follow the calls above: config, plain submit, follow-up to 12, follow-up to 0.
        ASSERT_EQ(requests.size(), 4);
        EXPECT_EQ(requests[0].path, "/api/feedback/config");
        EXPECT_EQ(requests[1].path, base.submitPath);
        EXPECT_EQ(requests[2].path, "/api/feedback/prs/12/feedback");
        EXPECT_EQ(requests[3].path, "/api/feedback/prs/0/feedback");
        for (const auto& r : requests) {
            EXPECT_EQ(r.authorization, "Bearer t0k3n");
            EXPECT_EQ(r.header("Accept"), "application/json");
            if (!base.query.isEmpty()) {
                // A query on the base must stay behind the path that is added to it, so config is
                // asked for as /api/feedback/config?team=7.
                EXPECT_TRUE(r.target.endsWith("?" + base.query)) << r.target.toStdString();
            }
        }
        EXPECT_TRUE(requests[1].body.contains(R"("note":"see a/b")")) << "slashes travel unescaped";
    }
}

TEST(FeedbackClient, HeadersPerExchange) {
    FakeFeedbackServer server;
    server.answer("POST", "prs/3/seen", {{200, "{}"}});
    const FeedbackClient client(server.handler(), bearer);
    ASSERT_TRUE(finish<ClientConfig>([&](auto done) { client.config(done); }));
    ASSERT_TRUE(finish<QList<OpenPR>>([&](auto done) { client.openPRs(done); }));
    ASSERT_TRUE(finish<void>([&](auto done) { client.markSeen(3, done); }));
    ASSERT_TRUE(finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(), done); }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    // In the order of the calls above: config, openPRs, markSeen, submit.
    const QByteArray methods[] = {"GET", "GET", "POST", "POST"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(requests[i].path.toStdString());
        EXPECT_EQ(requests[i].method, methods[i]);
        EXPECT_EQ(requests[i].header("Accept"), "application/json");
        // markSeen is a POST too but announces no content type, so the header depends on the body
        // and not on the method.
        EXPECT_EQ(requests[i].contentType, i == 3 ? QByteArray("application/json") : QByteArray()) << "a type only with a body";
    }
}

TEST(FeedbackClient, FailuresCarryTheServersWordsOrTheStatusPhrase) {
    FakeFeedbackServer server;
    struct Case {
        const char* name;
        FakeHTTPServer::Reply reply;
        int status;
        const char* description;
    };
    // The server's words are used when the reply is JSON with a string under "error". HTML, a
    // number under that key, an empty body and an object without the key all fall back to the
    // phrase for the status, and 418 has none here.
    const Case cases[] = {
        {"404 with an error text", {404, R"({"error":"T"})"}, 404, "T (404)"},
        {"500 with HTML", {500, "<html><body>Oops</body></html>", "text/html"}, 500, "Internal Server Error (500)"},
        {"403 with an error that is not text", {403, R"({"error":5})"}, 403, "Forbidden (403)"},
        {"503 with an empty body", {503, ""}, 503, "Service Unavailable (503)"},
        {"418 without a standard phrase", {418, "{}"}, 418, "Unknown Status (418)"},
    };
    const FeedbackClient client(server.handler(), bearer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case just before the call, so one client can go through all the
        // failures in turn.
        server.answerConfig({c.reply});
        const auto result = finish<ClientConfig>([&](auto done) { client.config(done); });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, FeedbackError::Kind::server);
        EXPECT_EQ(result.error().status, c.status);
        EXPECT_EQ(result.error().description(), QString::fromUtf8(c.description));
    }
    EXPECT_EQ((FeedbackError{FeedbackError::Kind::transport, 0, QStringLiteral("Connection refused")}).description(),
              QStringLiteral("Connection refused")) << "no status, the message alone";
}

TEST(FeedbackClient, RepliesMustDecode) {
    FakeFeedbackServer server;
    const FeedbackClient client(server.handler(), bearer);
    struct Ack {
        const char* name;
        QByteArray body;
        bool succeeds;
    };
    // An acknowledgement has no fields to read, but its body must still be JSON. "true" is a
    // complete JSON value and passes; "ok" is not JSON and fails although the status is 200.
    for (const Ack& a : {Ack{"empty body", "", false}, Ack{"not JSON", "ok", false}, Ack{"empty object", "{}", true},
                         Ack{"a scalar", "true", true}}) {
        SCOPED_TRACE(a.name);
        for (const char* action : {"seen", "accept", "reject"})
            server.answer("POST", QByteArray("prs/4/") + action, {{200, a.body}});
        EXPECT_EQ(finish<void>([&](auto done) { client.markSeen(4, done); }).has_value(), a.succeeds);
        EXPECT_EQ(finish<void>([&](auto done) { client.accept(4, done); }).has_value(), a.succeeds);
        EXPECT_EQ(finish<void>([&](auto done) { client.reject(4, done); }).has_value(), a.succeeds);
    }

    // One answer for each of the three submits below, in this order: an id alone, an object
    // without an id, an empty body.
    server.answerSubmissions({{200, R"({"id":"only-id"})"}, {200, R"({"status":"queued"})"}, {200, ""}});
    const auto bare = finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(), done); });
    ASSERT_TRUE(bare.has_value());
    // The id is the one field a submission's answer must have; the two others stay empty when the
    // server leaves them out.
    EXPECT_EQ(*bare, (FeedbackClient::Submitted{QStringLiteral("only-id"), std::nullopt, std::nullopt}));
    EXPECT_FALSE(finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(), done); }).has_value()) << "no id";
    EXPECT_EQ(finish<FeedbackClient::Submitted>([&](auto done) { client.submit(payload(), done); }).error().kind,
              FeedbackError::Kind::decoding) << "an empty 2xx body";

    server.answerConfig({{200, ""}});
    EXPECT_FALSE(finish<ClientConfig>([&](auto done) { client.config(done); }).has_value());
    // Again one answer per call: a list under the wrong key fails, an empty "items" is a success
    // with no entries, and the third gives one entry.
    server.answerPRs({{200, R"({"list":[]})"}, {200, R"({"items":[]})"},
                      {200, R"({"items":[{"pr":2,"feedbackId":"f","status":"ready","round":1,"unseen":true}]})"}});
    EXPECT_FALSE(finish<QList<OpenPR>>([&](auto done) { client.openPRs(done); }).has_value()) << "no items";
    EXPECT_EQ(finish<QList<OpenPR>>([&](auto done) { client.openPRs(done); })->size(), 0);
    const auto one = finish<QList<OpenPR>>([&](auto done) { client.openPRs(done); });
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->at(0).pr, 2);
}

TEST(FeedbackClient, NothingIsSentWhenAuthorizingFailsOrTheCallIsCancelled) {
    FakeFeedbackServer server;
    // The error returned here must reach the caller as the result of the call, and no request may
    // go out.
    const FeedbackClient refused(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> {
        return std::unexpected(FeedbackError::authenticationRequired());
    });
    const auto result = finish<ClientConfig>([&](auto done) { refused.config(done); });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, FeedbackError::Kind::authorization);

    const FeedbackClient client(server.handler(), bearer);
    int reports = 0;
    std::optional<FeedbackError> error;
    auto cancel = client.submit(payload(), [&](Result<FeedbackClient::Submitted, FeedbackError> r) {
        ++reports;
        if (!r) error = r.error();
    });
    // Both calls run before the event loop turns again, so the submit is cancelled before it is
    // sent. Cancelling twice must be harmless: the count below would be 2 if the second call
    // reported again.
    cancel();
    cancel();
    // Gives a second report, or a request that should not go out, time to show up before the
    // counts are checked.
    QTest::qWait(300);
    EXPECT_EQ(reports, 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, FeedbackError::Kind::cancelled);

    // Cancelled while the server holds the answer back: the transfer ends with the same error.
    server.answerConfig({{200, FakeFeedbackServer::config(), "application/json", 3000}});
    std::optional<FeedbackError> late;
    auto inFlight = client.config([&](Result<ClientConfig, FeedbackError> r) {
        if (!r) late = r.error();
    });
    // Cancelling must not happen until the server has the request; otherwise this would repeat the
    // cancelled-before-sending case. The answer is held for 3 seconds, which leaves time to cancel
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("config").size() == 1; }, 10'000));
    inFlight();
    // There is no waiting between the cancel and this check, so the callback has to run before
    // inFlight() returns.
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->kind, FeedbackError::Kind::cancelled);
    EXPECT_EQ(server.requests().size(), 1) << "the refused and the cancelled-before-sending calls sent nothing";
}
