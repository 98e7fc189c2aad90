#include "Support/FakeSecretStore.h"

static PlatformError unavailableError() { return PlatformError::notAvailable(QStringLiteral("The secret store")); }

Result<std::optional<QString>, PlatformError> FakeSecretStore::read(const QString& service, const QString& account) {
    ++reads;
    if (unavailable) return std::unexpected(unavailableError());
    if (readError) return std::unexpected(*readError);
    auto it = items.constFind({service, account});
    if (it == items.constEnd()) return std::optional<QString>();
    return std::optional<QString>(*it);
}

Result<void, PlatformError> FakeSecretStore::write(const QString& service, const QString& account, const QString& secret) {
    if (unavailable) return std::unexpected(unavailableError());
    items.insert({service, account}, secret);
    ++writes;
    return {};
}

Result<void, PlatformError> FakeSecretStore::remove(const QString& service, const QString& account) {
    if (unavailable) return std::unexpected(unavailableError());
    items.remove({service, account});
    return {};
}

Result<QStringList, PlatformError> FakeSecretStore::accounts(const QString& service) {
    if (unavailable) return std::unexpected(unavailableError());
    QStringList out;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        if (it.key().first == service) out.append(it.key().second);
    return out;
}
