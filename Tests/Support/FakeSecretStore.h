#pragma once

#include "Platform/SecretStore.h"

#include <QMap>
#include <QPair>

#include <atomic>

// An in-memory secret store; can be told to be unavailable.
class FakeSecretStore : public SecretStore {
public:
    Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) override;
    Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, PlatformError> remove(const QString& service, const QString& account) override;
    Result<QStringList, PlatformError> accounts(const QString& service) override;

    bool unavailable = false;
    std::optional<PlatformError> readError; // every read fails with it (a locked keyring: timedOut)
    QMap<QPair<QString, QString>, QString> items; // (service, account) -> secret
    int writes = 0;
    std::atomic<int> reads = 0; // reads may come from any thread
};
