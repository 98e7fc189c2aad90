#pragma once

#include "Platform/PlatformRegistry.h"
#include "Support/FakeSecretStore.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A fake secret store installed for the shared keychain while the object lives.
struct InstalledSecrets {
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    InstalledSecrets() { PlatformRegistry::shared().set<SecretStore>(store); }
    ~InstalledSecrets() { PlatformRegistry::shared().reset<SecretStore>(); }
    void set(const QString& account, const QString& secret) {
        store->items.insert({QStringLiteral("com.quorlin.api-keys"), account}, secret);
    }
    std::optional<QString> get(const QString& account) const {
        const auto key = qMakePair(QStringLiteral("com.quorlin.api-keys"), account);
        if (!store->items.contains(key)) return std::nullopt;
        return store->items.value(key);
    }
};

// A JSON array of `count` repositories numbered from `first`.
QByteArray repoPage(int first, int count);

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
