#include "HaldenCore/AI/AIProviderKind.h"

#include <gtest/gtest.h>

namespace {

using K = AIProviderKind;

AIProviderEntry entry(const QString& id, const QString& endpoint) {
    AIProviderEntry e;
    e.id = id;
    e.endpointURL = endpoint;
    return e;
}

TEST(ProviderCatalogue, KindsInOrderWithRawValuesAndMethods) {
    QStringList raw;
    for (K k : K::allCases()) raw << k.rawValue();
    EXPECT_EQ(raw, (QStringList{"chatGPT", "openRouter", "claude", "gemini", "groq", "openAI", "mistral", "xAI",
                                "deepSeek", "cerebras", "ollama", "custom"}));
    EXPECT_EQ(K::fromRawValue("xAI"), K(K::xAI));
    EXPECT_FALSE(K::fromRawValue("chatgpt"));
    EXPECT_EQ(K(K::openRouter).method(), K::Method::signIn);
    EXPECT_EQ(K(K::ollama).method(), K::Method::local);
    EXPECT_FALSE(K(K::cerebras).isCommon());
    EXPECT_TRUE(K(K::groq).isCommon());
    EXPECT_EQ(K(K::chatGPT).endpointURL(), K(K::openAI).endpointURL());
    EXPECT_EQ(K(K::custom).endpointURL(), QString());
    EXPECT_FALSE(K(K::chatGPT).apiKeyPage());
    EXPECT_TRUE(K(K::xAI).apiKeyPage());
    EXPECT_TRUE(K(K::claude).usesAnthropicAuthentication());
    EXPECT_FALSE(K(K::openAI).usesAnthropicAuthentication());
    for (K k : K::allCases()) EXPECT_FALSE(k.endpointURL().endsWith('/')) << k.rawValue().toStdString();
}

TEST(ProviderCatalogue, RecognisesConfiguredEntries) {
    const QString openAI = K(K::openAI).endpointURL();
    const struct {
        AIProviderEntry entry;
        K expected;
    } cases[] = {
        {entry("chatgpt", ""), K::chatGPT},
        {entry("chatgpt", "https://example.com"), K::chatGPT},
        {entry("ChatGPT", openAI), K::openAI},
        {entry("x", openAI + "/"), K::custom},
        {entry("x", ""), K::custom},
        {entry("x", K(K::claude).endpointURL()), K::claude},
        {entry("x", K(K::ollama).endpointURL()), K::ollama},
        {entry("x", K(K::deepSeek).endpointURL().toUpper()), K::custom},
    };
    for (const auto& c : cases)
        EXPECT_EQ(K(c.entry).rawValue(), c.expected.rawValue()) << c.entry.id.toStdString() << " "
                                                                << c.entry.endpointURL.toStdString();
}

TEST(ProviderCatalogue, RecommendedModel) {
    const struct {
        K kind;
        QStringList models;
        std::optional<QString> current;
        std::optional<QString> expected;
    } cases[] = {
        {K::chatGPT, {}, QString("gpt-6-luna"), std::nullopt},
        {K::ollama, {"llama", "qwen"}, std::nullopt, QString("llama")},
        {K::chatGPT, {"gpt-6.1-sol", "gpt-6-luna"}, std::nullopt, QString("gpt-6-luna")},
        {K::chatGPT, {"gpt-6-luna", "gpt-6.1-sol"}, std::nullopt, QString("gpt-6-luna")},
        {K::chatGPT, {"other", "gpt-6.1-sol"}, QString("missing"), QString("gpt-6.1-sol")},
        {K::claude, {"a", "claude-sonnet-5-5"}, QString("a"), QString("a")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.kind.recommendedModel(c.models, c.current), c.expected);
}

TEST(ProviderCatalogue, DetectsKeysByPrefix) {
    using L = QList<K>;
    const struct {
        const char* key;
        L expected;
    } cases[] = {
        {"", {}},
        {"  \n", {}},
        {"  sk-or-v1-abc\n", {K::openRouter}},
        {"sk-ant-api03", {K::claude}},
        {"sk-proj-123", {K::openAI}},
        {"sk-123", {K::openAI, K::deepSeek}},
        {"gsk_abc", {K::groq}},
        {"AIzaSy", {K::gemini}},
        {"xai-abc", {K::xAI}},
        {"csk-abc", {K::cerebras}},
        {"SK-OR-abc", {}},
        {"GSK_abc", {}},
        {"mistral-key", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(K::detect(c.key), c.expected) << c.key;
}

TEST(ProviderCatalogue, ModelDisplayNames) {
    EXPECT_EQ(K::displayName("gpt-6-luna"), "GPT-6 Luna");
    EXPECT_EQ(K::displayName("gpt-oss-120b"), "GPT-OSS 120B");
    EXPECT_EQ(K::displayName("anthropic/claude-haiku-5.5"), "Claude Haiku 5.5");
    EXPECT_EQ(K::displayName("unknown-model"), "unknown-model");
}

} // namespace
