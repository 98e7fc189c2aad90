#pragma once

#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The fixed catalogue of the twelve kinds of language-model provider. Pure data plus lookups.
class AIProviderKind {
public:
    enum Case { chatGPT, openRouter, claude, gemini, groq, openAI, mistral, xAI, deepSeek, cerebras, ollama, custom };
    enum class Method { signIn, apiKey, local, custom };
    struct Model {
        QString id;
        QString name;
        bool operator==(const Model&) const = default;
    };

    constexpr AIProviderKind(Case c) : m_case(c) {}
    // Exactly one of the twelve case names, case-sensitively.
    static std::optional<AIProviderKind> fromRawValue(const QString& rawValue);
    // The kind of a configured entry; never fails (falls back to custom).
    explicit AIProviderKind(const AIProviderEntry& entry);
    static QList<AIProviderKind> allCases();

    Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString name() const;
    Method method() const;
    // The symbol drawn where the kind has no logo, and its one-line description.
    QString icon() const;
    QString tagline() const;
    bool isCommon() const;
    QString endpointURL() const;
    std::optional<QUrl> apiKeyPage() const;
    bool usesAnthropicAuthentication() const { return m_case == claude; }
    QList<Model> curatedModels() const;

    std::optional<QString> recommendedModel(const QStringList& models, const std::optional<QString>& current) const;
    // Candidate kinds for a pasted key (at most two, possibly none).
    static QList<AIProviderKind> detect(const QString& apiKey);
    static QString displayName(const QString& modelId);

    bool operator==(const AIProviderKind&) const = default;

private:
    Case m_case;
};
