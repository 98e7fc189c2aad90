/*
 * Carries out the steps of connecting a provider and the probes that go with it. Keyring work goes
 * to the keyring worker and reports back through a callback, while configuration entries are
 * written directly. The fast check keeps its probe and the set of combinations already tried in
 * function-level statics, so they are shared by the whole process.
 */
#include "Halden/Settings/AI/AIProviderConnection.h"

#include "AITextProcessing/AIModelCatalog.h"
#include "AITextProcessing/ChatGPTProvider.h"
#include "Halden/Coordinator/AIWiring.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QPointer>
#include <QThreadPool>

namespace AIProviderConnection {

void saveKey(KeychainManager& keychain, const QString& key, const QString& id, QObject* context,
             std::function<void(bool)> done) {
    // The closure holds its own copy of the keychain object, so the caller's reference need not
    // live until the worker gets to it.
    KeychainManager::onKeyringWorker<bool>(context, [store = keychain, key, id] { return store.saveKey(key, id); }, std::move(done));
}

void add(ConfigManager& config, const AIProviderEntry& entry) {
    config.updateConfig([&](HaldenConfig& c) {
        AIProcessingConfig& ai = c.aiProcessing;
        // Read before the append, so the answer cannot come from the new entry. With "A" current,
        // adding "B" leaves the default at "A"; with none current it becomes "B".
        const std::optional<AIProviderEntry> current = AIWiring::defaultAIProviderEntry(ai);
        ai.providers.append(entry);
        ai.defaultProviderId = current ? current->id : entry.id;
    });
}

} // namespace AIProviderConnection

namespace AIProviderKeyWrites {

QThreadPool& queue() { return KeychainManager::keyringWorker(); }

void submit(QObject* context, std::function<bool()> work, std::function<void(bool)> done) {
    QPointer<QObject> guard(context);
    queue().start([guard, work = std::move(work), done = std::move(done)] {
        // The work runs even when the context has gone by then, so a submitted write or delete is
        // still carried out; only the report is dropped.
        const bool ok = work();
        if (!done || !guard) return;
        QMetaObject::invokeMethod(guard.data(), [guard, done, ok] {
            if (guard) done(ok);
        }, Qt::QueuedConnection);
    });
}

} // namespace AIProviderKeyWrites

AIRequest isOllamaRunning(std::function<void(bool)> done) {
    const QString endpoint = AIProviderKind(AIProviderKind::ollama).endpointURL();
    // Any successful answer counts as running, even one with an empty model list.
    return AIModelCatalog::fetch(endpoint, QString(), false,
                                 [done](std::expected<QStringList, AIFailure> models) { done(models.has_value()); });
}

namespace FastCheck {

static Check& check() {
    static Check probe = [](const QString& model, std::function<void()> finished) {
        auto provider = std::make_shared<ChatGPTProvider>(model);
        // The callback holds the provider too, which keeps it alive until the check has answered.
        provider->checkFast([provider, finished](std::optional<AIFailure>) { finished(); });
    };
    return probe;
}

void setCheck(Check probe) { check() = std::move(probe); }

QSet<QString>& attempted() {
    static QSet<QString> tried;
    return tried;
}

bool runIfUnknown(const QString& model, const ChatGPTAccount& account) {
    if (!account.email() || model.isEmpty() || ChatGPTAccount::fastSupport(model).has_value()) return false;
    // The sign-in count is part of the key, so a new sign-in asks again: the second sign-in with
    // model "m" gives "2|m".
    const QString key = QString::number(account.signInCount()) + QLatin1Char('|') + model;
    if (attempted().contains(key)) return false;
    // Marked before the probe starts, so a failed or still running one is not repeated during the
    // same sign-in.
    attempted().insert(key);
    check()(model, [] {}); // errors are swallowed; the check records what it learnt
    return true;
}

} // namespace FastCheck
