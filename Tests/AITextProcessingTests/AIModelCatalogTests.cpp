#include "AITextProcessing/AIModelCatalog.h"
#include "AITextProcessing/AIProviderFactory.h"
#include "AITextProcessing/ChatGPTProvider.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"

#include <gtest/gtest.h>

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

TEST(AIProviderFactory, ChoosesTheClientAndItsKey) {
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
    auto b = std::dynamic_pointer_cast<OpenAICompatibleProvider>(AIProviderFactory::makeProvider(groq, QString(), &keys));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->config().apiKey, "");
    EXPECT_EQ(b->model(), ""); // an explicitly empty model stays empty
    EXPECT_EQ(b->config().name, "Groq");
    EXPECT_EQ(b->config().endpoint, QUrl("https://api.groq.com/openai/v1"));

    keys.saveKey("gsk_new", "groq-1");
    auto c = std::dynamic_pointer_cast<OpenAICompatibleProvider>(AIProviderFactory::makeProvider(groq, std::nullopt, &keys));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->config().apiKey, "gsk_new");
    EXPECT_EQ(c->model(), "llama");
    EXPECT_EQ(b->config().apiKey, ""); // clients made before keep their key
}

} // namespace
