// The WhatsApp pane offscreen: the add row's checks, the collapsing list, deleting, the trigger, and the import
// from a fake address book (candidates, their order and dedupe, the choice, the selection page, the status texts,
// one configuration write per import).
#include "Halden/Settings/Integrations/ContactSelectionPage.h"
#include "Halden/Settings/Integrations/WhatsAppPane.h"
#include "Halden/Settings/Integrations/WhatsAppPaneModel.h"
#include "CommandPalette/Tools/WhatsAppModule.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/FakeAddressBook.h"
#include "Support/TestFolders.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace WPM = WhatsAppPaneModel;

namespace {

// Each row runs addContact once and ends in one of three ways: a contact, the digits error, or
// neither. Neither is the answer when the name or the number is blank after trimming, and also for
// "+-", where nothing is left once plus and hyphen are dropped. Brackets, dots, letters and an
// inner tab give the error, while a tab at the ends is trimmed away.
TEST(WhatsAppAddRow, ChecksAndStoresTheNumber) {
    const struct {
        QString name, phone;
        const char* storedName; // empty: nothing added
        const char* storedPhone;
        bool error;
    } cases[] = {
        {QStringLiteral("Anna"), QStringLiteral("+49 170-123"), "Anna", "49170123", false},
        {QStringLiteral("  Anna Smith \t"), QStringLiteral("49170"), "Anna Smith", "49170", false},
        {QStringLiteral("   "), QStringLiteral("49170"), "", "", false},
        {QStringLiteral("Anna"), QStringLiteral("  "), "", "", false},
        {QStringLiteral("Anna"), QStringLiteral("+-"), "", "", false},
        {QStringLiteral("Anna"), QStringLiteral("(030) 12"), "", "", true},
        {QStringLiteral("Anna"), QStringLiteral("030.12"), "", "", true},
        {QStringLiteral("Anna"), QStringLiteral("030\t12"), "", "", true},
        {QStringLiteral("Anna"), QStringLiteral("\t03012\t"), "Anna", "03012", false},
        {QStringLiteral("Anna"), QStringLiteral("abc"), "", "", true},
        // Decimal digits of other scripts pass and are stored as 0-9.
        {QStringLiteral("Anna"), QStringLiteral("٤٩١٧٠"), "Anna", "49170", false},
        {QStringLiteral("Anna"), QStringLiteral("４９１"), "Anna", "491", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone.toStdString());
        const WPM::AddOutcome out = WPM::addContact(c.name, c.phone);
        EXPECT_EQ(out.error.has_value(), c.error);
        if (c.error) {
            EXPECT_EQ(*out.error, WPM::digitsOnlyError);
        }
        // The first character of storedName decides what is expected: an empty string starts with
        // its terminator, 0, so such a row must yield no contact.
        ASSERT_EQ(out.contact.has_value(), *c.storedName != 0);
        if (!out.contact) continue;
        EXPECT_EQ(out.contact->name.toStdString(), c.storedName);
        EXPECT_EQ(out.contact->phone.toStdString(), c.storedPhone);
        // 36 characters is a UUID written without braces: 32 hex digits and 4 hyphens. The next
        // check adds that its letters are upper case.
        EXPECT_EQ(out.contact->id.size(), 36);
        EXPECT_EQ(out.contact->id, out.contact->id.toUpper());
    }
    // Numbers are stored as bare digits; the plus exists only in the displayed form.
    EXPECT_EQ(WPM::shownNumber(QStringLiteral("49170123")), QStringLiteral("+49170123"));
}

// Traces an address book through both import steps. pairsFrom flattens it to one (name, digits)
// pair per usable number, then deduplicateCandidates drops repeated numbers and sorts. Reading is
// more lenient than the add row: "0049 (0) 30 123" keeps its digits as 0049030123 and "111 ext. 9"
// becomes 1119, where typed brackets or letters would be refused.
TEST(WhatsAppImportModel, CandidatesFromTheAddressBook) {
    const QList<AddressBookContact> book = {
        {QString(), QString(), {QStringLiteral("+1 555 0100")}},                          // a company only
        {QStringLiteral("Zoë"), QString(), {QStringLiteral("0049 (0) 30 123")}},           // given name alone
        {QStringLiteral("bob"), QStringLiteral("Jones"), {QStringLiteral("222"), QStringLiteral("111 ext. 9")}},
        {QStringLiteral("Alice"), QStringLiteral("Walker"), {QStringLiteral("222")}},       // shares bob's number
        {QStringLiteral("Bob"), QStringLiteral("Jones"), {QStringLiteral("333")}},          // differs only in case
        {QStringLiteral("Ann"), QString(), {QStringLiteral("ext")}},                       // no digits at all
        {QStringLiteral("alice"), QStringLiteral("walker"), {QStringLiteral("٤٤")}},
    };
    const auto pairs = WPM::pairsFrom(book);
    // The fatal check comes first because first() must not be called on an empty list.
    ASSERT_FALSE(pairs.isEmpty());
    // Zoë heads the pairs although she is second in the book: the entry before her has a number
    // but no name, so it yields no pair.
    EXPECT_EQ(pairs.first().first, QStringLiteral("Zoë"));
    EXPECT_EQ(pairs.first().second.toStdString(), "0049030123");
    // A number belongs to whoever has it first in the book, not first in the sorted result. 222
    // therefore stays with bob Jones, and Alice Walker, who has no other number, vanishes. Numbers
    // under one name compare as text, which puts 1119 before 222.
    const QList<WPM::ImportCandidate> candidates = WPM::deduplicateCandidates(pairs);
    QStringList shown;
    for (const auto& c : candidates) shown << c.name + u'=' + c.phone;
    // alice walker first (case-insensitive before bob), the case-only twins in book order, bob's numbers by number,
    // Alice Walker without the number bob had first.
    EXPECT_EQ(shown.join(u',').toStdString(), "alice walker=44,bob Jones=1119,bob Jones=222,Bob Jones=333,Zoë=0049030123");
    // The selection page hands back its choice as a set of these ids, so two candidates sharing
    // one could not be chosen apart.
    QSet<QUuid> ids;
    for (const auto& c : candidates) ids.insert(c.id);
    EXPECT_EQ(ids.size(), candidates.size());
}

TEST(WhatsAppImportModel, FilterAndStatusTexts) {
    const auto candidates = WPM::deduplicateCandidates({{QStringLiteral("Anna Smith"), QStringLiteral("4917")},
                                                        {QStringLiteral("Bernd"), QStringLiteral("4930")},
                                                        {QStringLiteral("Carla"), QStringLiteral("1917")}});
    // filteredIndices returns positions in the candidate list, not candidates, so the helper looks
    // each one up to make the expectations readable.
    const auto names = [&](const QString& query) {
        QStringList out;
        for (qsizetype i : WPM::filteredIndices(candidates, query)) out << candidates[i].name;
        return out;
    };
    // A query of spaces counts as no query and leaves all three.
    EXPECT_EQ(names(QStringLiteral("   ")).size(), 3);
    EXPECT_EQ(names(QStringLiteral("SMITH")), QStringList{"Anna Smith"});
    // Digits match anywhere in the number: 917 is inside 4917 and 1917 but not 4930.
    EXPECT_EQ(names(QStringLiteral("917")), (QStringList{"Anna Smith", "Carla"}));
    // The plus is not stripped from a query, and stored numbers have none, so "+4917" finds
    // nothing although 4917 exists.
    EXPECT_TRUE(names(QStringLiteral("+4917")).isEmpty());

    // The arguments are added, then skipped. With nothing skipped the second half of the sentence
    // goes, and with nothing added a different sentence replaces it.
    EXPECT_EQ(WPM::importedStatus(3, 2), QStringLiteral("✓ Added 3 contacts, 2 skipped."));
    EXPECT_EQ(WPM::importedStatus(1, 0), QStringLiteral("✓ Added 1 contact."));
    EXPECT_EQ(WPM::importedStatus(0, 4), QStringLiteral("✓ All selected contacts already added."));
    EXPECT_EQ(WPM::readFailureStatus(PlatformError::notAvailable(AddressBook::featureName)),
              QStringLiteral("Error: Contacts is not available on this system."));
    // Denied access has a constant of its own instead of a spelled-out error;
    // ReadOutcomesInTheStatusLine shows how the row changes for it.
    EXPECT_EQ(WPM::readFailureStatus({PlatformError::Kind::permissionDenied, AddressBook::featureName, {}}), WPM::denied);
    // Takes the number of contacts and whether the list is expanded. Up to three there is no
    // button, hence no title; with four the collapsed title counts what is hidden, 4 - 3 = 1.
    EXPECT_EQ(WPM::collapseTitle(3, false), std::nullopt);
    EXPECT_EQ(WPM::collapseTitle(4, false), QStringLiteral("Show 1 More"));
    EXPECT_EQ(WPM::collapseTitle(4, true), QStringLiteral("Show Less"));
}

// A button's text as it reads on screen: "&&" is an "&", a single "&" marks the next letter as the mnemonic.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the marker and lets the next line append whatever follows, so "&&" gives one
        // "&" and "&I" gives "I". An "&" at the very end has nothing after it and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown.append(text[i]);
    }
    return shown;
}

// A shown pane over a temporary configuration and a fake address book. Member order matters:
// config needs the folder's path, and the pane, declared last, is destroyed first, while the
// config and navigation it was given still exist.
struct WhatsAppFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    // Shared with the pane, so a test can change the contacts, make reads fail or hold them back
    // after the pane has been built.
    std::shared_ptr<FakeAddressBook> book = std::make_shared<FakeAddressBook>();
    QNSettingsPageNavigation navigation;
    std::unique_ptr<WhatsAppPane> pane;

    WhatsAppFixture() {
        pane = std::make_unique<WhatsAppPane>(config, book);
        // Lets tests see the pages the pane opens through navigation.pages(). It has to be in
        // place before a choice opens the selection page.
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(760, 900);
        // isVisible() is true only when all ancestors are shown too, so the row checks depend on
        // this call.
        pane->show();
    }
    // Goes through real key and mouse events, as a user would. Both fields are emptied first
    // because a refused entry leaves its text there, and keyClicks would add to it.
    void type(const QString& name, const QString& phone) {
        pane->nameField()->setText(QString());
        pane->phoneField()->setText(QString());
        QTest::keyClicks(pane->nameField(), name);
        QTest::keyClicks(pane->phoneField(), phone);
        QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    }
    // Reads the configuration rather than the pane, so the tests compare what was really stored.
    QList<WhatsAppContact> contacts() const { return config.config().whatsapp.contacts; }
    QString importSubtitle() const { return pane->importRow()->label()->subtitleLabel()->text(); }
    // Presses Import and waits for the address book's answer.
    void import() {
        QTest::mouseClick(pane->importButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !pane->isImporting(); }));
    }
    // Clicks a button of the import choice by its label. The comparison uses the text as
    // displayed, since a label such as "Search & Select Contacts" needs a doubled "&" in the
    // button's own text.
    void choose(const QString& label) {
        ASSERT_NE(pane->importChoice(), nullptr);
        for (QAbstractButton* b : pane->importChoice()->buttons())
            if (shownText(b->text()) == label) {
                b->click();
                return;
            }
        FAIL() << "no button " << label.toStdString();
    }
    // Writes n contacts in one update, past the add row and its checks. The ids are predictable,
    // so rows can be found by name: addContacts(1, 3) adds ID3, P3 with the number 103.
    void addContacts(int n, int first = 0) {
        config.updateConfig([n, first](HaldenConfig& c) {
            for (int i = first; i < first + n; ++i) c.whatsapp.contacts.append({QStringLiteral("ID%1").arg(i), QStringLiteral("P%1").arg(i), QStringLiteral("10%1").arg(i)});
        });
    }
};

TEST(WhatsAppPane, AddingShowsTheContactAndClearsTheFields) {
    WhatsAppFixture f;
    ASSERT_NE(f.pane->emptyRow(), nullptr);
    f.type(QStringLiteral("Anna"), QStringLiteral("(030) 12"));
    EXPECT_TRUE(f.contacts().isEmpty());
    EXPECT_FALSE(f.pane->errorLabel()->isHidden());
    EXPECT_EQ(f.pane->errorLabel()->text(), WPM::digitsOnlyError);
    EXPECT_EQ(f.pane->phoneField()->text(), QStringLiteral("(030) 12")) << "the fields keep their text";

    // A name of spaces adds nothing and says nothing new.
    f.type(QStringLiteral("  "), QStringLiteral("4930"));
    EXPECT_TRUE(f.contacts().isEmpty());

    f.type(QStringLiteral(" Anna "), QStringLiteral("+49 170-123"));
    ASSERT_EQ(f.contacts().size(), 1);
    EXPECT_EQ(f.contacts().first().name, QStringLiteral("Anna"));
    EXPECT_EQ(f.contacts().first().phone, QStringLiteral("49170123"));
    EXPECT_TRUE(f.pane->errorLabel()->isHidden());
    EXPECT_TRUE(f.pane->nameField()->text().isEmpty());
    EXPECT_TRUE(f.pane->phoneField()->text().isEmpty());
    ASSERT_EQ(f.pane->contactRows().size(), 1);
    // The placeholder row exists only while there are no contacts; its accessor returns null from
    // the first one on.
    EXPECT_EQ(f.pane->emptyRow(), nullptr);
    const QList<QNLabel*> labels = f.pane->contactRows().first()->findChildren<QNLabel*>();
    QStringList texts;
    for (QNLabel* l : labels) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("+49170123")));

    // The same number again is a second contact.
    f.type(QStringLiteral("Anna again"), QStringLiteral("49170123"));
    // Adding by hand does not compare numbers, unlike the import, which skips those already
    // stored. Only the id tells the two entries apart.
    EXPECT_EQ(f.contacts().size(), 2);
    EXPECT_NE(f.contacts()[0].id, f.contacts()[1].id);
}

TEST(WhatsAppPane, TheListCollapsesAtThreeAndDeletesByRow) {
    WhatsAppFixture f;
    f.addContacts(3);
    EXPECT_EQ(f.pane->contactRows().size(), 3);
    EXPECT_EQ(f.pane->collapseButton(), nullptr);
    f.addContacts(1, 3);
    ASSERT_NE(f.pane->collapseButton(), nullptr);
    EXPECT_EQ(f.pane->collapseButton()->text(), QStringLiteral("Show 1 More"));
    // contactRows() leaves out the collapsed part, so it stays at three although four contacts are
    // stored.
    EXPECT_EQ(f.pane->contactRows().size(), 3);
    // Looked up anew on each call, because the fourth row may not exist at all while the list is
    // collapsed. The check below accepts both a missing and a hidden row.
    const auto fourthRow = [&] { return f.pane->findChild<QNSettingsListItem*>(QStringLiteral("contact.ID3")); };
    EXPECT_TRUE(!fourthRow() || !fourthRow()->isVisible());
    f.pane->collapseButton()->click();
    EXPECT_EQ(f.pane->contactRows().size(), 4);
    QNSettingsListItem* fourth = fourthRow();
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(f.pane->collapseButton()->text(), QStringLiteral("Show Less"));
    // The accessors change with the click, but the row's height may lag behind. Waiting for its
    // full height makes sure the expansion has ended before the list is collapsed again.
    ASSERT_TRUE(waitUntil([&] { return fourth->isVisible() && fourth->height() == fourth->sizeHint().height(); }));
    f.pane->collapseButton()->click();
    EXPECT_EQ(f.pane->collapseButton()->text(), QStringLiteral("Show 1 More"));
    ASSERT_TRUE(waitUntil([&] { return !fourth->isVisible(); }));
    f.pane->collapseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return fourth->isVisible(); }));

    // Deleting removes the row's contact; below four the button goes.
    f.pane->contactRows()[1]->deleteButton()->click();
    // Index 1 was ID1, so ID0, ID2 and ID3 remain. The size is asserted before the list is
    // indexed.
    ASSERT_EQ(f.contacts().size(), 3);
    EXPECT_EQ(f.contacts()[0].id, QStringLiteral("ID0"));
    EXPECT_EQ(f.contacts()[1].id, QStringLiteral("ID2"));
    EXPECT_EQ(f.pane->collapseButton(), nullptr);
    EXPECT_EQ(f.pane->contactRows().size(), 3);
}

TEST(WhatsAppPane, TheTriggerIsWrittenAsTyped) {
    WhatsAppFixture f;
    EXPECT_EQ(f.pane->advanced()->id(), QStringLiteral("whatsapp"));
    QNLineEdit* field = f.pane->triggerRow()->field();
    // Selecting the old trigger makes the typed text replace it instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral(" w "));
    // Both spaces survive: a trigger is not trimmed the way a contact's name is.
    EXPECT_EQ(f.config.config().search.trigger(WhatsAppConfig::paletteEntry()), QStringLiteral(" w "));
}

TEST(WhatsAppPane, ImportAllWritesTheNewContactsOnceAndCountsTheSkipped) {
    WhatsAppFixture f;
    // These two numbers return in the address book under other names, which shows that the import
    // compares numbers, not names.
    f.config.updateConfig([](HaldenConfig& c) {
        c.whatsapp.contacts = {{QStringLiteral("A"), QStringLiteral("Old"), QStringLiteral("111")},
                               {QStringLiteral("B"), QStringLiteral("Old2"), QStringLiteral("222")}};
    });
    f.book->set({{QStringLiteral("Eve"), QString(), {QStringLiteral("111"), QStringLiteral("333")}},
                 {QStringLiteral("Dan"), QString(), {QStringLiteral("222"), QStringLiteral("444")}},
                 {QStringLiteral("Cy"), QString(), {QStringLiteral("555")}}});
    // Must be set before the click: the fake then holds the read, and the busy state can be
    // checked without racing against the answer. The button is clicked directly because import()
    // would wait for that answer.
    f.book->holdReads = true;
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    EXPECT_TRUE(f.pane->isImporting());
    EXPECT_FALSE(f.pane->importSpinner()->isHidden());
    EXPECT_FALSE(f.pane->importButton()->isEnabled());
    // Cleared before the gate opens, so that later reads in this test are not held as well.
    f.book->holdReads = false;
    f.book->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !f.pane->isImporting(); }));
    ASSERT_NE(f.pane->importChoice(), nullptr);
    // Created after the test's own setup write, so it counts only what the choice causes.
    QSignalSpy writes(&f.config, &ConfigManager::configChanged);
    // The label counts all candidates, including the two whose numbers are already stored.
    f.choose(QStringLiteral("Import All (5)"));
    EXPECT_EQ(writes.count(), 1);
    QStringList numbers;
    for (const auto& c : f.contacts()) numbers << c.phone;
    // New contacts go after the old ones in candidate order, by name: Cy 555, Dan 444, Eve 333.
    // Dan's 222 and Eve's 111 are the two skipped.
    EXPECT_EQ(numbers.join(u',').toStdString(), "111,222,555,444,333");
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("✓ Added 3 contacts, 2 skipped."));
    EXPECT_TRUE(f.pane->importCandidates().isEmpty());
    EXPECT_TRUE(f.pane->importButton()->isEnabled());
    // The palette's WhatsApp mode offers them, opening a chat with the stored number.
    WhatsAppModule palette([&] { return f.config.config().whatsapp; });
    palette.activate();
    QStringList offered;
    for (const CommandItem& item : palette.commandPaletteItems()) offered << item.title + u'=' + item.actionId;
    EXPECT_TRUE(offered.contains(QStringLiteral("Dan=whatsapp.open.444"))) << offered.join(u',').toStdString();
    EXPECT_EQ(offered.size(), 5);

    // The same again: the dialog still offers them all, and nothing is written.
    f.import();
    writes.clear();
    f.choose(QStringLiteral("Import All (5)"));
    // With nothing new to add the configuration is left alone, so its listeners get no needless
    // change signal.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("✓ All selected contacts already added."));
}

TEST(WhatsAppPane, ReadOutcomesInTheStatusLine) {
    WhatsAppFixture f;
    EXPECT_EQ(f.importSubtitle(), WPM::importSubtitle);
    // While the address book is read the row says so, at once; an address book without numbers says that.
    f.book->holdReads = true;
    QTest::mouseClick(f.pane->importButton(), Qt::LeftButton);
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("Reading the address book…"));
    f.book->holdReads = false;
    f.book->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !f.pane->isImporting(); }));
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("The address book has no contacts with phone numbers."));
    // An entry with a name but no digits yields no pair, so the outcome equals that of an empty
    // book and no choice appears.
    f.book->set({{QStringLiteral("Only a company"), QString(), {QStringLiteral("no digits")}}});
    f.import();
    EXPECT_EQ(f.pane->importChoice(), nullptr);
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("The address book has no contacts with phone numbers."));

    f.book->fail(PlatformError::notAvailable(AddressBook::featureName));
    f.import();
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("Error: Contacts is not available on this system."));

    f.book->fail({PlatformError::Kind::permissionDenied, AddressBook::featureName, {}});
    f.import();
    EXPECT_EQ(f.pane->importRow()->label()->titleLabel()->text(), QStringLiteral("Contacts Access Denied"));
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("Allow access to the address book to import contacts."));
    EXPECT_TRUE(f.pane->importButton()->isHidden()) << "the denied form has no Import button";

    // Without an address book backend at all: the same "not available" text.
    WhatsAppPane noBook(f.config, nullptr);
    // Started by a direct call, as this second pane is never shown. The null address book must
    // still end the import and leave a status.
    noBook.startContactsImport();
    ASSERT_TRUE(waitUntil([&] { return !noBook.isImporting(); }));
    EXPECT_EQ(noBook.importStatus(), QStringLiteral("Error: Contacts is not available on this system."));
}

TEST(WhatsAppPane, TheSelectionPageImportsWhatIsChosen) {
    WhatsAppFixture f;
    f.book->set({{QStringLiteral("Anna"), QStringLiteral("Smith"), {QStringLiteral("4917")}},
                 {QStringLiteral("Bernd"), QString(), {QStringLiteral("4930")}},
                 {QStringLiteral("Carla"), QString(), {QStringLiteral("1917")}}});
    f.import();
    f.choose(QStringLiteral("Search & Select Contacts"));
    ASSERT_EQ(f.navigation.pages().size(), 1);
    auto* page = qobject_cast<ContactSelectionPage*>(f.navigation.pages().first().content.data());
    ASSERT_NE(page, nullptr);
    page->show();
    // Everything is selected when the page opens.
    EXPECT_EQ(page->selection().size(), 3);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3 selected"));
    QTest::keyClicks(page->searchField(), QStringLiteral("917"));
    EXPECT_EQ(page->visibleCandidates().size(), 2);
    // Clears hidden candidates too: Bernd is filtered out here, yet Save becomes disabled, which
    // needs an empty selection.
    page->selectNoneButton()->click();
    EXPECT_FALSE(page->sheet()->saveButton()->isEnabled());
    page->selectVisibleButton()->click();
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("2 selected"));
    // A click on a row deselects it; the count includes hidden ones.
    QListView* list = page->list();
    // visualRect is in viewport coordinates, so the click goes to the viewport. Row 0 is Anna,
    // which leaves Carla selected.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("1 selected"));
    // The keys are added to the earlier query, making it "917zz".
    QTest::keyClicks(page->searchField(), QStringLiteral("zz"));
    EXPECT_TRUE(page->visibleCandidates().isEmpty());
    EXPECT_FALSE(page->noMatches()->isHidden());
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("1 selected"));

    // Carla is hidden by the search at this point and is still imported: Save follows the
    // selection, not the visible rows.
    QTest::mouseClick(page->sheet()->saveButton(), Qt::LeftButton);
    ASSERT_EQ(f.contacts().size(), 1);
    EXPECT_EQ(f.contacts().first().name, QStringLiteral("Carla"));
    EXPECT_EQ(f.importSubtitle(), QStringLiteral("✓ Added 1 contact."));
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_TRUE(f.pane->importCandidates().isEmpty());

    // Cancel drops the candidates and writes nothing.
    f.import();
    f.choose(QStringLiteral("Search & Select Contacts"));
    auto* again = qobject_cast<ContactSelectionPage*>(f.navigation.pages().first().content.data());
    again->show();
    // Selects Anna and Bernd, who are not stored yet, so a Cancel that imported anything would
    // show up in the count.
    again->selectAllButton()->click();
    QTest::mouseClick(again->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_TRUE(f.pane->importCandidates().isEmpty());
    EXPECT_EQ(f.contacts().size(), 1);
}

TEST(WhatsAppPane, CancellingTheChoiceDropsTheCandidates) {
    WhatsAppFixture f;
    f.book->set({{QStringLiteral("Anna"), QString(), {QStringLiteral("4917")}}});
    f.import();
    // The pane holds the candidates from the end of the read until the choice is settled, here by
    // Cancel.
    EXPECT_EQ(f.pane->importCandidates().size(), 1);
    f.choose(QStringLiteral("Cancel"));
    EXPECT_TRUE(f.pane->importCandidates().isEmpty());
    EXPECT_TRUE(f.contacts().isEmpty());
}

TEST(WhatsAppPane, IsTheWhatsAppSectionsPane) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // The caller owns the returned widget. It is declared after config and so destroyed before it.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSections::whatsapp, {config, {}}));
    EXPECT_NE(qobject_cast<WhatsAppPane*>(pane.get()), nullptr);
}

} // namespace
// A search that leaves few candidates shrinks the list's card to them, rather than centring them in a card as
// high as the page.
TEST(ContactSelectionPage, TheListCardHugsTheRowsLeftBySearch) {
    QList<WPM::ImportCandidate> candidates;
    // Names run from N0 to N15, and "N3" occurs in only one of them: N13 contains "13" but not
    // "N3".
    for (int i = 0; i < 16; ++i) candidates.append({QUuid::createUuid(), QStringLiteral("N%1").arg(i), QStringLiteral("%1").arg(i)});
    ContactSelectionPage page(candidates, [](const QSet<QUuid>&) {}, [] {});
    page.resize(560, 700);
    page.show();
    QListView* list = page.list();
    const QWidget* card = list->parentWidget();
    // The full list comes first, so the second pass checks that the card shrinks from a larger
    // height.
    for (const QString& query : {QString(), QStringLiteral("N3")}) {
        SCOPED_TRACE(query.toStdString());
        page.setQuery(query);
        // The card's height may settle after setQuery returns, so the test waits for it before
        // checking positions.
        ASSERT_TRUE(waitUntil([&] { return card->height() == list->height(); }));
        EXPECT_EQ(list->y(), 0);
        EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).top(), 0);
    }
    // One row is left, so the list must be lower than two rows; the slack allows for spacing
    // around it.
    EXPECT_LT(list->height(), 2 * list->visualRect(list->model()->index(0, 0)).height());
}
