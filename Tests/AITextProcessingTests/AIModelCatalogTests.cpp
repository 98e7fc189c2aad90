#include "AITextProcessing/AIErrorContent.h"
#include "AITextProcessing/AIModelCatalog.h"
#include "AITextProcessing/AIProviderFactory.h"
#include "AITextProcessing/ChatGPTProvider.h"
#include "AITextProcessing/KeyringProvider.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <future>

namespace {

using Models = std::expected<QStringList, AIFailure>;

class AIModelCatalogTest : public ::testing::Test {
protected:
    Models fetch(const QString& endpoint, const QString& key, bool anthropic) {
        return *awaitResult<Models>([&](auto done) { AIModelCatalog::fetch(endpoint, key, anthropic, done); });
    }
    void answer(const QByteArray& path, int status, const QByteArray& body) {
        FakeAIServer::Script s;
        s.status = status;
        s.pieces = {body.toStdString()};
        server.on("GET", path, s);
    }
    FakeAIServer server;
};

TEST_F(AIModelCatalogTest, ListsUniqueModelsInNaturalOrder) {
    answer("/v1/models", 200,
           R"({"object":"list","data":[{"id":"b-model"},{"id":"a-model"},{"id":"b-model"},{"id":""},)"
           R"({"id":"model-10"},{"id":"model-9"},{"id":"Zeta"},{"id":"alpha"},{"id":"models/x"}]})");
    const Models models = fetch("  " + server.baseURL() + "/v1//\n", "", false);
    EXPECT_EQ(models.value_or(QStringList()).join(' ').toStdString(), "a-model alpha b-model model-9 model-10 models/x Zeta");
    const auto request = server.requests("/v1/models").last();
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("x-api-key"));

    fetch(server.baseURL() + "/v1", "k1", false);
    EXPECT_EQ(server.requests("/v1/models").last().header("Authorization"), "Bearer k1");
    fetch(server.baseURL() + "/v1", "sk-ant-1", true);
    const auto anthropic = server.requests("/v1/models").last();
    EXPECT_EQ(anthropic.header("x-api-key"), "sk-ant-1");
    EXPECT_EQ(anthropic.header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(anthropic.hasHeader("Authorization"));
    // Qt's network stack drops a header with an empty value, so an empty key goes as no key.
    fetch(server.baseURL() + "/v1", "", true);
    EXPECT_EQ(server.requests("/v1/models").last().header("anthropic-version"), "2023-06-01");

    answer("/v1/models", 200, R"({"data":[]})");
    EXPECT_EQ(fetch(server.baseURL() + "/v1", "", false), QStringList());
}

TEST_F(AIModelCatalogTest, GoogleHostDropsTheModelsPrefix) {
    EXPECT_EQ(AIModelCatalog::cleanedModelIds({"models/gemini-b", "models/", "models/gemini-a", "gemini-a"}, true),
              (QStringList{"gemini-a", "gemini-b"}));
    EXPECT_EQ(AIModelCatalog::cleanedModelIds({"models/x"}, false), QStringList{"models/x"});
    EXPECT_EQ(AIModelCatalog::cleanedModelIds({"b", "B", "a"}, false), (QStringList{"a", "B", "b"}));
}

TEST_F(AIModelCatalogTest, Failures) {
    const struct {
        const char* name;
        QString endpoint;
        int status;
        QByteArray body;
        QString expected;
    } cases[] = {
        {"401", "", 401, "{}", "Invalid API key."},
        {"403", "", 403, "{}", "Invalid API key."},
        {"429", "", 429, "{}", "Rate limited. Please try again later."},
        {"500 with a message", "", 500, R"({"error":{"message":"boom"}})", "API error: HTTP 500"},
        {"no data", "", 200, R"({"models":[]})", "Invalid response from AI provider."},
        {"entry without id", "", 200, R"({"data":[{"name":"x"}]})", "Invalid response from AI provider."},
        {"no scheme", "api.example.com/v1", 200, "{}", "Network error: Invalid endpoint URL."},
        {"ftp", "ftp://example.com", 200, "{}", "Network error: Invalid endpoint URL."},
        {"empty", "   ", 200, "{}", "Network error: Invalid endpoint URL."},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        answer("/v1/models", c.status, c.body);
        const Models r = fetch(c.endpoint.isEmpty() ? server.baseURL() + "/v1" : c.endpoint, "k", false);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(describe(r.error()), c.expected) << c.name;
        if (!c.endpoint.isEmpty()) {
            EXPECT_TRUE(server.requests().isEmpty()) << c.name;
        }
    }
}

TEST_F(AIModelCatalogTest, OpenRouterKeyCheck) {
    answer("/api/v1/key", 200, "not even json");
    auto ok = awaitResult<std::optional<AIFailure>>(
        [&](auto done) { AIModelCatalog::verifyOpenRouterKey(server.baseURL() + "/api/v1", "sk-or-1", done); });
    ASSERT_TRUE(ok);
    EXPECT_FALSE(*ok);
    EXPECT_EQ(server.requests("/api/v1/key").last().header("Authorization"), "Bearer sk-or-1");
    answer("/api/v1/key", 401, "{}");
    auto bad = awaitResult<std::optional<AIFailure>>(
        [&](auto done) { AIModelCatalog::verifyOpenRouterKey(server.baseURL() + "/api/v1", "x", done); });
    ASSERT_TRUE(bad && *bad);
    EXPECT_EQ(describe(**bad), "Invalid API key.");
}

TEST(AIProviderFactory, ChoosesTheClientAndReadsItsKeyAtEachRequest) {
    auto store = std::make_shared<FakeSecretStore>();
    KeychainManager keys(store);
    AIProviderEntry chatgpt{"chatgpt", "ChatGPT", "", {"m"}, "gpt-6-luna", false};
    auto a = AIProviderFactory::makeProvider(chatgpt, std::nullopt, &keys);
    ASSERT_TRUE(std::dynamic_pointer_cast<ChatGPTProvider>(a));
    EXPECT_EQ(a->model(), "gpt-6-luna");
    EXPECT_EQ(store->writes, 0);

    AIProviderEntry groq{"groq-1", "Groq", "not a url", {}, "llama", true};
    EXPECT_FALSE(AIProviderFactory::makeProvider(groq, std::nullopt, &keys));
    groq.endpointURL = "https://api.groq.com/openai/v1";
    auto b = std::dynamic_pointer_cast<KeyringProvider>(AIProviderFactory::makeProvider(groq, QString(), &keys));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->model(), ""); // an explicitly empty model stays empty
    EXPECT_EQ(b->config().name, "Groq");
    EXPECT_EQ(b->config().endpoint, QUrl("https://api.groq.com/openai/v1"));
    EXPECT_EQ(b->account(), "groq-1");
    EXPECT_EQ(store->reads, 0) << "making a client reads nothing";
    auto c = std::dynamic_pointer_cast<KeyringProvider>(AIProviderFactory::makeProvider(groq, std::nullopt, &keys));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->model(), "llama");
}

} // namespace

// A keyring that answers as told, on whatever thread asks, and can be held silent.
class ScriptedKeyring : public FakeSecretStore {
public:
    Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) override {
        readOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (silent.valid()) silent.wait();
        return FakeSecretStore::read(service, account);
    }
    std::atomic<bool> readOnMainThread = false;
    std::shared_future<void> silent; // reads wait for it when set
};

class KeyringProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeAIServer::Script s;
        s.pieces = {R"({"choices":[{"message":{"content":"done"}}]})"};
        server.on("POST", "/v1/chat/completions", s);
    }
    std::shared_ptr<AIChatProvider> provider() {
        return AIProviderFactory::makeProvider({"groq-1", "Groq", server.baseURL() + "/v1", {}, "llama", true},
                                               std::nullopt, &keys);
    }
    std::optional<std::expected<QString, AIFailure>> ask(AIRequest* handle = nullptr) {
        auto client = provider();
        return awaitResult<std::expected<QString, AIFailure>>([&](auto done) {
            AIRequest request = client->completeChat("system", {{"user", "hi"}}, done);
            if (handle) *handle = request;
        });
    }
    qsizetype sent() const { return server.requests("/v1/chat/completions").size(); }

    FakeAIServer server;
    std::shared_ptr<ScriptedKeyring> store = std::make_shared<ScriptedKeyring>();
    KeychainManager keys{store};
};

// The key is read at each request, off the main thread: a key saved after the client was made is used.
TEST_F(KeyringProviderTest, ReadsTheKeyAtEachRequestOffTheMainThread) {
    auto answer = ask();
    ASSERT_TRUE(answer && *answer) << (answer ? describe(answer->error()).toStdString() : "no answer");
    EXPECT_EQ(**answer, "done");
    EXPECT_FALSE(server.requests("/v1/chat/completions").last().hasHeader("Authorization")) << "no key stored";

    keys.saveKey("gsk_new", "groq-1");
    answer = ask();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(server.requests("/v1/chat/completions").last().header("Authorization"), "Bearer gsk_new");
    EXPECT_FALSE(store->readOnMainThread);
    EXPECT_EQ(store->reads, 2);
}

// A locked or silent keyring ends the request with what to do; nothing reaches the provider.
TEST_F(KeyringProviderTest, ALockedKeyringEndsTheRequestWithAVisibleState) {
    const struct {
        const char* name;
        PlatformError error;
        bool locked;
    } cases[] = {
        {"time-out", {PlatformError::Kind::timedOut, "The secret store", "The keyring does not answer."}, true},
        {"refused", {PlatformError::Kind::permissionDenied, "The secret store", {}}, true},
        {"no Secret Service", PlatformError::notAvailable("The secret store"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->readError = c.error;
        const qsizetype before = sent();
        const auto answer = ask();
        ASSERT_TRUE(answer);
        if (!c.locked) {
            EXPECT_TRUE(*answer);
            EXPECT_EQ(sent(), before + 1);
            continue;
        }
        ASSERT_FALSE(*answer);
        EXPECT_EQ(describe(answer->error()), "Unlock the keyring to use Groq.");
        EXPECT_EQ(AIErrorContents::forFailure(answer->error()).title, "Keyring Locked");
        EXPECT_TRUE(AIErrorContents::forFailure(answer->error()).offersRetry);
        EXPECT_EQ(sent(), before);
    }
}

// While the keyring is silent the main thread keeps running, and cancelling ends the request at once.
TEST_F(KeyringProviderTest, ASilentKeyringNeverHoldsTheMainThread) {
    std::promise<void> release;
    store->silent = release.get_future().share();
    auto client = provider();
    std::optional<std::expected<QString, AIFailure>> answer;
    QElapsedTimer clock;
    clock.start();
    AIRequest request = client->completeChat("system", {{"user", "hi"}}, [&](auto result) { answer = result; });
    EXPECT_LT(clock.elapsed(), 100) << "the request returned while the keyring stays silent";
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    EXPECT_TRUE(waitUntil([&] { return timerRan; }, 2000));
    EXPECT_FALSE(answer);

    request->cancel();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_TRUE(isCancellation(answer->error()));
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(), 0) << "the key that came late was dropped";
}

