// libebook (GLib) first: its headers use names that Qt defines as macros.
#include <libebook/libebook.h>

#include "Platform/Linux/Eds/EdsAddressBook.h"

#include <memory>

namespace {

// The error of a GLib call as ours: a refused D-Bus call is a denial; a bus or service that is not there, or a
// registry that cannot start, means there is no address book here.
PlatformError fromGError(const GError* error, bool registry) {
    const QString detail = error ? QString::fromUtf8(error->message) : QString();
    if (error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
                  g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)))
        return {PlatformError::Kind::permissionDenied, AddressBook::featureName, {}};
    if (registry) return PlatformError::notAvailable(AddressBook::featureName);
    return PlatformError::failed(AddressBook::featureName, detail);
}

struct GErrorFree {
    void operator()(GError* e) const { g_clear_error(&e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

QString text(const char* s) { return s ? QString::fromUtf8(s).trimmed() : QString(); }

// Connects to one book, running this thread's context meanwhile: the source's connection status arrives there,
// and the blocking connect, which would not run it, waits out its whole time-out for every book.
EClient* connectBook(ESource* source, unsigned timeout, ErrorPtr& error) {
    struct Connecting {
        bool done = false;
        EClient* client = nullptr;
        GError* error = nullptr;
    } state;
    e_book_client_connect(source, timeout, nullptr, [](GObject*, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<Connecting*>(data);
        s->client = e_book_client_connect_finish(result, &s->error);
        s->done = true;
    }, &state);
    GMainContext* context = g_main_context_get_thread_default();
    while (!state.done) g_main_context_iteration(context, TRUE);
    error.reset(state.error);
    return state.client;
}

// The contacts of one book that have a number.
Result<QList<AddressBookContact>, PlatformError> readBook(ESource* source, unsigned timeout) {
    ErrorPtr error;
    EClient* client = connectBook(source, timeout, error);
    if (!client) return failure(fromGError(error.get(), false));
    GError* raw = nullptr;
    EBookQuery* query = e_book_query_vcard_field_exists(EVC_TEL);
    gchar* sexp = e_book_query_to_string(query);
    e_book_query_unref(query);
    GSList* contacts = nullptr;
    const gboolean ok = e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), sexp, &contacts, nullptr, &raw);
    error.reset(raw);
    g_free(sexp);
    g_object_unref(client);
    if (!ok) return failure(fromGError(error.get(), false));
    QList<AddressBookContact> out;
    for (GSList* c = contacts; c; c = c->next) {
        EContact* contact = E_CONTACT(c->data);
        AddressBookContact person;
        person.givenName = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
        person.familyName = text(static_cast<const char*>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
        GList* numbers = e_contact_get_attributes(contact, E_CONTACT_TEL);
        for (GList* n = numbers; n; n = n->next) {
            gchar* value = e_vcard_attribute_get_value(static_cast<EVCardAttribute*>(n->data));
            person.phoneNumbers.append(QString::fromUtf8(value));
            g_free(value);
        }
        g_list_free_full(numbers, reinterpret_cast<GDestroyNotify>(e_vcard_attribute_free));
        if (!person.phoneNumbers.isEmpty()) out.append(person);
    }
    g_slist_free_full(contacts, g_object_unref);
    return out;
}

} // namespace

Result<QList<AddressBookContact>, PlatformError> EdsAddressBook::contactsWithPhoneNumbers() {
    // The library's signals go to this thread's own context, not to the main thread's.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const auto finish = [context](Result<QList<AddressBookContact>, PlatformError> result) {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        return result;
    };
    GError* raw = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &raw);
    ErrorPtr error(raw);
    if (!registry) return finish(failure(fromGError(error.get(), true)));
    // A running registry always has its built-in sources; none at all means no service answered on the bus.
    GList* everything = e_source_registry_list_sources(registry, nullptr);
    const bool answered = everything != nullptr;
    g_list_free_full(everything, g_object_unref);
    if (!answered) {
        g_object_unref(registry);
        return finish(failure(PlatformError::notAvailable(AddressBook::featureName)));
    }
    GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
    Result<QList<AddressBookContact>, PlatformError> all = QList<AddressBookContact>();
    for (GList* s = sources; s && all; s = s->next) {
        auto book = readBook(E_SOURCE(s->data), m_connectTimeout);
        if (!book) {
            all = failure(book.error());
            break;
        }
        all->append(*book);
    }
    g_list_free_full(sources, g_object_unref);
    g_object_unref(registry);
    return finish(std::move(all));
}
