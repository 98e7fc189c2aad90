#pragma once

#include "Platform/SecretStore.h"

#include <QMap>
#include <QPair>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// An in-memory secret store; can be told to be unavailable.
class FakeSecretStore : public SecretStore {
public:
    Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) override;
    Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, PlatformError> remove(const QString& service, const QString& account) override;
    Result<QStringList, PlatformError> accounts(const QString& service) override;

    bool unavailable = false;
    std::optional<PlatformError> readError; // every read fails with it (a locked keyring: timedOut)
    std::optional<PlatformError> writeError; // every write and removal fails with it
    QMap<QPair<QString, QString>, QString> items; // (service, account) -> secret
    int writes = 0;
    std::atomic<int> reads = 0; // reads may come from any thread
};

// A keyring that does not answer, like a locked one waiting at its password prompt: a call off the main thread
// waits until `release()` and then fails as a locked keyring does (timed out), or, with `afterRelease`, is answered
// by that store (a keyring that was unlocked). A call on the main thread is counted in `mainThreadCalls` and fails
// at once, so a test sees it instead of hanging.
class BlockingSecretStore : public SecretStore {
public:
    ~BlockingSecretStore() override { release(); }

    Result<std::optional<QString>, PlatformError> read(const QString& service, const QString& account) override;
    Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) override;
    Result<void, PlatformError> remove(const QString& service, const QString& account) override;
    Result<QStringList, PlatformError> accounts(const QString& service) override;

    void release();
    // Waits (running the caller's events) until `count` calls wait off the main thread; false after `timeoutMs`.
    bool waitForWaitingCalls(int count, int timeoutMs = 10000);

    std::shared_ptr<SecretStore> afterRelease; // set before the first call
    std::atomic<int> mainThreadCalls = 0;
    std::atomic<int> waitingCalls = 0; // calls that have waited or wait now
    QStringList accountsAsked() const;

private:
    // Waits for the release; false when the call fails as locked.
    bool waitForRelease(const QString& account);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    QStringList m_accountsAsked;
};
