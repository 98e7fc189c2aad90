#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class ChatGPTAccount;
class ConfigManager;
class KeychainManager;
class QObject;
class QThreadPool;

// The two steps every newly connected provider goes through: its key into the keyring, its entry into the
// configuration.
namespace AIProviderConnection {

// Stores the key on the keyring worker; `done` runs on `context`'s thread with whether it was stored.
void saveKey(KeychainManager& keychain, const QString& key, const QString& id, QObject* context,
             std::function<void(bool)> done);
// Appends the entry and keeps the current provider, or makes the entry current when there is none.
void add(ConfigManager& config, const AIProviderEntry& entry);

} // namespace AIProviderConnection

// The AI set-up view's own keyring writes and deletes, on the keyring worker: they run one after another in the
// order submitted, with every other keyring call; the main thread never waits for them.
namespace AIProviderKeyWrites {
QThreadPool& queue();
// Runs `work` on the queue and hands its result to `done` on `context`'s thread (unless `context` is gone).
void submit(QObject* context, std::function<bool()> work, std::function<void(bool)> done = {});
} // namespace AIProviderKeyWrites

// Whether a local Ollama server lists its models at the kind's endpoint (one request, 10 s at most).
AIRequest isOllamaRunning(std::function<void(bool)> done);

// Learns once per sign-in and model whether the ChatGPT account gets fast answers for a model.
namespace FastCheck {
using Check = std::function<void(const QString& model, std::function<void()> finished)>;
// The probe itself; by default a ChatGPT provider's fast check (its outcome lands in the account's fast support).
void setCheck(Check check);
QSet<QString>& attempted();
// Whether a probe was started.
bool runIfUnknown(const QString& model, const ChatGPTAccount& account);
} // namespace FastCheck
