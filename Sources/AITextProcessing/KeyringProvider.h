#pragma once

#include "AITextProcessing/AIProvider.h"

class KeychainManager;
class OpenAICompatibleProvider;

// An OpenAI-compatible client whose key is read from the keyring at each request, on a worker thread, so that a
// locked or silent keyring never holds up the main thread. A read that times out or is refused ends the request
// with "Unlock the keyring to use <provider>."; no stored key sends the request without one.
class KeyringProvider : public AIChatProvider {
public:
    // `config` without its key; `account` names the key in the keyring.
    KeyringProvider(AIProviderConfig config, QString account, KeychainManager& keychain);

    using AIProvider::complete;
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                       AICompletion done) override;
    AIRequest completeChat(const QString& systemPrompt, const AIChatMessages& messages, AICompletion done) override;
    QString model() const override { return m_config.model; }
    const AIProviderConfig& config() const { return m_config; }
    const QString& account() const { return m_account; }

private:
    using Send = std::function<AIRequest(OpenAICompatibleProvider&, AICompletion)>;
    AIRequest withKey(Send send, AICompletion done) const;

    AIProviderConfig m_config;
    QString m_account;
    KeychainManager& m_keychain;
};
