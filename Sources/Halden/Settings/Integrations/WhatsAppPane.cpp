/*
 * Shows the stored WhatsApp contacts, adds and deletes them, and imports more from the address
 * book. Edits go into the configuration, and its change signal leads to `reload`, which rebuilds
 * the list only when the contacts differ from those shown. An import reads on a worker, keeps the
 * candidates in `m_candidates`, asks whether to take all or some, and then drops them. The import
 * row is drawn from two members, the running flag and the last status, so `refreshImport` has to
 * follow a change to either.
 */
#include "Halden/Settings/Integrations/WhatsAppPane.h"

#include "Halden/Settings/Integrations/ContactSelectionPage.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/PlatformRegistry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace WPM = WhatsAppPaneModel;

namespace {

// The full-width "Show <n> More" / "Show Less" button: a chevron and the label in the accent colour.
class CollapseButton : public QNButton {
public:
    CollapseButton() {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(QNFonts::system(12, QFont::Medium));
    }
    void setState(const QString& label, bool expanded) {
        setText(label);
        m_symbol = expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
        // The symbol is drawn by `paintEvent` from `m_symbol`, so a change to it has to ask for
        // the repaint itself.
        update();
    }
    QString symbol() const { return m_symbol; }
    // The added 20 leaves 10 pixels above and below the centred label. The width is only a hint,
    // as the size policy lets the button expand.
    QSize sizeHint() const override { return {200, QFontMetrics(font()).height() + 20}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = QNColors::accent(this);
        if (isDown()) c.setAlphaF(0.6f);
        SymbolIcons::paint(p, QRectF(16, 0, 11, height()), m_symbol, 11, c);
        p.setPen(c);
        p.setFont(font());
        // The label starts at 33, which is the 16 margin, the 11 wide symbol and a gap of 6, and
        // runs to the right edge.
        p.drawText(QRectF(16 + 11 + 6, 0, width() - 33, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_symbol = QStringLiteral("chevron.down");
};

// A contact's row content: the person symbol, the name over "+" and the number.
QWidget* contactContent(const WhatsAppContact& contact) {
    // Made without a parent; the list item it is handed to in `addContactRow` takes its place in
    // the widget tree.
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new QNRowIcon(QStringLiteral("person.circle"), QNColors::textMuted));
    auto* labels = new QWidget;
    auto* column = new QVBoxLayout(labels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QNLabel(contact.name, QNFonts::system(13), QNColors::text));
    column->addWidget(new QNLabel(WPM::shownNumber(contact.phone), QNFonts::system(11), QNColors::textMuted));
    line->addWidget(labels, 1);
    return content;
}

} // namespace

WhatsAppPane::WhatsAppPane(ConfigManager& configManager, QWidget* parent) : WhatsAppPane(configManager, nullptr, parent) {}

// A null `addressBook` means the one from the platform registry. That may be missing too, which
// `startContactsImport` reports as not available.
WhatsAppPane::WhatsAppPane(ConfigManager& configManager, std::shared_ptr<AddressBook> addressBook, QWidget* parent)
    : QWidget(parent), m_configManager(configManager),
      m_addressBook(addressBook ? std::move(addressBook) : PlatformRegistry::shared().get<AddressBook>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("WhatsApp"), WhatsAppConfig::help());
    layout->addWidget(pane);
    pane->addContent(buildContactsCard());
    pane->addContent(buildImportCard());

    auto* triggerCard = new QNSettingsCard;
    m_trigger = triggerCard->addRow(new QNSettingsTriggerRow(configManager.config().search.trigger(WhatsAppConfig::paletteEntry()), QStringLiteral("wa"),
                                                             QStringLiteral("Type this in the palette to search your contacts.")));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("whatsapp"), triggerCard);
    pane->addContent(m_advanced);
    pane->contentLayout()->addStretch(1);

    // The first callback drops the candidates when the sheet goes. The second makes the page from
    // `m_candidates` as they are at that moment, so they have to be filled before the sheet is
    // presented.
    m_selectionPage = qnSheet(this, 460, 560, [this] { clearImportCandidates(); }, [this] {
        // The page's callbacks hold a guarded pointer, so one that runs after the pane is gone
        // does nothing.
        QPointer<WhatsAppPane> self(this);
        return new ContactSelectionPage(
            m_candidates,
            [self](const QSet<QUuid>& ids) {
                if (!self) return;
                // The import has to come before the sheet is dismissed: dismissing clears
                // `m_candidates`, and the chosen ids would then match nothing.
                self->importCandidatesByID(ids);
                self->m_selectionPage->setPresented(false); // clears the candidates as it goes
            },
            [self] {
                if (self) self->m_selectionPage->setPresented(false);
            });
    });

    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(WhatsAppConfig::paletteEntry(), text); });
    });
    connect(&m_configManager, &ConfigManager::configChanged, this, &WhatsAppPane::reload);
    // Both calls write to widgets made above, so they come last. This first `reload` builds the
    // contact list.
    reload();
    refreshImport();
}

WhatsAppPane::~WhatsAppPane() {
    // The question box is a child of the window, not of the pane, so it would otherwise outlive
    // the pane.
    if (m_choice) m_choice->deleteLater();
}

QWidget* WhatsAppPane::buildContactsCard() {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_contactsCard = new QNSettingsCard;
    // The rows get a container and layout of their own, so `rebuildContacts` can empty it without
    // touching the input fields below.
    m_contactsList = new QWidget;
    m_contactsLayout = new QVBoxLayout(m_contactsList);
    m_contactsLayout->setContentsMargins(0, 0, 0, 0);
    m_contactsLayout->setSpacing(0);
    m_contactsCard->addWidget(m_contactsList);
    m_contactsCard->addDivider();

    auto* fields = new QWidget;
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_name = new QNLineEdit;
    m_name->setFont(QNFonts::system(12));
    m_name->setPlaceholder(QStringLiteral("Name"));
    m_phone = new QNLineEdit;
    m_phone->setMonospaced(true);
    m_phone->setPlaceholder(QStringLiteral("Phone (e.g. 491701234567)"));
    row->addWidget(m_name, 1);
    row->addWidget(m_phone, 1);
    m_contactsCard->addWidget(fields);
    m_error = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::red);
    m_error->setContentsMargins(16, 0, 16, 4);
    m_error->hide();
    m_contactsCard->addWidget(m_error);
    m_add = m_contactsCard->addRow(new QNSettingsAddButton(QStringLiteral("Add Contact")));
    connect(m_add, &QAbstractButton::clicked, this, &WhatsAppPane::addContact);
    column->addWidget(m_contactsCard);
    column->addWidget(new QNSettingsFooterText(
        QStringLiteral("Use international format without +, spaces or dashes. Selecting a contact opens a chat in WhatsApp.")));
    return stack;
}

QWidget* WhatsAppPane::buildImportCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Import"));
    auto* trailing = new QWidget;
    auto* line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_spinner = new QNSpinner(11, 1.5, 80);
    m_import = new QNSettingsAccentButton(QStringLiteral("Import"));
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
    line->addWidget(m_import, 0, Qt::AlignVCenter);
    // The row is kept because `refreshImport` rewrites its icon, title and subtitle.
    m_importRow = card->addRow(new QNSettingsRow(QStringLiteral("person.crop.circle.badge.plus"), std::nullopt,
                                                 QStringLiteral("Import from Contacts"), WPM::importSubtitle, trailing));
    connect(m_import, &QAbstractButton::clicked, this, &WhatsAppPane::startContactsImport);
    return card;
}

void WhatsAppPane::reload() {
    const HaldenConfig config = m_configManager.config();
    // Typing in the field also ends up here through the configuration. Setting the text only when
    // it differs leaves the field alone while the user types.
    if (m_trigger->text() != config.search.trigger(WhatsAppConfig::paletteEntry())) m_trigger->setText(config.search.trigger(WhatsAppConfig::paletteEntry()));
    // The flag is needed for the first run: an empty stored list equals the still empty
    // `m_shownContacts`, and without it the "No Contacts" row would not be made.
    if (!m_hasShownContacts || config.whatsapp.contacts != m_shownContacts) rebuildContacts();
}

void WhatsAppPane::rebuildContacts() {
    // Taken first, because the rows and the collapse button below all work from this copy by index
    // or size.
    m_shownContacts = m_configManager.config().whatsapp.contacts;
    m_hasShownContacts = true;
    // The old rows go later: the one whose delete button started this is still in its click handler.
    while (QLayoutItem* item = m_contactsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // This frees only the layout's item; the widget is a separate object and goes through
        // `deleteLater`.
        delete item;
    }
    // These point at widgets now due for deletion, so they are reset before anything can use them.
    m_rows.clear();
    m_emptyRow = nullptr;
    m_collapse = nullptr;
    m_moreRows = nullptr;
    if (m_shownContacts.isEmpty()) {
        m_emptyRow = new QNSettingsRow(QStringLiteral("person.crop.circle.badge.plus"), std::nullopt, QStringLiteral("No Contacts"),
                                       QStringLiteral("Add a name and number below, or import from Contacts."));
        m_contactsLayout->addWidget(m_emptyRow);
        return;
    }
    // The first three rows always; the others in a group of their own that the button reveals and hides, made
    // only once it is first opened (an import can bring thousands).
    const qsizetype first = std::min<qsizetype>(m_shownContacts.size(), WPM::maxVisibleContacts);
    // With five contacts, indexes 0 to 2 become rows here, and 3 and 4 wait for `fillMoreRows`.
    for (qsizetype i = 0; i < first; ++i) addContactRow(m_contactsLayout, i);
    // Without a title there is neither a group nor a button. `m_expanded` outlives the rebuild, so
    // a list that was open when a contact changed comes back open and filled.
    if (const auto title = WPM::collapseTitle(m_shownContacts.size(), m_expanded)) {
        m_moreRows = new QWidget;
        auto* more = new QVBoxLayout(m_moreRows);
        more->setContentsMargins(0, 0, 0, 0);
        more->setSpacing(0);
        m_moreRows->setVisible(m_expanded);
        m_contactsLayout->addWidget(m_moreRows);
        if (m_expanded) fillMoreRows();
        m_contactsLayout->addWidget(new QNSettingsRowDivider(48));
        auto* button = new CollapseButton;
        button->setState(*title, m_expanded);
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            m_expanded = !m_expanded;
            // The title is dereferenced unchecked, which relies on `collapseTitle` giving one for
            // this size in both states. The size cannot change under the button, since
            // `rebuildContacts` replaces both together.
            button->setState(*WPM::collapseTitle(m_shownContacts.size(), m_expanded), m_expanded);
            // The rows are made before the animation starts, so that it has content to reveal.
            if (m_expanded) fillMoreRows();
            qnRevealAnimated(m_moreRows, m_expanded, QNMotion::revealTransition(), QNMotion::reveal());
        });
        m_contactsLayout->addWidget(button);
        m_collapse = button;
    }
}

// Must be called with rising indexes and no gaps: `m_rows` grows in step with `m_shownContacts`,
// and `fillMoreRows` takes its size as the next index. Each row but the first brings its divider
// with it.
void WhatsAppPane::addContactRow(QVBoxLayout* layout, qsizetype index) {
    const WhatsAppContact& contact = m_shownContacts[index];
    if (index > 0) layout->addWidget(new QNSettingsRowDivider(48));
    auto* item = new QNSettingsListItem(contactContent(contact));
    item->setName(contact.name);
    item->setObjectName(QStringLiteral("contact.") + contact.id);
    // The id is captured by value because `contact` refers into `m_shownContacts`, which a rebuild
    // replaces. An id also still fits after other deletions have shifted the positions.
    connect(item, &QNSettingsListItem::deleteRequested, this, [this, id = contact.id] { deleteContact(id); });
    layout->addWidget(item);
    m_rows.append(item);
}

void WhatsAppPane::fillMoreRows() {
    // Equal sizes mean the group was filled by an earlier opening, so opening it again adds no
    // duplicates.
    if (m_rows.size() == m_shownContacts.size()) return;
    // The cast holds because `rebuildContacts` gives `m_moreRows` a QVBoxLayout. The group must
    // exist before this is called.
    auto* layout = static_cast<QVBoxLayout*>(m_moreRows->layout());
    for (qsizetype i = m_rows.size(); i < m_shownContacts.size(); ++i) addContactRow(layout, i);
}

// Collapsing hides the extra rows but keeps them in `m_rows`. With five contacts opened and closed
// again, `m_rows` still has five entries and this returns the first three.
QList<QNSettingsListItem*> WhatsAppPane::contactRows() const {
    return m_expanded ? m_rows : m_rows.mid(0, WPM::maxVisibleContacts);
}

void WhatsAppPane::addContact() {
    const WPM::AddOutcome outcome = WPM::addContact(m_name->text(), m_phone->text());
    // On an error the typed name and number stay in the fields, ready to be corrected.
    if (outcome.error) {
        m_error->setText(*outcome.error);
        m_error->show();
        return;
    }
    // Neither an error nor a contact: nothing is stored, and the fields and a message already on
    // show stay as they are.
    if (!outcome.contact) return;
    m_error->hide();
    m_error->clear();
    // No row is added here; the list follows when the configuration's change signal reaches
    // `reload`.
    m_configManager.updateConfig([&](HaldenConfig& c) { c.whatsapp.contacts.append(*outcome.contact); });
    m_name->clear();
    m_phone->clear();
}

void WhatsAppPane::deleteContact(const QString& id) {
    QList<WhatsAppContact> contacts = m_configManager.config().whatsapp.contacts;
    const auto it = std::find_if(contacts.begin(), contacts.end(), [&](const WhatsAppContact& c) { return c.id == id; });
    // An id that is no longer stored ends here, so the configuration is written only when a
    // contact was really removed.
    if (it == contacts.end()) return;
    contacts.erase(it);
    m_configManager.updateConfig([&](HaldenConfig& c) { c.whatsapp.contacts = contacts; });
}

// Import

void WhatsAppPane::startContactsImport() {
    // One read at a time: a second start would otherwise compete for `m_candidates` and the
    // question box.
    if (m_isImporting) return;
    m_isImporting = true;
    m_importStatus.reset();
    refreshImport();
    using Read = Result<QList<WPM::ImportCandidate>, PlatformError>;
    // The worker gets its own shared pointer instead of `this`, so it does not touch the pane, and
    // the address book lives until the read is done.
    const std::shared_ptr<AddressBook> book = m_addressBook;
    // The address book is read, and its numbers sorted out, on a worker; the pane only takes the result.
    runOnWorker<Read>(
        this,
        [book]() -> Read {
            if (!book) return failure(PlatformError::notAvailable(AddressBook::featureName));
            auto contacts = book->contactsWithPhoneNumbers();
            if (!contacts) return failure(contacts.error());
            // Duplicates within the address book are sorted out here. The stored contacts come
            // into play only in `importCandidatesByID`, as they are when the user decides.
            return WPM::deduplicateCandidates(WPM::pairsFrom(*contacts));
        },
        [this](Read read) {
            // Cleared before the outcome is handled, since `refreshImport` below reads it to stop
            // the spinner and enable the button.
            m_isImporting = false;
            if (!read) {
                m_importStatus = WPM::readFailureStatus(read.error());
            } else if (read->isEmpty()) {
                m_importStatus = WPM::noCandidates;
            } else {
                // The status stays unset here, so the row shows its usual subtitle while the
                // question is open, and keeps it if the user cancels.
                m_candidates = std::move(*read);
                askImportChoice();
            }
            // Runs for all three outcomes, and while the question is still open, because
            // `askImportChoice` does not wait for the answer.
            refreshImport();
        });
}

void WhatsAppPane::askImportChoice() {
    // A box left from an earlier import is removed, so only the new one can act on the current
    // candidates.
    if (m_choice) m_choice->deleteLater();
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Import Contacts"), QStringLiteral("Import Contacts"),
                                QMessageBox::NoButton, window());
    box->setInformativeText(QStringLiteral("Choose how you want to import contacts from your address book."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* all = box->addButton(QStringLiteral("Import All (%1)").arg(m_candidates.size()), QMessageBox::AcceptRole);
    QPushButton* select = box->addButton(QStringLiteral("Search && Select Contacts"), QMessageBox::ActionRole); // "&&": a plain "&"
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(all);
    m_choice = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, all, select](QAbstractButton* clicked) {
        if (clicked == all) importAllCandidates();
        else if (clicked == select) showSelectionPage();
        else clearImportCandidates();
    });
    // Closed without a button: as Cancel.
    connect(box, &QDialog::rejected, this, [this] {
        // Once the selection page is up it needs the candidates, and its dismissal clears them, so
        // they are kept here. Clearing them twice after Cancel does no harm.
        if (!m_selectionPage->isPresented()) clearImportCandidates();
    });
    // `open` returns at once; the answer arrives through the two connections above.
    box->open();
}

// Takes the same path as a selection, with each id chosen. No sheet is dismissed here to clear the
// candidates, so this does it itself, after the import has read them.
void WhatsAppPane::importAllCandidates() {
    QSet<QUuid> ids;
    for (const auto& c : m_candidates) ids.insert(c.id);
    importCandidatesByID(ids);
    clearImportCandidates();
}

void WhatsAppPane::showSelectionPage() { m_selectionPage->setPresented(true); }

void WhatsAppPane::importCandidatesByID(const QSet<QUuid>& ids) {
    // The stored contacts are read afresh, so ones added or deleted since the address book was
    // read are taken into account.
    const WPM::ImportResult result = WPM::importCandidates(m_candidates, ids, m_configManager.config().whatsapp.contacts);
    // All new contacts in one assignment: one save, one notice, one reload however many there are.
    if (!result.added.isEmpty())
        m_configManager.updateConfig([&](HaldenConfig& c) { c.whatsapp.contacts.append(result.added); });
    // Set even when nothing was added, so the row still reports the outcome.
    m_importStatus = result.status;
    refreshImport();
}

void WhatsAppPane::clearImportCandidates() { m_candidates.clear(); }

void WhatsAppPane::refreshImport() {
    // With no status yet the comparison is false, and the row takes its normal form.
    const bool denied = m_importStatus == WPM::denied;
    m_spinner->setVisible(m_isImporting);
    m_import->setEnabled(!m_isImporting);
    m_import->setVisible(!denied);
    if (denied) {
        m_importRow->icon()->setSymbol(QStringLiteral("exclamationmark.triangle"), QNSystemColors::orange);
        m_importRow->label()->titleLabel()->setText(QStringLiteral("Contacts Access Denied"));
        m_importRow->label()->subtitleLabel()->setText(QStringLiteral("Allow access to the address book to import contacts."));
        return;
    }
    // The same row is reused, so the icon and title are set each time rather than left as the
    // denied branch may have put them.
    m_importRow->icon()->setSymbol(QStringLiteral("person.crop.circle.badge.plus"), std::nullopt);
    m_importRow->label()->titleLabel()->setText(QStringLiteral("Import from Contacts"));
    // A read can take a while (the desktop's address book service may be starting): the row says what runs.
    m_importRow->label()->subtitleLabel()->setText(m_isImporting ? WPM::reading : m_importStatus.value_or(WPM::importSubtitle));
}
