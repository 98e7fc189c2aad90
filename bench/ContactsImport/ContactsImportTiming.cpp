// The WhatsApp import against Evolution Data Server holding 5,000 people with 7,000 numbers, on a private
// session bus with its own home (the desktop's address book is never touched):
//  1. "Import" to the choice: the read and the sorting-out on the worker (limit 2 s), while a 1 ms timer on the
//     main thread records its longest pause (limit 16 ms);
//  2. pairs to sorted candidates without repeated numbers (limit 20 ms);
//  3. "Import All" of the 5,000-odd new contacts on the main thread, one configuration write (limit 200 ms);
//  4. the selection page's filter per keystroke while a name is typed, with the list repainted (limit 16 ms).
#include <libebook/libebook.h>

#include "Halden/Settings/Integrations/ContactSelectionPage.h"
#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "Halden/Settings/Integrations/WhatsAppPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "Platform/Linux/LoadedAddressBook.h"
#include "Support/PrivateAddressBookSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int people = 5000;
constexpr int withTwoNumbers = 2000;

const char* const givenNames[] = {"Anna", "Bernd", "Carla", "David", "Elif", "Farah", "Gustav", "Hana", "Ivan",
                                  "Julia", "Karim", "Lena", "Mateo", "Nora", "Omar", "Paula", "Quentin", "Rosa",
                                  "Sven", "Tara", "Umar", "Vera", "Wim", "Xenia", "Yusuf", "Zoe"};
const char* const familyNames[] = {"Schmidt", "Keller", "Rossi", "Okafor", "Yilmaz", "Haddad", "Lind", "Sato",
                                   "Petrov", "Nowak", "Benali", "Fischer", "García", "Dubois", "Kowalski",
                                   "Jensen", "Silva", "Müller", "Novak", "Costa", "Meyer"};

// The people as vCards; person i has one or two numbers, all different.
GSList* sampleContacts() {
    GSList* list = nullptr;
    for (int i = 0; i < people; ++i) {
        const QString given = QString::fromUtf8(givenNames[i % std::size(givenNames)]);
        const QString family = QString::fromUtf8(familyNames[(i / std::size(givenNames)) % std::size(familyNames)]);
        QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nFN:%2 %1\r\nTEL;TYPE=CELL:+49 170 %3\r\n")
                           .arg(family, given).arg(1000000 + i);
        if (i < withTwoNumbers) card += QStringLiteral("TEL;TYPE=WORK:+49 (0)30 555-%1\r\n").arg(10000 + i);
        card += QStringLiteral("END:VCARD\r\n");
        list = g_slist_prepend(list, e_contact_new_from_vcard(card.toUtf8().constData()));
    }
    return g_slist_reverse(list);
}

bool fillSystemBook() {
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        std::fprintf(stderr, "no registry: %s\n", error ? error->message : "");
        return false;
    }
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    EClient* client = e_book_client_connect_sync(source, guint32(-1), nullptr, &error);
    bool ok = client != nullptr;
    if (client) {
        GSList* contacts = sampleContacts();
        ok = e_book_client_add_contacts_sync(E_BOOK_CLIENT(client), contacts, E_BOOK_OPERATION_FLAG_NONE, nullptr, nullptr, &error);
        g_slist_free_full(contacts, g_object_unref);
        g_object_unref(client);
    }
    if (!ok) std::fprintf(stderr, "cannot fill the address book: %s\n", error ? error->message : "");
    g_clear_error(&error);
    g_object_unref(source);
    g_object_unref(registry);
    return ok;
}

// An address book that answers what was read before, for the timings that do not concern the service.
class ReadBook : public AddressBook {
public:
    explicit ReadBook(QList<AddressBookContact> contacts) : m_contacts(std::move(contacts)) {}
    Result<QList<AddressBookContact>, PlatformError> contactsWithPhoneNumbers() override { return m_contacts; }

private:
    QList<AddressBookContact> m_contacts;
};

bool report(const char* name, double value, double limit) {
    const bool ok = value <= limit;
    std::printf("%s=%.2f limit=%.0f %s\n", name, value, limit, ok ? "ok" : "OVER");
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Nothing has used a bus yet when the environment is switched below.
    QApplication app(argc, argv);
    if (!PrivateAddressBookSession::available()) {
        std::fprintf(stderr, "needs dbus-daemon and Evolution Data Server\n");
        return 2;
    }
    PrivateAddressBookSession session;
    if (!session.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.problem()));
        return 2;
    }
    // This process meets only the private bus and home.
    for (const QString& name : {QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                                QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
        qputenv(name.toUtf8().constData(), session.environment().value(name).toUtf8());
    qunsetenv("DISPLAY");

    QElapsedTimer clock;
    clock.start();
    if (!fillSystemBook()) return 2;
    std::printf("fill_ms=%lld people=%d numbers=%d\n", clock.elapsed(), people, people + withTwoNumbers);

    bool ok = true;
    QTemporaryDir folder;
    ConfigManager config(folder.path());

    // 1. The read through the pane, the main thread's pauses measured by a 1 ms timer.
    WhatsAppPane pane(config, std::make_shared<LoadedAddressBook>());
    pane.resize(760, 900);
    pane.show();
    QElapsedTimer gap;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, gap.nsecsElapsed());
        gap.restart();
    });
    app.processEvents();
    ticker.start();
    gap.start();
    clock.restart();
    pane.startContactsImport();
    while (pane.isImporting()) app.processEvents(QEventLoop::WaitForMoreEvents);
    const double readMs = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    if (pane.importCandidates().size() != people + withTwoNumbers) {
        std::fprintf(stderr, "read %lld candidates: %s\n", qlonglong(pane.importCandidates().size()),
                     qPrintable(pane.importStatus().value_or(QString())));
        return 1;
    }
    ok &= report("read_to_choice_ms", readMs, 2000);
    ok &= report("main_thread_longest_pause_ms", longestGapNs / 1e6, 16);

    // 2. Dedupe and sort, best of five.
    auto contacts = LoadedAddressBook().contactsWithPhoneNumbers();
    if (!contacts) return 1;
    const auto pairs = WhatsAppPaneModel::pairsFrom(*contacts);
    double dedupeMs = 1e9;
    QList<WhatsAppPaneModel::ImportCandidate> candidates;
    for (int run = 0; run < 5; ++run) {
        clock.restart();
        candidates = WhatsAppPaneModel::deduplicateCandidates(pairs);
        dedupeMs = std::min(dedupeMs, clock.nsecsElapsed() / 1e6);
    }
    ok &= report("dedupe_and_sort_ms", dedupeMs, 20);

    // 3. "Import All" into an empty list: the writes, the notice and the pane's reload.
    QSignalSpy writes(&config, &ConfigManager::configChanged);
    clock.restart();
    pane.importAllCandidates();
    app.processEvents();
    const double importMs = clock.nsecsElapsed() / 1e6;
    std::printf("imported=%lld writes=%lld status=%s\n", qlonglong(config.config().whatsapp.contacts.size()), qlonglong(writes.count()),
                qPrintable(pane.importStatus().value_or(QString())));
    ok &= report("import_all_ms", importMs, 200);

    // 4. The selection page's filter as "anna schmidt" is typed and deleted again, a repaint after each key.
    ContactSelectionPage page(candidates, [](const QSet<QUuid>&) {}, [] {});
    page.resize(460, 560);
    page.show();
    app.processEvents();
    const QString typed = QStringLiteral("anna schmidt");
    double longestKeyMs = 0, totalKeyMs = 0;
    int keys = 0;
    auto key = [&](const QString& query) {
        clock.restart();
        page.setQuery(query);
        page.list()->viewport()->repaint();
        app.processEvents();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (qEnvironmentVariableIsSet("CONTACTS_BENCH_KEYS")) std::printf("key '%s' %.2f ms\n", qPrintable(query), ms);
        longestKeyMs = std::max(longestKeyMs, ms);
        totalKeyMs += ms;
        ++keys;
    };
    for (qsizetype n = 1; n <= typed.size(); ++n) key(typed.left(n));
    for (qsizetype n = typed.size() - 1; n >= 0; --n) key(typed.left(n));
    std::printf("filter_mean_ms=%.2f\n", totalKeyMs / keys);
    ok &= report("filter_longest_keystroke_ms", longestKeyMs, 16);
    return ok ? 0 : 1;
}
