/*
 * Lists the custom file type filters and edits them through sheets. A sheet never writes the
 * configuration itself: Save builds a filter from its fields and hands it to a callback, which
 * closes the sheet and then replaces the element with the same id or appends a new one. The stored
 * list is the single source for the rows, and configChanged makes the card rebuild them when that
 * list differs from the one shown. The id ties a row, its sheet and the stored element together,
 * so it must survive an edit unchanged.
 */
#include "Halden/Settings/Files/FileTypeFiltersCard.h"

#include "Halden/Settings/Files/FolderShortcutsCard.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Gives the preview the same fallback that FileTypeFilters::make stores for an empty icon name.
QString iconOrDoc(const QString& name) { return name.isEmpty() ? QStringLiteral("doc") : name; }

} // namespace

// Save calls result() at the moment it is pressed, so onSave gets the fields as they are then. The
// id of the given filter is kept in m_id and comes back in the result, while the other values are
// read from the fields.
FilterEditSheet::FilterEditSheet(const CustomFileTypeFilter& filter, bool isNew, std::function<void(const CustomFileTypeFilter&)> onSave,
                                 std::function<void()> onCancel, QWidget* parent)
    : QNSheetView(isNew ? QStringLiteral("Add Filter") : QStringLiteral("Edit Filter"), QStringLiteral("Cancel"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), true, false, std::move(onCancel),
                  [this, onSave = std::move(onSave)] { onSave(result()); }, parent),
      m_id(filter.id) {
    auto* card = new QNSettingsCard;
    m_alias = new QNLineEdit;
    m_alias->setPlaceholder(QStringLiteral("e.g. img"));
    card->addWidget(new QNSheetField(QStringLiteral("Alias"),
                                     QStringLiteral("Typed after ! to activate this filter (e.g. img). Letters and numbers only."), m_alias));

    auto* iconRow = new QWidget;
    auto* line = new QHBoxLayout(iconRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_preview = new QNRowIcon(QStringLiteral("doc"), QNColors::textMuted);
    m_preview->setFixedWidth(24);
    m_icon = new QNLineEdit;
    m_icon->setPlaceholder(QStringLiteral("Symbol name, e.g. photo"));
    line->addWidget(m_preview);
    line->addWidget(m_icon, 1);
    card->addWidget(new QNSheetField(QStringLiteral("Icon"), std::nullopt, iconRow));

    m_extensions = new QNTextEditor(72);
    card->addWidget(new QNSheetField(QStringLiteral("Extensions"), QStringLiteral("Comma-separated, without dots (e.g. png, jpg, gif)."),
                                     m_extensions));
    addContent(card);

    // Connected before the fields are filled, so the texts set below already pass through the
    // alias check and update the icon preview.
    connect(m_alias, &QLineEdit::textChanged, this, &FilterEditSheet::aliasEdited);
    connect(m_icon, &QLineEdit::textChanged, this,
            [this](const QString& name) { m_preview->setSymbol(iconOrDoc(name), QNColors::textMuted); });
    m_alias->setText(filter.alias);
    m_icon->setText(filter.iconName);
    m_extensions->setText(filter.extensions.join(QStringLiteral(", ")));
    // Setting an empty text on an empty field emits no textChanged. A new filter starts with an
    // empty alias, so without this call its Save button would not be disabled at the start.
    aliasEdited(m_alias->text());
}

// Normalises the alias after each change and sets the state of Save from the normalised text. A
// text that needs correcting is written back to the field, which calls this method a second time.
void FilterEditSheet::aliasEdited(const QString& text) {
    const QString normal = CustomFileTypeFilter::deriveAlias(text);
    if (normal != text) {
        // The position is read before setText, which moves the cursor to the end. It is limited to
        // the new length: if "im-" with the cursor at 3 becomes "im", the cursor goes to 2.
        const int cursor = int(std::min<qsizetype>(m_alias->cursorPosition(), normal.size()));
        m_alias->setText(normal); // comes back here once with nothing left to change
        m_alias->setCursorPosition(cursor);
        // The nested call has already set the state of Save for the corrected text.
        return;
    }
    setSaveDisabled(normal.isEmpty());
}

QString FilterEditSheet::parsedAlias() const { return CustomFileTypeFilter::deriveAlias(m_alias->text()); }

QStringList FilterEditSheet::parsedExtensions() const { return FileTypeFilters::parseExtensions(m_extensions->text()); }

// Passes the raw field texts on; make normalises the alias, splits the extensions and replaces an
// empty icon name with "doc".
CustomFileTypeFilter FilterEditSheet::result() const {
    return FileTypeFilters::make(m_id, m_alias->text(), m_extensions->text(), m_icon->text());
}

// Text, colour and warning state are fixed here from the list given. Changed extensions show up
// through a new pill, made when the card rebuilds its rows.
ExtensionsPill::ExtensionsPill(const QStringList& extensions, QWidget* parent)
    : QWidget(parent), m_warning(extensions.isEmpty()) {
    const QNColorToken color = m_warning ? QNSystemColors::orange : QNColors::textMuted;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(7, 4, 7, 4);
    line->setSpacing(4);
    m_icon = new QNRowIcon(QStringLiteral("doc.badge.ellipsis"), color);
    m_icon->setFixedSize(14, 14);
    // An empty list is handled here because extensionsSummary would return an empty text for it.
    m_label = m_warning ? new QNLabel(QStringLiteral("No extensions"), QNFonts::system(11), color)
                        : new QNLabel(FileTypeFilters::extensionsSummary(extensions), QNFonts::monospaced(11), color);
    line->addWidget(m_icon);
    line->addWidget(m_label);
}

QString ExtensionsPill::text() const { return m_label->text(); }

// Paints the rounded background only; the icon and the label are child widgets and draw themselves
// above it.
void ExtensionsPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()), 6), QNColors::glass(this));
}

// Works on its own copy of the filter and does not refresh its labels after a save. The new values
// appear when the card sees the changed list and builds new rows.
FilterRow::FilterRow(ConfigManager& configManager, const CustomFileTypeFilter& filter, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_filter(filter) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The icon is whatever name the user typed; an unknown one shows the neutral glyph.
    m_icon = new QNRowIcon(filter.iconName, QNColors::textMuted);
    line->addWidget(m_icon);
    auto* word = new QHBoxLayout;
    word->setSpacing(2);
    word->addWidget(new QNLabel(QStringLiteral("!"), QNFonts::monospaced(13), QNColors::textMuted));
    m_alias = new QNLabel(filter.alias, QNFonts::monospaced(13), QNColors::text);
    word->addWidget(m_alias);
    line->addLayout(word);
    line->addStretch(1);

    auto* trailing = new QWidget;
    auto* controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    m_pill = new ExtensionsPill(filter.extensions);
    m_edit = new QNSettingsEditButton;
    controls->addWidget(m_pill);
    controls->addWidget(m_edit);
    m_item = new QNSettingsListItem(content, trailing);
    m_item->setName(QStringLiteral("!") + filter.alias);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_item);

    // The row may be gone (the list changed elsewhere) while its sheet is still shown.
    m_sheet = qnSheet(this, 480, 380, {}, [this] {
        // The callbacks hold this pointer instead of the row: it turns null when the row is
        // destroyed, and then both of them do nothing.
        QPointer<FilterRow> self(this);
        return new FilterEditSheet(m_filter, false, [self](const CustomFileTypeFilter& f) {
            if (!self) return;
            // Closed before saving, because the save changes the list and the rebuild that follows
            // can take away this row and its m_sheet member.
            self->m_sheet->setPresented(false);
            self->save(f);
        }, [self] { if (self) self->m_sheet->setPresented(false); });
    });
    connect(m_edit, &QAbstractButton::clicked, this, &FilterRow::edit);
    connect(m_item, &QNSettingsListItem::deleteRequested, this, [this] {
        // A local copy, so the removal does not read the id from a row that the same change may
        // replace.
        const QString id = m_filter.id;
        m_configManager.updateConfig([&](HaldenConfig& c) { FileTypeFilters::removeId(c.finder.fileTypeFilters, id); });
    });
}

void FilterRow::edit() { m_sheet->setPresented(true); }

// Overwrites the first stored element with this row's id and keeps its place in the list. If the
// id is no longer stored, for example after a delete elsewhere, the loop ends without a match and
// no filter is added.
void FilterRow::save(const CustomFileTypeFilter& filter) {
    const QString id = m_filter.id;
    m_configManager.updateConfig([&](HaldenConfig& c) {
        for (CustomFileTypeFilter& f : c.finder.fileTypeFilters)
            if (f.id == id) {
                f = filter;
                return;
            }
    });
}

FileTypeFiltersCard::FileTypeFiltersCard(ConfigManager& configManager, QWidget* parent)
    : QWidget(parent), m_configManager(configManager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* card = new QNSettingsCard(QStringLiteral("File Type Filters"));
    m_list = new QNSettingsRowList(48);
    card->addWidget(m_list);
    m_empty = finderEmptyRow(QStringLiteral("No filters yet."));
    card->addWidget(m_empty);
    card->addDivider(48);
    m_add = card->addRow(new QNSettingsAddButton(QStringLiteral("Add Filter")));
    layout->addWidget(card);
    layout->addWidget(new QNSettingsFooterText(QStringLiteral("Type a filter's alias after the file prefix to search only those file types.")));

    // The card outlives rebuilds of its rows, so these callbacks use it directly, unlike those of
    // a row's sheet.
    m_addSheet = qnSheet(this, 480, 380, {}, [this] {
        // A fresh id each time the sheet content is made, so two filters added one after the other
        // do not share one, which would make save and delete by id ambiguous.
        const CustomFileTypeFilter blank{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString(), QString(), {},
                                         QStringLiteral("doc")};
        return new FilterEditSheet(blank, true, [this](const CustomFileTypeFilter& f) {
            m_addSheet->setPresented(false);
            append(f);
        }, [this] { m_addSheet->setPresented(false); });
    });
    connect(m_add, &QAbstractButton::clicked, this, &FileTypeFiltersCard::showAddFilter);
    connect(&m_configManager, &ConfigManager::configChanged, this, &FileTypeFiltersCard::reload);
    reload();
}

void FileTypeFiltersCard::showAddFilter() { m_addSheet->setPresented(true); }

// Stores the filter under the id it brings and adds it last. Its row comes from reload, not from
// here.
void FileTypeFiltersCard::append(const CustomFileTypeFilter& filter) {
    m_configManager.updateConfig([&](HaldenConfig& c) { c.finder.fileTypeFilters.append(filter); });
}

void FileTypeFiltersCard::reload() {
    const QList<CustomFileTypeFilter> filters = m_configManager.config().finder.fileTypeFilters;
    // Keeps the rows, and any sheet opened from them, when a configuration change left the filters
    // alone. m_built forces the first pass, since an empty stored list equals the initial m_shown
    // and the empty text would otherwise not be decided.
    if (m_built && filters == m_shown) return;
    m_built = true;
    m_shown = filters;
    // A row's delete button or sheet may have started this.
    m_list->clear();
    // Holds plain pointers to the cleared rows, so it is emptied before the new ones are added.
    m_rows.clear();
    for (const CustomFileTypeFilter& f : filters) {
        auto* row = new FilterRow(m_configManager, f);
        m_list->append(row);
        m_rows << row;
    }
    // Exactly one of the two is shown: the list with at least one filter, the empty text with
    // none.
    m_list->setVisible(!filters.isEmpty());
    m_empty->setVisible(filters.isEmpty());
}
