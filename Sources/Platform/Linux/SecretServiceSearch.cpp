// libsecret first: its GLib headers use names that Qt defines as macros.
#include <libsecret/secret.h>

#include "Platform/Linux/QtKeychainSchema.h"
#include "Platform/Linux/SecretServiceSearch.h"

// The schema under which QtKeychain stores its items: "user" is the account, "server" the service.
const SecretSchema* qtKeychainSecretSchema() {
    static const SecretSchema schema = {
        "org.qt.keychain",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"type", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

Result<QStringList, PlatformError> secretServiceAccounts(const QString& service) {
    GError* error = nullptr;
    const QByteArray serviceUtf8 = service.toUtf8();
    GList* items = secret_password_search_sync(qtKeychainSecretSchema(), SECRET_SEARCH_ALL, nullptr, &error, "server",
                                               serviceUtf8.constData(), nullptr);
    if (error) {
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        return failure(PlatformError::failed(QStringLiteral("Listing secrets"), message));
    }
    QStringList accounts;
    for (GList* it = items; it; it = it->next) {
        GHashTable* attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(it->data));
        if (!attributes) continue;
        if (const auto* user = static_cast<const char*>(g_hash_table_lookup(attributes, "user")))
            accounts.append(QString::fromUtf8(user));
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    return accounts;
}
