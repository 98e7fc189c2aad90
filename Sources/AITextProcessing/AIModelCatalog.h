#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIRequest.h"

#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

// Asks a provider's OpenAI-compatible API which models it offers, and checks an OpenRouter key.
namespace AIModelCatalog {

constexpr int timeoutMs = 10'000;

// Unique, non-empty identifiers in the localized standard order ("models/" dropped on Google's API host).
AIRequest fetch(const QString& endpointURL, const QString& apiKey, bool anthropicAuthentication,
                std::function<void(std::expected<QStringList, AIFailure>)> done);
AIRequest verifyOpenRouterKey(const QString& endpointURL, const QString& apiKey,
                              std::function<void(std::optional<AIFailure>)> done);

// The identifiers as fetch returns them, from the reply's identifiers in reply order.
QStringList cleanedModelIds(const QStringList& ids, bool googleHost);

} // namespace AIModelCatalog
