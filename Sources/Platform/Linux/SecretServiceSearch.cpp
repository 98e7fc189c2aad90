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

Result<std::optional<QByteArray>, PlatformError> secretServiceRead(const QString& service, const QString& account) {
    const QString feature = QStringLiteral("The secret store");
    GError* error = nullptr;
    const QByteArray serviceUtf8 = service.toUtf8(), accountUtf8 = account.toUtf8();
    GList* items = secret_password_search_sync(qtKeychainSecretSchema(), SECRET_SEARCH_UNLOCK, nullptr, &error, "user",
                                               accountUtf8.constData(), "server", serviceUtf8.constData(), nullptr);
    auto failed = [&](GError* e) {
        const QString message = QString::fromUtf8(e->message);
        g_error_free(e);
        return PlatformError::failed(feature, message);
    };
    if (error) return failure(failed(error));
    if (!items) return std::optional<QByteArray>();

    auto* item = SECRET_RETRIEVABLE(items->data);
    QByteArray type;
    if (GHashTable* attributes = secret_retrievable_get_attributes(item)) {
        if (const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, "type"))) type = value;
        g_hash_table_unref(attributes);
    }
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
    g_list_free_full(items, g_object_unref);
    if (error) return failure(failed(error));
    if (!value) return std::optional<QByteArray>();
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    QByteArray bytes(data, qsizetype(length));
    secret_value_unref(value);
    if (type == "base64") bytes = QByteArray::fromBase64(bytes);
    return std::optional<QByteArray>(bytes);
}
