// The address book of Evolution Data Server on a private session bus: vCards added to the system address book
// with libebook come back with their names and numbers, the WhatsApp import writes them to the configuration,
// and a bus without the service says that contacts are not available on this system.
// The work runs in a child process that meets only the private bus.
#include <libebook/libebook.h>

#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Platform/Linux/Eds/EdsAddressBook.h"
#include "Platform/Linux/LoadedAddressBook.h"
#include "Support/ChildTestRun.h"
#include "Support/PrivateAddressBookSession.h"
#include "Support/TestFolders.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const withServiceRole = "eds-with-service";
const char* const withoutServiceRole = "eds-without-service";

// Runs `test` in a child on the session's bus and expects it to pass.
void runInChild(const QString& test, const QString& role, PrivateAddressBookSession& session) {
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    QProcess child;
    ChildTestRun::start(child, test, role, session.environment());
    ASSERT_TRUE(child.waitForFinished(120'000)) << "the child did not finish";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Adds vCards to the system address book.
void addToSystemBook(const QList<QByteArray>& vcards) {
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    ASSERT_NE(registry, nullptr) << (error ? error->message : "");
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    EClient* client = e_book_client_connect_sync(source, guint32(-1), nullptr, &error); // a local book: no wait
    ASSERT_NE(client, nullptr) << (error ? error->message : "");
    GSList* contacts = nullptr;
    for (const QByteArray& v : vcards) contacts = g_slist_append(contacts, e_contact_new_from_vcard(v.constData()));
    const gboolean added = e_book_client_add_contacts_sync(E_BOOK_CLIENT(client), contacts, E_BOOK_OPERATION_FLAG_NONE,
                                                           nullptr, nullptr, &error);
    EXPECT_TRUE(added) << (error ? error->message : "");
    g_slist_free_full(contacts, g_object_unref);
    g_object_unref(client);
    g_object_unref(source);
    g_object_unref(registry);
    g_clear_error(&error);
}

QByteArray vcard(const QByteArray& fields) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + fields + "END:VCARD\r\n"; }

// Presses Import and answers the choice with "Import All".
void importAll(WhatsAppPane& pane) {
    pane.startContactsImport();
    ASSERT_TRUE(waitUntil([&] { return !pane.isImporting(); }, 60'000));
    ASSERT_NE(pane.importChoice(), nullptr) << pane.importStatus().value_or(QString()).toStdString();
    for (QAbstractButton* b : pane.importChoice()->buttons())
        if (b->text().startsWith(QStringLiteral("Import All"))) b->click();
}

} // namespace

TEST(EdsAddressBook, ContactsOfTheSystemAddressBookAreImported) {
    if (ChildTestRun::role() == QLatin1String(withServiceRole)) {
        addToSystemBook({vcard("N:Smith;Anna;;;\r\nFN:Anna Smith\r\nTEL;TYPE=CELL:+49 170 1234567\r\nTEL;TYPE=HOME:030 12345\r\n"),
                         vcard("N:;Bernd;;;\r\nFN:Bernd\r\nTEL:+49 30 999\r\n"),
                         vcard("FN:ACME Ltd\r\nORG:ACME Ltd\r\nTEL:0800 111\r\n"),
                         vcard("N:Nophone;Carl;;;\r\nFN:Carl Nophone\r\nEMAIL:carl@example.com\r\n")});
        auto contacts = LoadedAddressBook().contactsWithPhoneNumbers(); // through the module, as the application reads it
        ASSERT_TRUE(contacts) << contacts.error().description().toStdString();
        QStringList read;
        for (const AddressBookContact& c : *contacts)
            read << c.givenName + u'|' + c.familyName + u'|' + c.phoneNumbers.join(u',');
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read.join(u';').toStdString(), "Anna|Smith|+49 170 1234567,030 12345;Bernd||+49 30 999;||0800 111");

        TemporaryAppFolder folder;
        ConfigManager config(folder.path());
        WhatsAppPane pane(config, std::make_shared<LoadedAddressBook>());
        importAll(pane);
        QStringList stored;
        for (const WhatsAppContact& c : config.config().whatsapp.contacts) stored << c.name + u'=' + c.phone;
        EXPECT_EQ(stored.join(u',').toStdString(), "Anna Smith=03012345,Anna Smith=491701234567,Bernd=4930999");
        EXPECT_EQ(pane.importStatus(), QStringLiteral("✓ Added 3 contacts."));
        return;
    }
    if (!PrivateAddressBookSession::available()) GTEST_SKIP() << "no dbus-daemon or Evolution Data Server";
    PrivateAddressBookSession session;
    runInChild(QStringLiteral("EdsAddressBook.ContactsOfTheSystemAddressBookAreImported"), QString::fromLatin1(withServiceRole), session);
}

TEST(EdsAddressBook, WithoutTheServiceContactsAreNotAvailable) {
    if (ChildTestRun::role() == QLatin1String(withoutServiceRole)) {
        auto contacts = EdsAddressBook().contactsWithPhoneNumbers();
        ASSERT_FALSE(contacts);
        EXPECT_EQ(contacts.error().kind, PlatformError::Kind::notAvailable);
        TemporaryAppFolder folder;
        ConfigManager config(folder.path());
        WhatsAppPane pane(config, std::make_shared<EdsAddressBook>());
        pane.startContactsImport();
        ASSERT_TRUE(waitUntil([&] { return !pane.isImporting(); }, 60'000));
        EXPECT_EQ(pane.importStatus(), QStringLiteral("Error: Contacts is not available on this system."));
        return;
    }
    if (!PrivateAddressBookSession::available()) GTEST_SKIP() << "no dbus-daemon or Evolution Data Server";
    PrivateAddressBookSession session(false);
    runInChild(QStringLiteral("EdsAddressBook.WithoutTheServiceContactsAreNotAvailable"), QString::fromLatin1(withoutServiceRole), session);
}
