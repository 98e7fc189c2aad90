/*
 * Builds the widgets that show the palette model's state: the application chooser, a hosted view's
 * rows, the shortcut help and the modes' cards. Data flows from the model into a widget through
 * its sync(), which is not connected to the model here, so the owner has to call it after a
 * change. Clicks go the other way: they write an index into the model or call a function given at
 * construction. The chooser, the help and the cards remember what they last drew and skip a
 * rebuild when it is unchanged; the row list rebuilds each time.
 */
#include "CommandPalette/PaletteSubViews.h"

#include "CommandPalette/PaletteRowList.h"
#include "CommandPalette/PaletteSubView.h"
#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace PaletteSubViewKit {

// The style sheet sets no text colour, which leaves the colours to the palette that colourField()
// installs.
void styleField(QLineEdit* field, qreal size) {
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    field->setFont(QNFonts::system(size));
    field->setMinimumHeight(40);
}

// The colours are resolved for the field at the time of the call and stored as fixed values, so
// they do not follow a later appearance change by themselves.
void colourField(QLineEdit* field) {
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, QNColors::text.resolve(field));
    colours.setColor(QPalette::PlaceholderText, QNColors::textMuted.resolve(field));
    colours.setColor(QPalette::Highlight, QNColors::accent.resolve(field));
    field->setPalette(colours);
}

} // namespace PaletteSubViewKit

namespace {

using PaletteSubViewKit::colourField;
using PaletteSubViewKit::styleField;

// Constructing the layout with `w` installs it on that widget, so `w` must not have a layout yet.
QVBoxLayout* column(QWidget* w, int l, int t, int r, int b, int spacing = 0) {
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(l, t, r, b);
    v->setSpacing(spacing);
    return v;
}

// takeAt() hands the item over to the caller, and deleting a layout item leaves its widget alive,
// so both are deleted. The widget goes first because it is reached through the item.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// --- header ---------------------------------------------------------------------------------------------------------

PaletteSubViewHeader::PaletteSubViewHeader(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol) {
    auto* h = new QHBoxLayout(this);
    // The left margin of 48 keeps the labels clear of the symbol, which paintEvent() draws from x
    // 18 to 38.
    h->setContentsMargins(48, 12, 20, 8);
    h->setSpacing(10);
    m_title = new QNLabel(QString(), QNFonts::system(15, QFont::DemiBold), QNColors::text, this);
    m_detail = new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted, this);
    m_detail->setTextInteractionFlags(Qt::NoTextInteraction);
    h->addWidget(m_title);
    h->addWidget(m_detail, 1);
}

void PaletteSubViewHeader::setTexts(const QString& title, const QString& detail) {
    m_title->setText(title);
    // Cutting in the middle keeps the start and the end of a long detail, so a file name still
    // shows its extension. The text is cut here to a fixed 420 and is not cut anew when the header
    // is resized.
    m_detail->setText(QFontMetrics(m_detail->font()).elidedText(detail, Qt::ElideMiddle, 420));
}

QString PaletteSubViewHeader::title() const { return m_title->text(); }

void PaletteSubViewHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The rectangle leaves out the layout's top margin of 12 and bottom margin of 8, 20 in all, so
    // the symbol has the same vertical band as the labels.
    SymbolIcons::paint(p, QRectF(18, 12, 20, height() - 20), m_symbol, 18, QNColors::accent.resolve(this));
}

// --- Open With ------------------------------------------------------------------------------------------------------

PaletteOpenWithView::PaletteOpenWithView(PaletteViewModel& model, PaletteResultRow::AppIconLookup appIcon, std::function<void()> open,
                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_appIcon(std::move(appIcon)), m_open(std::move(open)) {
    setObjectName(QStringLiteral("PaletteOpenWithView"));
    auto* v = column(this, 0, 0, 0, 8);
    m_header = new PaletteSubViewHeader(QStringLiteral("arrow.up.forward.app"), this);
    v->addWidget(m_header);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("OpenWithSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Filter applications…"));
    styleField(m_field, 15);
    m_field->setTextMargins(18, 0, 18, 0);
    v->addWidget(m_field);
    v->addWidget(new QNDivider(this));
    m_list = new PaletteRowList(QStringLiteral("Applications"), this);
    m_listLayout = column(m_list, 8, 6, 8, 0, 2);
    v->addWidget(m_list);
    // textEdited fires for the user's typing but not for setText(), so the setText() in sync()
    // does not come back here and reset the selection. The index returns to 0 because the old one
    // counted rows of the previous filter.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.openWithSearch = text;
        m_model.openWithSelectedIndex = 0;
        Q_EMIT m_model.changed();
    });
}

void PaletteOpenWithView::sync() {
    const QString path = m_model.openWithFilePath().value_or(QString());
    m_header->setTexts(QStringLiteral("Open With"), QFileInfo(path).fileName());
    // setText() moves the cursor to the end, so it is skipped while the field already holds the
    // model's text; otherwise typing in the middle of the filter would throw the cursor back.
    if (m_field->text() != m_model.openWithSearch) m_field->setText(m_model.openWithSearch);
    // Done before the signature check below, so an appearance change recolours the field even when
    // the list stays the same.
    colourField(m_field);
    const auto apps = m_model.filteredOpenWithApps();
    // The signature joins the selected index and the ids in order: index 1 over applications a and
    // b gives "1|a|b". It starts with a number and so is never empty, which makes the first sync()
    // differ from the initial empty m_signature and draw.
    QString signature = QString::number(m_model.openWithSelectedIndex);
    QStringList names;
    for (const auto& app : apps) {
        names << app.name;
        signature += u'|' + app.desktopId;
    }
    if (signature == m_signature) return;
    m_signature = signature;
    // Takes the names of all filtered applications, while the loop below makes at most nine rows.
    m_shown = names;
    clearLayout(m_listLayout);
    if (apps.isEmpty()) {
        auto* none = new QNLabel(m_model.openWithApps().isEmpty() ? QStringLiteral("No application can open this file.")
                                                                  : QStringLiteral("No matching application."),
                                 QNFonts::system(13), QNColors::textMuted, m_list);
        none->setContentsMargins(12, 8, 12, 8);
        m_listLayout->addWidget(none);
        m_list->rowsChanged();
        return;
    }
    for (int i = 0; i < apps.size() && i < 9; ++i) {
        CommandItem item;
        item.id = apps[i].desktopId;
        item.title = apps[i].name;
        item.iconBundleId = apps[i].desktopId;
        item.category = CommandItem::Category::app;
        auto* row = new PaletteResultRow(item, i == m_model.openWithSelectedIndex, false, m_appIcon, {}, m_list);
        row->setFixedHeight(PaletteResultRow::rowHeight);
        // The row's index stays right while the row lives, because a change in the ids or their
        // order changes the signature and the next sync() makes new rows.
        connect(row, &PaletteResultRow::clicked, this, [this, i](Qt::KeyboardModifiers) {
            m_model.openWithSelectedIndex = i;
            Q_EMIT m_model.changed();
        });
        connect(row, &PaletteResultRow::doubleClicked, this, [this, i] {
            // m_open takes no argument, so the chosen index has to be in the model before it is
            // called.
            m_model.openWithSelectedIndex = i;
            if (m_open) m_open();
        });
        m_listLayout->addWidget(row);
    }
    m_list->rowsChanged();
}

// --- a view's rows -------------------------------------------------------------------------------------------------

PaletteSubViewRowList::PaletteSubViewRowList(const PaletteSubViewHost& host, const QString& symbol, const QString& title,
                                             const QString& detail, QWidget* parent)
    : PaletteSubViewWidget(parent), m_host(host), m_title(title), m_detail(detail) {
    setObjectName(QStringLiteral("PaletteSubViewRowList"));
    auto* v = column(this, 0, 0, 0, 8);
    m_header = new PaletteSubViewHeader(symbol, this);
    v->addWidget(m_header);
    v->addWidget(new QNDivider(this));
    m_list = new PaletteRowList(title, this);
    m_listLayout = column(m_list, 8, 6, 8, 0, 2);
    v->addWidget(m_list);
}

// Unlike the chooser this compares nothing and makes all rows anew, so pointers taken from rows()
// are good until the next call.
void PaletteSubViewRowList::sync() {
    m_header->setTexts(m_title, m_detail);
    clearLayout(m_listLayout);
    // clearLayout() has just deleted these widgets, so the pointers must go before anyone reads
    // rows().
    m_rows.clear();
    PaletteViewModel& model = *m_host.palette;
    const auto& results = model.results();
    for (int i = 0; i < results.size(); ++i) {
        auto* row = new PaletteResultRow(results[i], i == model.selectedIndex(), false, m_host.appIcon, {}, m_listLayout->parentWidget());
        row->setFixedHeight(PaletteResultRow::rowHeight);
        connect(row, &PaletteResultRow::clicked, this, [this, i](Qt::KeyboardModifiers) { m_host.palette->setSelectedIndex(i); });
        connect(row, &PaletteResultRow::doubleClicked, this, [this, i] { if (m_host.runRow) m_host.runRow(i); });
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
    m_list->rowsChanged();
}

// --- shortcut help --------------------------------------------------------------------------------------------------

PaletteShortcutHelpView::PaletteShortcutHelpView(PaletteViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("PaletteShortcutHelpView"));
    m_layout = column(this, 0, 0, 0, 0);
    // Fills the title and the entries at once, so both can be read without a first sync() from the
    // owner.
    sync();
}

// A mode's own help wins, then the clipboard table; everything else, including no mode at all,
// gets the file table. The terminal row is left out when the model has no file actions or they
// name no terminal.
std::pair<QString, QList<PaletteShortcuts::ShortcutEntry>> PaletteShortcutHelpView::tableFor(const PaletteViewModel& model) {
    if (const auto mode = model.activeFilterMode())
        if (const PaletteModeProvider* provider = model.modeProvider(*mode))
            if (auto help = provider->shortcutHelp()) return *help;
    if (model.activeFilterMode() == FilterMode::clipboard())
        return {QStringLiteral("Clipboard Shortcuts"), PaletteShortcuts::clipboardShortcuts()};
    const std::optional<QString> terminal = model.fileActions ? model.fileActions->terminalName() : std::nullopt;
    return {QStringLiteral("File Search Shortcuts"), PaletteShortcuts::fileShortcuts(terminal)};
}

void PaletteShortcutHelpView::sync() {
    const auto [title, table] = tableFor(m_model);
    // The check on m_body lets the first call build even if the table equals the initial empty
    // state.
    if (m_body && title == m_title && table == m_entries) return;
    m_title = title;
    m_entries = table;
    const QList<PaletteShortcuts::ShortcutEntry>* entries = &m_entries;
    // Deleting the body takes its child widgets and their layouts along and removes it from
    // m_layout, so the new body takes its place.
    delete m_body;
    m_body = new QWidget(this);
    m_layout->addWidget(m_body);
    auto* v = column(m_body, 0, 0, 0, 12);
    auto* header = new PaletteSubViewHeader(QStringLiteral("keyboard"), m_body);
    header->setTexts(title, QStringLiteral("Ctrl+/ or Esc to close"));
    v->addWidget(header);
    v->addWidget(new QNDivider(m_body));
    auto* gridHost = new QWidget(m_body);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(22, 10, 22, 0);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(6);
    // Rounds up, so the left half gets the extra entry: 15 entries give 8 per half, and entry 8
    // lands in row 0, column 2. An empty table gives 0, but then the loop with the modulo does not
    // run.
    const int perColumn = (int(entries->size()) + 1) / 2;
    for (int i = 0; i < entries->size(); ++i) {
        const auto& e = (*entries)[i];
        const int row = i % perColumn, col = (i / perColumn) * 2;
        grid->addWidget(new QNLabel(e.label, QNFonts::system(13), QNColors::text, gridHost), row, col);
        grid->addWidget(new ShortcutBadgeRow(e.keys, false, gridHost), row, col + 1, Qt::AlignRight);
    }
    // Columns 0 and 2 hold the labels; they share the spare width, which pushes the key caps to
    // the right edge of each half.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    v->addWidget(gridHost);
}

// --- the modes' cards -----------------------------------------------------------------------------------------------

namespace {
// Holds its own copy of the item, so it does not depend on the provider's list after sync()
// returns.
class ModeCard : public QWidget {
public:
    ModeCard(const PaletteModeCard& card, std::function<void(const CommandItem&)> run, QWidget* parent)
        : QWidget(parent), m_item(card.row), m_run(std::move(run)) {
        setFixedHeight(34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(card.toolTip);
    }
    QString title() const { return m_item.title; }
    // The 44 is made of the 32 before the title and 12 behind it. A title 60 wide gives a card of
    // 104 and a text rectangle of 64, so the title fits with 4 to spare.
    QSize sizeHint() const override { return {QFontMetrics(QNFonts::system(12, QFont::Medium)).horizontalAdvance(m_item.title) + 44, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, QNColors::accentSoft.resolve(this));
        SymbolIcons::paint(p, QRectF(10, 0, 16, height()), m_item.iconSystemName.value_or(QStringLiteral("timer")), 14,
                           QNColors::accent.resolve(this));
        p.setFont(QNFonts::system(12, QFont::Medium));
        p.setPen(QNColors::text.resolve(this));
        p.drawText(QRectF(32, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, m_item.title);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the card or with another button runs nothing, so a press can be taken
        // back by dragging off.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_run) m_run(m_item);
    }

private:
    CommandItem m_item;
    std::function<void(const CommandItem&)> m_run;
};
} // namespace

PaletteModeCards::PaletteModeCards(PaletteViewModel& model, std::function<void(const CommandItem&)> run, QWidget* parent)
    : QWidget(parent), m_model(model), m_run(std::move(run)) {
    setObjectName(QStringLiteral("PaletteModeCards"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 2);
    h->setSpacing(8);
    // This stretch stays the last item for good and keeps the cards to the left; sync() relies on
    // it being there.
    h->addStretch(1);
}

void PaletteModeCards::sync() {
    QList<PaletteModeCard> cards;
    QString signature;
    for (const PaletteModeProvider* provider : m_model.modeProviders()) {
        const QList<PaletteModeCard> own = provider->cards();
        if (own.isEmpty()) continue;
        cards += own;
        // A provider contributes its revision and titles, as in "3#Tea|". A change that leaves the
        // titles alone, such as a new tool tip, is therefore drawn only if the provider's revision
        // moves too.
        signature += QString::number(provider->cardsRevision()) + u'#';
        for (const auto& c : own) signature += c.row.title + u'|';
    }
    // Stands before the signature check because without cards the signature is empty, like the
    // initial one, and the row must still be hidden on the first call.
    setVisible(!cards.isEmpty());
    if (signature == m_signature) return;
    m_signature = signature;
    auto* h = static_cast<QHBoxLayout*>(layout());
    // Stops at one item to spare the stretch; the new cards are then inserted before it.
    while (h->count() > 1) {
        QLayoutItem* item = h->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < cards.size(); ++i) h->insertWidget(i, new ModeCard(cards[i], m_run, this));
}

QStringList PaletteModeCards::cardTitles() const {
    QStringList titles;
    // ModeCard has no Q_OBJECT, so findChildren() cannot tell it from other widgets and the cast
    // has to pick it out.
    for (auto* card : findChildren<QWidget*>())
        if (auto* t = dynamic_cast<ModeCard*>(card)) titles << t->title();
    return titles;
}
