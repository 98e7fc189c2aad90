#pragma once

#include "AITextProcessing/AIProvider.h"

#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <memory>
#include <optional>

class KeychainManager;

// The one way from a configured provider entry to a ready client: the ChatGPT account's entry gets the ChatGPT
// client, every other entry the OpenAI-compatible client that reads its keyring key at each request, off the main
// thread (KeyringProvider). Nothing is cached.
namespace AIProviderFactory {

// The given model (an explicitly empty one stays empty), else the entry's default model. Nothing when the
// endpoint of a non-ChatGPT entry is not a URL.
std::shared_ptr<AIChatProvider> makeProvider(const AIProviderEntry& entry,
                                             const std::optional<QString>& model = std::nullopt,
                                             KeychainManager* keychain = nullptr);

} // namespace AIProviderFactory
