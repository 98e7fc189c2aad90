#pragma once

#include "AITextProcessing/AIProvider.h"

#include "HaldenCore/AI/AINetwork.h"

// The client of every provider that speaks OpenAI's chat-completions protocol (all entries but the ChatGPT
// account). Streams when the caller wants progress.
class OpenAICompatibleProvider : public AIChatProvider {
public:
    static constexpr int idleTimeoutMs = 60'000;
    static constexpr int bodyQuoteLimit = 2'000; // characters of an error body quoted in apiError

    explicit OpenAICompatibleProvider(AIProviderConfig config) : m_config(std::move(config)) {}

    using AIProvider::complete;
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                       AICompletion done) override;
    AIRequest completeChat(const QString& systemPrompt, const AIChatMessages& messages, AICompletion done) override;
    QString model() const override { return m_config.model; }
    const AIProviderConfig& config() const { return m_config; }

    // Endpoint with every "/" at its ends removed, plus "/chat/completions"; nothing when that is no URL.
    static std::optional<QUrl> chatCompletionsURL(const QUrl& endpoint);
    static std::optional<AIProviderError> checkStatus(const AINetwork::Head& head, const QByteArray& body);
    static std::expected<QString, AIProviderError> textFromResponseBody(const QByteArray& body);

    // Test hook: time-outs shorter than the real ones.
    int idleTimeoutOverrideMs = 0;
    int overallTimeoutOverrideMs = 0;

private:
    AIRequest sendChatRequest(const AIChatMessages& messages, AIProgress onProgress, AICompletion done) const;

    AIProviderConfig m_config;
};
