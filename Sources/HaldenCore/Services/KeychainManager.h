#pragma once

#include "Platform/SecretStore.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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
    QStringList allProviderIds() const;

    // Whether a secret store is installed and answering (for messages such as "secret store unavailable").
    bool isAvailable() const;

private:
    KeychainManager() = default;
    std::shared_ptr<SecretStore> store() const;

    std::shared_ptr<SecretStore> m_store; // null: the registry's
};
