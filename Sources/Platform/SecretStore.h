#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

// Generic-password storage by service and account. Values never leave through logs.
// Where the desktop runs no secret service the store reports itself unavailable; it never falls back to plain files.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) = 0;
    virtual Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) = 0;
    // Removing an absent account succeeds.
    virtual Result<void, PlatformError> remove(const QString& service, const QString& account) = 0;
    // Account names stored under the service (names only).
    virtual Result<QStringList, PlatformError> accounts(const QString& service) = 0;
};
