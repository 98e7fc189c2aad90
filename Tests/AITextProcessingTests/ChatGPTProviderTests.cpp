/*
 * Runs ChatGPTProvider against a local fake server and checks the requests it sends, the answer it
 * builds from the event stream and the text of its failures. The fixture points the OpenAI host
 * setting at that server and supplies the access token through a callback. Much of the behaviour
 * depends on shared user defaults: whether the fast tier is wanted, and whether a model is known
 * to support it. An answer or a refusal updates the second, which changes the next request, so the
 * fixture clears both before a test.
 */
#include "AITextProcessing/ChatGPTProvider.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Core/UserDefaults.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The comma expression runs isolateUserDefaults() while statics are initialised, before a test
// touches the defaults, and leaves true as the value.
const bool isolated = (isolateUserDefaults(), true);

using Result = std::expected<QString, AIFailure>;

std::string event(const QJsonObject& o) { return FakeAIServer::sse(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
std::string delta(const QString& text) { return event({{"type", "response.output_text.delta"}, {"delta", text}}); }
// Without a tier the service_tier field is left out altogether, so the provider has nothing to
// learn from the event.
std::string completed(const QString& tier = {}) {
    QJsonObject response;
    if (!tier.isEmpty()) response.insert("service_tier", tier);
    return event({{"type", "response.completed"}, {"response", response}});
}

// Pieces are sent with a short pause between them, so the provider has to put the stream together
// from several reads.
FakeAIServer::Script stream(std::vector<std::string> pieces) {
    FakeAIServer::Script s;
    s.contentType = "text/event-stream";
    s.pieces = std::move(pieces);
    s.pauseMs = 2;
    return s;
}
FakeAIServer::Script failure(int status, const QByteArray& body) {
    FakeAIServer::Script s;
    s.status = status;
    s.pieces = {body.toStdString()};
    return s;
}

class ChatGPTProviderTest : public ::testing::Test {
protected:
    // The defaults outlive a single test. Without the two removals, a tier learned for gpt-6-luna
    // in one test would decide whether the next one asks for it.
    void SetUp() override {
        (void)isolated;
        UserDefaults::shared().setValue(AIEndpoints::openAIHostKey, server.baseURL());
        UserDefaults::shared().remove(ChatGPTAccount::fastSupportKey);
        UserDefaults::shared().remove(ChatGPTAccount::fastModeKey);
    }
    void TearDown() override { UserDefaults::shared().remove(AIEndpoints::openAIHostKey); }

    // The token callback reads tokenFailure when the provider asks for a token, not when the
    // provider is built. A test can therefore set it at any time before the request.
    ChatGPTProvider provider(const QString& model = "gpt-6-luna") {
        return ChatGPTProvider(model, [this](auto done) {
            ++tokenCalls;
            if (tokenFailure) done(std::unexpected(*tokenFailure));
            else done(QString("AT-9"));
        });
    }
    // Blocks until the provider reports its result. The optional from awaitResult is dereferenced
    // unchecked, so this expects an answer within the default wait.
    Result complete(ChatGPTProvider p, QList<qint64>* progress = nullptr) {
        return *awaitResult<Result>([&](auto done) {
            p.complete("Sys", "Text", [progress](qint64 n) { if (progress) progress->append(n); }, done);
        });
    }
    // Bodies keep the order of the recorded requests, so last() is the newest one.
    QList<QJsonObject> sentBodies() {
        QList<QJsonObject> out;
        for (const auto& r : server.requests("/v1/responses")) out.append(QJsonDocument::fromJson(r.body).object());
        return out;
    }

    FakeAIServer server;
    int tokenCalls = 0;
    std::optional<AIFailure> tokenFailure;
};

TEST_F(ChatGPTProviderTest, StreamsTheAnswerAndLearnsTheTier) {
    // Mixed into the stream are a comment, an event name, a delta without text and broken JSON.
    // They must be passed over without ending the answer or adding a progress report.
    server.on("POST", "/v1/responses",
              stream({": hi\n\n", "event: x\n", delta("<output>Hel"), event({{"type", "response.output_text.delta"}}),
                      "data: {broken\n\n", delta("lo</output>"), completed("priority")}));
    QList<qint64> progress;
    EXPECT_EQ(complete(provider(), &progress), "Hello");
    // Progress counts the raw text, tags included: "<output>Hel" is 8 + 3 = 11 characters, and
    // "lo</output>" adds 2 + 9 = 11 to make 22. The result holds just the text between the tags.
    EXPECT_EQ(progress, (QList<qint64>{11, 22}));
    const auto requests = server.requests("/v1/responses");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer AT-9");
    const QJsonObject body = sentBodies().first();
    // QJsonObject returns its keys sorted, so this compares the exact set of fields and not the
    // order in which they were written.
    EXPECT_EQ(body.keys(), (QStringList{"input", "instructions", "model", "service_tier", "store", "stream"}));
    EXPECT_EQ(body["service_tier"].toString(), "priority");
    EXPECT_FALSE(body["store"].toBool());
    EXPECT_TRUE(body["instructions"].toString().startsWith("Sys\n\n<response_format>"));
    EXPECT_EQ(body["input"][0]["content"].toString(), "<input>\nText\n</input>");
    // The tier named in the completed event is what counts: "priority" came back, so the model is
    // stored as supporting it.
    EXPECT_EQ(ChatGPTAccount::fastSupport("gpt-6-luna"), true);
}

TEST_F(ChatGPTProviderTest, OtherTierIsRememberedAndTheNextRequestAsksNoTier) {
    // The request asks for the fast tier but is served on "default". That is still a good answer,
    // yet the model is now stored as not supporting the tier.
    server.on("POST", "/v1/responses", stream({delta("ok"), completed("default")}));
    EXPECT_EQ(complete(provider()), "ok");
    EXPECT_EQ(ChatGPTAccount::fastSupport("gpt-6-luna"), false);
    EXPECT_EQ(complete(provider()), "ok");
    EXPECT_FALSE(sentBodies().last().contains("service_tier"));

    // With fast mode off no tier is asked for, so the "default" in the reply proves nothing about
    // the model and its support stays unknown.
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
    EXPECT_EQ(complete(provider("other-model")), "ok");
    EXPECT_FALSE(sentBodies().last().contains("service_tier"));
    EXPECT_EQ(ChatGPTAccount::fastSupport("other-model"), std::nullopt);
}

TEST_F(ChatGPTProviderTest, TierRefusalRetriesOnTheNormalTier) {
    // The handler decides by the request body: with a tier it refuses, without one it answers. The
    // caller should see one successful call although two requests were sent.
    server.on("POST", "/v1/responses", FakeAIServer::Handler([](const FakeAIServer::Recorded& r) {
                  if (r.body.contains("service_tier"))
                      return failure(400, R"({"error":{"code":"subscription_sharing_unsupported_capability","param":"service_tier"}})");
                  return stream({delta("normal"), completed()});
              }));
    QList<qint64> progress;
    EXPECT_EQ(complete(provider(), &progress), "normal");
    EXPECT_EQ(server.requests("/v1/responses").size(), 2);
    EXPECT_EQ(ChatGPTAccount::fastSupport("gpt-6-luna"), false);
    // The refused attempt reports no progress; the single entry is the length of "normal".
    EXPECT_EQ(progress, QList<qint64>{6});

    // Another parameter is not a tier refusal.
    UserDefaults::shared().remove(ChatGPTAccount::fastSupportKey);
    // The code is the same as above but param names "tools", so there is no second attempt. With
    // no message in the body, the code itself becomes the error text.
    server.on("POST", "/v1/responses",
              failure(400, R"({"error":{"code":"subscription_sharing_unsupported_capability","param":"tools"}})"));
    const Result r = complete(provider());
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "API error: subscription_sharing_unsupported_capability");
}

TEST_F(ChatGPTProviderTest, FailuresAndTheirTexts) {
    // Ends with an open bracket; the cases add the server's detail, or the HTTP status if there is
    // none, and close it.
    const QString signIn = "API error: ChatGPT rejected the sign-in. Sign in again under Settings > AI Processing. (";
    // A known error code wins over the general text for its status, as the two 401 and two 429
    // pairs show. In "failed event" the code nested under response.error is used and not the outer
    // one. "ended early" fails although text arrived, because a stream needs its completed event
    // to count as an answer.
    const struct {
        const char* name;
        FakeAIServer::Script script;
        QString expected;
    } cases[] = {
        {"401 detail", failure(401, R"({"detail":"token revoked"})"), signIn + "token revoked)"},
        {"401 no message", failure(401, "<html>"), signIn + "HTTP 401)"},
        {"401 with a code", failure(401, R"({"error":{"code":"subscription_sharing_user_not_eligible"}})"),
         "API error: This ChatGPT account isn't eligible for plan usage in other apps."},
        {"429", failure(429, R"({"error":{"message":"slow down"}})"), "Rate limited. Please try again later."},
        {"429 plan limit", failure(429, R"({"error":{"code":"subscription_sharing_usage_limit_exceeded"}})"),
         "API error: ChatGPT plan usage limit reached. Check Usage in ChatGPT settings."},
        {"500 empty", failure(500, ""), "API error: HTTP 500"},
        {"error event", stream({delta("x"), event({{"type", "error"}})}), "API error: ChatGPT request failed."},
        {"failed event", stream({event({{"type", "response.failed"}, {"code", "outer"},
                                        {"response", QJsonObject{{"error", QJsonObject{{"code", "subscription_sharing_usage_unavailable"}}}}}})}),
         "API error: ChatGPT plan usage is temporarily unavailable. Try again later."},
        {"incomplete", stream({event({{"type", "response.incomplete"}})}),
         "API error: ChatGPT stopped before finishing the response."},
        {"ended early", stream({delta("some text")}), "API error: The ChatGPT response ended early."},
    };
    for (const auto& c : cases) {
        // With fast mode off the request carries no tier, so the scripted failure is not mixed up
        // with tier handling.
        UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
        server.on("POST", "/v1/responses", c.script);
        const Result r = complete(provider());
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(describe(r.error()), c.expected) << c.name;
    }
}

TEST_F(ChatGPTProviderTest, OversizedAnswersEndWithAClearError) {
    const std::string mib(1 << 20, 'a');
    // Two bytes of prefix, 1048573 letters and the newline make exactly 1 MiB. Such a line passes
    // the line limit, so 64 of them reach the limit for the whole answer instead.
    const std::string commentLine = ": " + std::string((1 << 20) - 3, 'c') + "\n";
    auto script = [](int status, std::vector<std::string> pieces) {
        FakeAIServer::Script s = stream(std::move(pieces));
        s.status = status;
        s.pauseMs = 1;
        if (status != 200) s.contentType = "application/json; charset=utf-8"; // sent uncompressed
        return s;
    };
    // After "data: " come 64 MiB without a newline, so the line limit is hit long before the total
    // could matter.
    std::vector<std::string> endlessLine(64, mib);
    endlessLine.insert(endlessLine.begin(), "data: ");
    const struct {
        const char* name;
        FakeAIServer::Script script;
        QString expected;
    } cases[] = {
        {"event-stream line that never ends", script(200, endlessLine), "A line of the answer is larger than 1 MiB."},
        {"event stream past the answer limit", script(200, std::vector<std::string>(64, commentLine)),
         "The answer is larger than 16 MiB."},
        {"error body", script(500, std::vector<std::string>(64, mib)), "The answer is larger than 8 MiB."},
    };
    // The limits differ by kind of answer: 1 MiB for a line, 16 MiB for an event stream and 8 MiB
    // for an error body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
        server.on("POST", "/v1/responses", c.script);
        const Result r = complete(provider());
        ASSERT_FALSE(r);
        EXPECT_EQ(describe(r.error()), c.expected);
    }
}

TEST_F(ChatGPTProviderTest, TheTokenIsNotSentAcrossARedirectToAnotherOrigin) {
    FakeAIServer elsewhere;
    elsewhere.on("POST", "/v1/responses", stream({delta("stolen"), completed()}));
    // Status 307 keeps the method and body, so a followed redirect would reach the other server as
    // a POST it is ready to answer. The empty request list then shows that it was not contacted at
    // all.
    FakeAIServer::Script redirect = FakeAIServer::Script::statusOnly(307);
    redirect.headers.insert("Location", (elsewhere.baseURL() + "/v1/responses").toUtf8());
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
    server.on("POST", "/v1/responses", redirect);
    EXPECT_FALSE(complete(provider()));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(ChatGPTProviderTest, CompletedWithoutDeltasAndChatAndTokenFailure) {
    // A completed event is enough for success: without deltas the answer is an empty string, not
    // an error.
    server.on("POST", "/v1/responses", stream({completed()}));
    EXPECT_EQ(complete(provider()), "");
    auto p = provider();
    server.on("POST", "/v1/responses", stream({delta("  chat reply "), completed()}));
    // Chat text is trimmed but has no output tags to look for, and the instructions go out without
    // the response format that complete() appends.
    auto r = awaitResult<Result>([&](auto done) { p.completeChat("Sys", {{"user", "a"}, {"assistant", "b"}}, done); });
    EXPECT_EQ(r, Result("chat reply"));
    EXPECT_EQ(sentBodies().last()["instructions"].toString(), "Sys");
    EXPECT_EQ(sentBodies().last()["input"].toArray().size(), 2);

    // Cleared so that the final check covers just the call whose token fails. That failure must
    // reach the caller before a request is sent.
    server.clearRequests();
    tokenFailure = ChatGPTAccountError::of(ChatGPTAccountError::Case::notSignedIn);
    const Result failed = complete(provider());
    ASSERT_FALSE(failed);
    EXPECT_EQ(describe(failed.error()), "Not signed in to ChatGPT. Sign in under Settings > AI Processing.");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ChatGPTProviderTest, CheckFastProbesAndRemembers) {
    // This refusal has no param, unlike the earlier one, and still counts as a refusal of the
    // tier. The probe then repeats its request without the tier.
    server.on("POST", "/v1/responses", FakeAIServer::Handler([](const FakeAIServer::Recorded& r) {
                  if (r.body.contains("service_tier"))
                      return failure(400, R"({"error":{"code":"subscription_sharing_unsupported_capability"}})");
                  return stream({delta("OK"), completed()});
              }));
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false); // the probe ignores the wish
    auto p = provider();
    auto r = awaitResult<std::optional<AIFailure>>([&](auto done) { p.checkFast(done); });
    // Two optionals are nested: the outer one says that the check reported back, the inner one
    // holds a failure. An unsupported tier is a finding and not a failure, so the inner one is
    // empty.
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    const auto bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0]["instructions"].toString(), "Reply with OK.");
    EXPECT_EQ(bodies[0]["input"][0]["content"].toString(), "OK");
    EXPECT_EQ(ChatGPTAccount::fastSupport("gpt-6-luna"), false);
}

} // namespace
