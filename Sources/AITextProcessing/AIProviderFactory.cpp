#include "AITextProcessing/AIProviderFactory.h"

#include "AITextProcessing/ChatGPTProvider.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Services/KeychainManager.h"

namespace AIProviderFactory {

std::shared_ptr<AIChatProvider> makeProvider(const AIProviderEntry& entry, const std::optional<QString>& model,
                                             KeychainManager* keychain) {
    const QString chosen = model.value_or(entry.defaultModel);
    if (entry.id == ChatGPTAccount::providerId) return std::make_shared<ChatGPTProvider>(chosen);
    const QUrl endpoint(entry.endpointURL, QUrl::StrictMode);
    if (entry.endpointURL.isEmpty() || !endpoint.isValid() || endpoint.scheme().isEmpty()) return nullptr;
    KeychainManager& keys = keychain ? *keychain : KeychainManager::shared();
    const QString apiKey = keys.getKey(entry.id).value_or(QString());
    return std::make_shared<OpenAICompatibleProvider>(AIProviderConfig{entry.name, endpoint, apiKey, chosen});
}

} // namespace AIProviderFactory
