#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/OAuthPKCE.h"
#include "HaldenCore/AI/OpenRouterAuth.h"
#include "HaldenCore/Core/UserDefaults.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const bool isolated = (isolateUserDefaults(), true);

class OpenRouterAuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)isolated;
        UserDefaults::shared().setValue(AIEndpoints::openRouterHostKey, server.baseURL());
        options.callbackTimeoutMs = 3000;
        options.openBrowser = [this](const QUrl& url) {
            opened.append(url);
            if (!callbackQuery) return;
            const QUrlQuery q(url);
            const QUrl callback(q.queryItemValue("callback_url", QUrl::FullyDecoded));
            const QString target = callback.path() + "?" + callbackQuery(q.queryItemValue("state"));
            answers.push_back(rawHttpExchange("127.0.0.1", quint16(callback.port()),
                                              {"GET " + target.toUtf8() + " HTTP/1.1\r\nHost: localhost\r\n\r\n"}));
        };
    }
    void TearDown() override { UserDefaults::shared().remove(AIEndpoints::openRouterHostKey); }

    std::expected<QString, AIFailure> signIn() {
        return *awaitResult<std::expected<QString, AIFailure>>(
            [this](auto done) { OpenRouterAuth::signIn(done, options); });
    }
    void answerKeys(int status, const QByteArray& body) {
        FakeAIServer::Script s;
        s.status = status;
        s.pieces = {body.toStdString()};
        server.on("POST", "/api/v1/auth/keys", s);
    }

    FakeAIServer server;
    OpenRouterAuth::Options options;
    QList<QUrl> opened;
    std::vector<std::future<QByteArray>> answers;
    std::function<QString(const QString& state)> callbackQuery = [](const QString& s) { return "code=K1&state=" + s; };
};

TEST_F(OpenRouterAuthTest, BrowserRoundTripReturnsTheKey) {
    answerKeys(200, R"({"key":"sk-or-v1-new","user_id":"u"})");
    EXPECT_EQ(signIn(), "sk-or-v1-new");

    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    EXPECT_EQ(url.path(), "/auth");
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].first, "callback_url");
    EXPECT_EQ(items[1].first, "code_challenge");
    EXPECT_EQ(items[2], (QPair<QString, QString>{"code_challenge_method", "S256"}));
    EXPECT_EQ(items[3].first, "state");
    const QUrl callback(items[0].second);
    EXPECT_EQ(callback.scheme(), "http");
    EXPECT_EQ(callback.host(), "localhost");
    EXPECT_EQ(callback.path(), "/callback");
    EXPECT_GT(callback.port(), 0);

    const auto exchanges = server.requests("/api/v1/auth/keys");
    ASSERT_EQ(exchanges.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(exchanges[0].body).object();
    EXPECT_EQ(body.keys(), (QStringList{"code", "code_challenge_method", "code_verifier"}));
    EXPECT_EQ(body["code"].toString(), "K1");
    EXPECT_EQ(body["code_challenge_method"].toString(), "S256");
    EXPECT_EQ(OAuthPKCE::challenge(body["code_verifier"].toString()), items[1].second);
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/json");
    // The listener is closed afterwards.
    auto late = rawHttpExchange("127.0.0.1", quint16(callback.port()), {"GET /callback HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(awaitFuture(late), "connect failed");
}

TEST_F(OpenRouterAuthTest, FailuresAndTheirTexts) {
    const struct {
        const char* name;
        std::function<QString(const QString&)> query;
        int status;
        QByteArray body;
        QString expected;
        bool exchanged;
    } cases[] = {
        {"state differs", [](const QString&) { return QString("code=K1&state=other"); }, 200, R"({"key":"k"})",
         "OpenRouter sign-in failed: State mismatch.", false},
        {"empty code", [](const QString& s) { return "code=&state=" + s; }, 200, R"({"key":"k"})",
         "OpenRouter sign-in failed: No authorization code.", false},
        {"only an error", [](const QString& s) { return "error=denied&state=" + s; }, 200, R"({"key":"k"})",
         "OpenRouter sign-in failed: No authorization code.", false},
        {"exchange refused", [](const QString& s) { return "code=K&state=" + s; }, 401, R"({"error":"x"})",
         "OpenRouter sign-in failed: The key exchange returned HTTP 401.", true},
        {"empty key", [](const QString& s) { return "code=K&state=" + s; }, 200, R"({"key":""})",
         "OpenRouter sign-in failed: No API key was returned.", true},
        {"no key", [](const QString& s) { return "code=K&state=" + s; }, 200, R"({"id":"x"})",
         "OpenRouter sign-in failed: No API key was returned.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        callbackQuery = c.query;
        answerKeys(c.status, c.body);
        const auto r = signIn();
        ASSERT_FALSE(r);
        EXPECT_EQ(describe(r.error()), c.expected);
        EXPECT_EQ(server.requests("/api/v1/auth/keys").size(), c.exchanged ? 1 : 0);
    }
}

TEST_F(OpenRouterAuthTest, CallbackWithoutStateIsAccepted) {
    answerKeys(200, R"({"key":"k2"})");
    callbackQuery = [](const QString&) { return QString("code=K9"); };
    EXPECT_EQ(signIn(), "k2");
}

TEST_F(OpenRouterAuthTest, TimeOutAndCancellationCloseTheListener) {
    callbackQuery = nullptr;
    options.callbackTimeoutMs = 100;
    auto r = signIn();
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "OpenRouter sign-in failed: Timed out waiting for the browser.");
    const int port = QUrl(QUrlQuery(opened.last()).queryItemValue("callback_url", QUrl::FullyDecoded)).port();
    auto refused = rawHttpExchange("127.0.0.1", quint16(port), {"GET /callback HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(awaitFuture(refused), "connect failed");

    options.callbackTimeoutMs = 60'000;
    std::optional<std::expected<QString, AIFailure>> result;
    AIRequest request = OpenRouterAuth::signIn([&](auto x) { result = x; }, options);
    request->cancel();
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(isCancellation(result->error()));
}

} // namespace
