/*
 * Passes secrets between callers and a SecretStore, on the calling thread or on one shared keyring
 * thread. Each operation resolves the store first and then asks it under the one service name;
 * getKey, saveKey and deleteKey fold the results of readKey, writeKey and removeKey. The Later
 * variants queue those same three on keyringWorker, so a write asked for before a read has
 * finished when the read starts. The KeyringRead helpers sort a result into locked or answered.
 */
#include "HaldenCore/Services/KeychainManager.h"

#include "Platform/PlatformRegistry.h"

#include <QThreadPool>

namespace KeyringRead {

bool isLocked(const PlatformError& error) {
    // Other failures count as an answer: stateOf gives answered for them and secret gives none.
    return error.kind == PlatformError::Kind::timedOut || error.kind == PlatformError::Kind::permissionDenied;
}

// `!read` tests for a failure, not for an empty optional, so a successful read without a secret is
// not locked.
bool isLocked(const SecretRead& read) { return !read && isLocked(read.error()); }

bool isLocked(const SecretWrite& write) { return !write && isLocked(write.error()); }

State stateOf(const SecretRead& read) { return isLocked(read) ? State::locked : State::answered; }

std::optional<QString> secret(const SecretRead& read) { return read.value_or(std::nullopt); }

QString unlockMessage(const QString& feature) { return QStringLiteral("Unlock the keyring to use %1.").arg(feature); }

} // namespace KeyringRead

KeychainManager& KeychainManager::shared() {
    static KeychainManager* manager = new KeychainManager; // never released
    return *manager;
}

KeychainManager::KeychainManager(std::shared_ptr<SecretStore> store) : m_store(std::move(store)) {}

std::shared_ptr<SecretStore> KeychainManager::store() const {
    return m_store ? m_store : PlatformRegistry::shared().get<SecretStore>();
}

std::optional<QString> KeychainManager::getKey(const QString& account) const {
    return readKey(account).value_or(std::nullopt);
}

Result<std::optional<QString>, PlatformError> KeychainManager::readKey(const QString& account) const {
    auto s = store();
    // A missing store reads as a success with none, while writeKey and removeKey report it as not
    // available.
    if (!s) return std::optional<QString>();
    return s->read(serviceName, account);
}

bool KeychainManager::saveKey(const QString& secret, const QString& account) const {
    return writeKey(secret, account).has_value();
}

bool KeychainManager::deleteKey(const QString& account) const { return removeKey(account).has_value(); }

static PlatformError noStore() { return PlatformError::notAvailable(QStringLiteral("The secret store")); }

SecretWrite KeychainManager::writeKey(const QString& secret, const QString& account) const {
    auto s = store();
    if (!s) return std::unexpected(noStore());
    return s->write(serviceName, account, secret);
}

SecretWrite KeychainManager::removeKey(const QString& account) const {
    auto s = store();
    if (!s) return std::unexpected(noStore());
    return s->remove(serviceName, account);
}

QStringList KeychainManager::allProviderIds() const {
    auto s = store();
    if (!s) return {};
    return s->accounts(serviceName).value_or(QStringList());
}

bool KeychainManager::isAvailable() const {
    auto s = store();
    // An empty account list still counts as available; a missing store or a failed listing does
    // not.
    return s && s->accounts(serviceName).has_value();
}

QThreadPool& KeychainManager::keyringWorker() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // never released: its thread may still wait on a silent keyring at quit
        p->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread from expiring.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

void KeychainManager::readKeyLater(const QString& account, QObject* context, std::function<void(SecretRead)> done) const {
    // The copy lets the work outlive this manager. Without a store of its own, it asks the
    // registry when the work runs, not when it was queued.
    onKeyringWorker<SecretRead>(context, [manager = *this, account] { return manager.readKey(account); }, std::move(done));
}

void KeychainManager::writeKeyLater(const std::optional<QString>& secret, const QString& account, QObject* context,
                                    std::function<void(SecretWrite)> done) const {
    // An empty string goes to writeKey; only nullopt removes.
    onKeyringWorker<SecretWrite>(
        context, [manager = *this, secret, account] { return secret ? manager.writeKey(*secret, account) : manager.removeKey(account); },
        std::move(done));
}
