/*
 * Chains the asynchronous steps of a sign-in: authorise to get a key, fetch the model list with
 * it, store the key, then add the provider entry. Each attempt has its own id, which the callbacks
 * carry along and compare with m_attemptID, so late results of a cancelled attempt are dropped.
 * m_task holds the authorisation or fetch that cancelSignIn() can stop.
 */
#include "Halden/Settings/AI/OpenRouterSignIn.h"

#include "AITextProcessing/AIModelCatalog.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QPointer>

OpenRouterSignIn& OpenRouterSignIn::shared() {
    // Allocated once and never deleted, so it is not torn down during static destruction at exit.
    static auto* instance = new OpenRouterSignIn(ConfigManager::shared(), KeychainManager::shared());
    return *instance;
}

OpenRouterSignIn::OpenRouterSignIn(ConfigManager& config, KeychainManager& keychain, Authorize authorize, QObject* parent)
    : QObject(parent), m_config(config), m_keychain(keychain), m_authorize(std::move(authorize)) {
    // Filled in here so that signIn() can call it unchecked; calling an empty std::function
    // throws.
    if (!m_authorize) m_authorize = [](OpenRouterAuth::Done done) { return OpenRouterAuth::signIn(std::move(done)); };
}

void OpenRouterSignIn::signIn(std::function<void(const QString&)> onError) {
    if (m_attemptID) return;
    const QUuid id = QUuid::createUuid();
    m_attemptID = id;
    Q_EMIT isSigningInChanged();
    QPointer<OpenRouterSignIn> self(this);
    m_task = m_authorize([self, id, onError](std::expected<QString, AIFailure> key) {
        if (!self) return;
        if (!key) return self->fail(id, key.error(), onError);
        self->authorized(id, *key, onError);
    });
}

void OpenRouterSignIn::authorized(const QUuid& id, const QString& key, std::function<void(const QString&)> onError) {
    if (!isCurrent(id)) return; // a cancelled attempt goes no further
    QPointer<OpenRouterSignIn> self(this);
    m_task = AIModelCatalog::fetch(AIProviderKind(AIProviderKind::openRouter).endpointURL(), key, false,
                                   [self, id, key, onError](std::expected<QStringList, AIFailure> models) {
                                       // A failed fetch becomes an empty list, and listed() then
                                       // falls back to a curated model instead of giving up the
                                       // key.
                                       if (self) self->listed(id, key, models.value_or(QStringList()), onError);
                                   });
}

void OpenRouterSignIn::listed(const QUuid& id, const QString& key, const QStringList& models,
                              std::function<void(const QString&)> onError) {
    const AIProviderKind kind(AIProviderKind::openRouter);
    std::optional<QString> model = kind.recommendedModel(models, std::nullopt);
    if (!model && !kind.curatedModels().isEmpty()) model = kind.curatedModels().first().id;
    if (!model) return fail(id, OpenRouterAuthError{QStringLiteral("Couldn't load OpenRouter's models.")}, onError);
    AIProviderEntry entry{AIProcessingPaneModel::newIdentifier(), kind.name(), kind.endpointURL(),
                          models.isEmpty() ? QStringList{*model} : models, *model, true};
    // Last check before the keyring is touched.
    if (!isCurrent(id)) return end(id);
    QPointer<OpenRouterSignIn> self(this);
    KeychainManager* keychain = &m_keychain;
    // The entry is added only once its key is stored, so a failed write leaves no entry without a
    // key.
    AIProviderConnection::saveKey(m_keychain, key, entry.id, this, [self, id, entry, onError, keychain](bool stored) {
        if (!self) return;
        if (!stored) return self->fail(id, OpenRouterAuthError{QStringLiteral("Couldn't save the key to the keyring.")}, onError);
        if (self->isCurrent(id)) {
            AIProviderConnection::add(self->m_config, entry);
        } else {
            // The attempt stopped being current while its key was stored: leave no key without an entry.
            AIProviderKeyWrites::submit(nullptr, [keychain, account = entry.id] { return keychain->deleteKey(account); });
        }
        self->end(id);
    });
}

void OpenRouterSignIn::fail(const QUuid& id, const AIFailure& failure, const std::function<void(const QString&)>& onError) {
    // Runs before end(), so isSigningIn() is still true inside onError and a signIn() made from
    // there is ignored.
    if (!isCancellation(failure) && isCurrent(id) && onError) onError(describe(failure));
    end(id);
}

void OpenRouterSignIn::end(const QUuid& id) {
    // Keeps a leftover callback from ending a newer attempt.
    if (!isCurrent(id)) return;
    m_attemptID.reset();
    m_task.reset();
    Q_EMIT isSigningInChanged();
}

void OpenRouterSignIn::cancelSignIn() {
    const bool was = m_attemptID.has_value();
    m_attemptID.reset();
    // The id is already cleared, so if cancel() reports back at once, fail() finds the attempt no
    // longer current and stays silent.
    if (AIRequest task = std::exchange(m_task, nullptr)) task->cancel();
    if (was) Q_EMIT isSigningInChanged();
}
