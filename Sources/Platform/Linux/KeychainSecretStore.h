#pragma once

#include "Platform/SecretStore.h"

#include <functional>
#include <memory>

// Secrets in the desktop's Secret Service through QtKeychain, never in plain files.
// Every call runs on the process's one keychain thread (QtKeychain's job queue belongs to the thread that
// first uses it), so callers on any thread, the main thread included, get a synchronous answer within the
// time-out. A call that the service leaves unanswered fails with a time-out, and while it stays unanswered every
// later call fails at once ("The keyring does not answer.").
// Where no Secret Service runs on the session bus, every call reports the store unavailable.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 5000);

    Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) override;
    Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, PlatformError> remove(const QString& service, const QString& account) override;
    // Lists the accounts through the Secret Service's search on the attributes that QtKeychain stores.
    Result<QStringList, PlatformError> accounts(const QString& service) override;

    static PlatformError unavailableError(const QString& detail = {});
    // Whether a call of this process outlived its caller's wait and has not ended yet.
    static bool isStuck();

private:
    template <class R> R onKeychainThread(std::function<R()> work);

    int m_timeoutMs;
};
