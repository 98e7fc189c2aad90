#pragma once

#include "AITextProcessing/AIProvider.h"

#include <expected>
#include <functional>
#include <optional>

// The client of a ChatGPT account signed in through the browser: OpenAI's Responses endpoint with the account's
// access token, read as a stream of events. Asks for the priority tier when the user wants fast answers and
// remembers per model whether the account gets it.
class ChatGPTProvider : public AIChatProvider {
public:
    static constexpr int idleTimeoutMs = 120'000;
    using TokenSource = std::function<void(std::function<void(std::expected<QString, AIFailure>)>)>;

    // No token source: the shared sign-in session's current access token.
    explicit ChatGPTProvider(QString model, TokenSource accessToken = {});

    using AIProvider::complete;
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                       AICompletion done) override;
    AIRequest completeChat(const QString& systemPrompt, const AIChatMessages& messages, AICompletion done) override;
    QString model() const override { return m_model; }

    // Probes whether the model gets the priority tier and remembers the answer.
    AIRequest checkFast(std::function<void(std::optional<AIFailure>)> done);

    struct Reply {
        QString text;
        std::optional<QString> serviceTier;
    };
    // One exchange's outcome: the reply, a failure, or the refusal of the priority tier.
    struct FastUnsupported {};
    using ExchangeResult = std::expected<Reply, std::variant<AIFailure, FastUnsupported>>;

    // Test hook.
    int overallTimeoutOverrideMs = 0;

private:
    void exchange(const AIRequest& request, const QString& instructions, const AIChatMessages& messages,
                  bool priority, AIProgress onProgress, std::function<void(ExchangeResult)> done) const;
    AIRequest fastModeExchange(const QString& instructions, const AIChatMessages& messages, AIProgress onProgress,
                               AICompletion done) const;

    QString m_model;
    TokenSource m_accessToken;
};
