#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIRequest.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

// The settings of one OpenAI-compatible client.
struct AIProviderConfig {
    QString name;
    QUrl endpoint;
    QString apiKey; // empty when none is stored
    QString model;
};

// Characters (user-perceived) of answer text received so far; called on the main thread, only when the count
// changed, never with 0 and never after the answer is complete.
using AIProgress = std::function<void(qint64 characters)>;
using AICompletion = std::function<void(std::expected<QString, AIFailure>)>;
using AIChatMessages = QList<QPair<QString, QString>>; // (role, content) in conversation order

// A language model that turns a system prompt and a user text into an answer. Asynchronous on the main thread:
// `done` is called exactly once (a cancelled request ends with a cancelled TransportError).
class AIProvider {
public:
    virtual ~AIProvider() = default;
    virtual AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                               AICompletion done) = 0;
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AICompletion done) {
        return complete(systemPrompt, userContent, nullptr, std::move(done));
    }
    virtual QString model() const = 0;
};

// A provider that also takes a whole conversation; the reply is trimmed, not extracted, not logged.
class AIChatProvider : public AIProvider {
public:
    virtual AIRequest completeChat(const QString& systemPrompt, const AIChatMessages& messages, AICompletion done) = 0;
};
