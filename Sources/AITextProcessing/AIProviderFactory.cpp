/*
 * Builds a new client for a configured provider entry, choosing its class by the entry's id and
 * returning null when the endpoint cannot be used.
 */
#include "AITextProcessing/AIProviderFactory.h"

#include "AITextProcessing/ChatGPTProvider.h"
#include "AITextProcessing/KeyringProvider.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Services/KeychainManager.h"

namespace AIProviderFactory {

std::shared_ptr<AIChatProvider> makeProvider(const AIProviderEntry& entry, const std::optional<QString>& model,
                                             KeychainManager* keychain) {
    const QString chosen = model.value_or(entry.defaultModel);
    // Decided before the endpoint is looked at, so this entry needs no URL.
    if (entry.id == ChatGPTAccount::providerId) return std::make_shared<ChatGPTProvider>(chosen);
    const QUrl endpoint(entry.endpointURL, QUrl::StrictMode);
    // The scheme test catches relative texts such as "host/v1", which QUrl accepts as valid.
    if (entry.endpointURL.isEmpty() || !endpoint.isValid() || endpoint.scheme().isEmpty()) return nullptr;
    KeychainManager& keys = keychain ? *keychain : KeychainManager::shared();
    // The key field stays empty here; the entry's id and the key store are passed along instead.
    return std::make_shared<KeyringProvider>(AIProviderConfig{entry.name, endpoint, QString(), chosen}, entry.id, keys);
}

} // namespace AIProviderFactory
