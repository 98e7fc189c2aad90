/*
 * Writes one item straight through libsecret, under the attributes user, server and type, and
 * returns whether it was stored; the error's details are dropped.
 */
#include "Platform/Linux/QtKeychainSchema.h"

#include "RawSecretItem.h"

bool storeRawKeychainItem(const QString& service, const QString& account, const QByteArray& bytes) {
    // The length is passed along, so bytes that hold a zero are stored whole.
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no copy or destroy functions and keeps bare pointers, so both arrays must live
    // until the store call has returned.
    const QByteArray user = account.toUtf8(), server = service.toUtf8();
    g_hash_table_insert(attributes, (gpointer) "user", (gpointer) user.constData());
    g_hash_table_insert(attributes, (gpointer) "server", (gpointer) server.constData());
    g_hash_table_insert(attributes, (gpointer) "type", (gpointer) "plaintext");
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(qtKeychainSecretSchema(), attributes, SECRET_COLLECTION_DEFAULT, "test item",
                                                               value, nullptr, &error);
    if (error) g_error_free(error);
    g_hash_table_unref(attributes);
    secret_value_unref(value);
    return stored;
}
