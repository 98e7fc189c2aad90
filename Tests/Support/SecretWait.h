#pragma once

#include "HaldenCore/Services/KeychainManager.h"
#include "Support/TestFolders.h"

#include <QObject>

#include <functional>
#include <optional>

// What an asynchronous keyring read hands over, waited for on the event loop; none when it never came.
inline std::optional<SecretRead> awaitSecretRead(const std::function<void(QObject*, std::function<void(SecretRead)>)>& read,
                                                 int timeoutMs = 10000) {
    QObject context;
    std::optional<SecretRead> result;
    read(&context, [&](SecretRead r) { result = std::move(r); });
    waitUntil([&] { return result.has_value(); }, timeoutMs);
    return result;
}

// The secret such a read found (none also when it failed).
inline std::optional<QString> awaitSecret(const std::function<void(QObject*, std::function<void(SecretRead)>)>& read) {
    const auto result = awaitSecretRead(read);
    return result ? KeyringRead::secret(*result) : std::nullopt;
}

// Waits on the event loop until every keyring call asked so far has run and handed over its answer.
inline bool awaitKeyringWorker(int timeoutMs = 10000) {
    QObject context;
    bool done = false;
    KeychainManager::onKeyringWorker<bool>(&context, [] { return true; }, [&](bool) { done = true; });
    return waitUntil([&] { return done; }, timeoutMs);
}
