#pragma once

#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/SecretStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

// What a read of the keyring gives: the secret or none, or the store's failure.
using SecretRead = Result<std::optional<QString>, PlatformError>;
// What a write or a removal gives: done, or the store's failure.
using SecretWrite = Result<void, PlatformError>;

namespace KeyringRead {
// What a feature knows of a secret it needs: still asking the keyring, its answer, or that the keyring is locked.
enum class State { reading, answered, locked };
// The keyring is locked or does not answer: unlocking it helps (a missing store or a broken item does not).
bool isLocked(const PlatformError& error);
bool isLocked(const SecretRead& read);
bool isLocked(const SecretWrite& write);
// answered or locked.
State stateOf(const SecretRead& read);
// The secret to use: none when none is stored and when the store is missing or failed (as `getKey` folds them).
std::optional<QString> secret(const SecretRead& read);
// "Unlock the keyring to use <feature>."
QString unlockMessage(const QString& feature);
} // namespace KeyringRead

// Secrets (provider keys, tokens, signatures) by account name, under the service "com.quorlin.api-keys".
// Holds no state of its own; every failure folds into none / false / an empty list, as callers expect.
class KeychainManager {
public:
    static inline const QString serviceName = QStringLiteral("com.quorlin.api-keys");

    // The shared manager uses the registry's SecretStore at the time of each call.
    static KeychainManager& shared();
    explicit KeychainManager(std::shared_ptr<SecretStore> store);

    std::optional<QString> getKey(const QString& account) const;
    // The same read with its failure kept (a locked or silent keyring reads as a time-out); none when no store is
    // installed or no secret is stored.
    Result<std::optional<QString>, PlatformError> readKey(const QString& account) const;
    // Replaces an existing secret; an empty text is stored, not deleted.
    bool saveKey(const QString& secret, const QString& account) const;
    // True when the item is gone, also when there was none.
    bool deleteKey(const QString& account) const;
    // The same write and removal with their failure kept (no store installed: not available).
    SecretWrite writeKey(const QString& secret, const QString& account) const;
    SecretWrite removeKey(const QString& account) const;
    QStringList allProviderIds() const;

    // Whether a secret store is installed and answering (for messages such as "secret store unavailable").
    bool isAvailable() const;

    // The keyring may block while it is locked or silent (up to the store's time-out), so the main thread asks
    // through these: each call runs on one keyring worker, in the order asked, and `done` gets the outcome on
    // `context`'s thread unless `context` is gone by then.
    void readKeyLater(const QString& account, QObject* context, std::function<void(SecretRead)> done) const;
    // `writeKey` or, for none, `removeKey` on the keyring worker.
    void writeKeyLater(const std::optional<QString>& secret, const QString& account, QObject* context,
                       std::function<void(SecretWrite)> done) const;
    template <class T> static void onKeyringWorker(QObject* context, std::function<T()> work, std::function<void(T)> done) {
        runOnWorker<T>(context, std::move(work), std::move(done), &keyringWorker());
    }
    static QThreadPool& keyringWorker();

private:
    KeychainManager() = default;
    std::shared_ptr<SecretStore> store() const;

    std::shared_ptr<SecretStore> m_store; // null: the registry's
};
