/*
 * Lets the user pick which contacts to import from a searchable list inside a sheet. Candidates
 * are fixed at construction; the page keeps the set of selected ids and the indices that match the
 * search. A search replaces the indices, hands them to the list model and refreshes; a click or a
 * selection button changes the id set and refreshes. Because the selection is held by id and apart
 * from the filter, contacts hidden by a search stay selected.
 */
#include "Halden/Settings/Integrations/ContactSelectionPage.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace WPM = WhatsAppPaneModel;

namespace {

// Used both for the delegate's size hint and for the list's fixed height in refresh(); the two
// must agree or the last row is cut off or followed by a gap.
constexpr int rowHeight = 44;

// A plain caption-size text button in the accent colour.
class CaptionButton : public QNButton {
public:
    explicit CaptionButton(const QString& label) {
        setText(label);
        setFont(QNFonts::system(11));
        setCursor(Qt::PointingHandCursor);
        // Reachable with Tab, while a click leaves the keyboard focus where it was, for example in
        // the search field.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // The text is painted by hand and centred, so the extra four pixels leave two on each
        // side.
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 4, fm.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = QNColors::accent(this);
        if (isDown()) c.setAlphaF(0.6f);
        p.setPen(c);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// One candidate: the selection mark, the name over "+" and the number.
class CandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return {option.rect.width(), rowHeight}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cast is unchecked: this delegate may only serve a view whose model is an
        // ImportCandidateListModel itself, not a proxy over one. The row is a position among the
        // visible candidates, which the model resolves.
        const auto* model = static_cast<const ImportCandidateListModel*>(index.model());
        const WPM::ImportCandidate& c = model->candidate(index.row());
        const bool selected = model->isSelected(index.row());
        const QWidget* view = option.widget;
        // Of the row's 44 pixels, 32 remain for the name, a one-pixel gap and the number.
        const QRectF r = QRectF(option.rect).adjusted(16, 6, -16, -6);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, QNColors::surfaceHover(view));
        SymbolIcons::paint(*p, QRectF(r.left(), r.top(), 18, r.height()), selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                           16, selected ? QNColors::accent(view) : QNColors::textDim(view));
        // The text starts 44 pixels from the row's left edge: 16 of margin, 18 for the mark and 10
        // between them.
        const qreal left = r.left() + 18 + 10;
        const QFont nameFont = QNFonts::system(13);
        const QFont numberFont = QNFonts::system(11);
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        p->setFont(nameFont);
        p->setPen(QNColors::text(view));
        p->drawText(QRectF(left, r.top(), r.right() - left, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(nameFont).elidedText(c.name, Qt::ElideRight, r.right() - left));
        p->setFont(numberFont);
        p->setPen(QNColors::textMuted(view));
        p->drawText(QRectF(left, r.top() + nameHeight + 1, r.right() - left, QFontMetricsF(numberFont).height()),
                    Qt::AlignLeft | Qt::AlignVCenter, WPM::shownNumber(c.phone));
        p->restore();
    }
};

} // namespace

ImportCandidateListModel::ImportCandidateListModel(const QList<WPM::ImportCandidate>& candidates, const QSet<QUuid>& selection,
                                                   QObject* parent)
    : QAbstractListModel(parent), m_candidates(candidates), m_selection(selection) {}

QVariant ImportCandidateListModel::data(const QModelIndex& index, int role) const {
    // Rows count the visible candidates, not all of them, so the bound is the size of m_visible.
    if (!index.isValid() || index.row() >= m_visible.size()) return {};
    const WPM::ImportCandidate& c = candidate(index.row());
    if (role == Qt::DisplayRole) return c.name;
    // The delegate draws the number itself, so assistive technology gets it through this role,
    // together with the name.
    if (role == Qt::AccessibleTextRole) return c.name + u' ' + WPM::shownNumber(c.phone);
    if (role == Qt::CheckStateRole) return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

void ImportCandidateListModel::setVisible(QList<qsizetype> indices) {
    // A search can change any part of the list, so the whole model is reset; the view's indexes
    // from before are no longer valid.
    beginResetModel();
    m_visible = std::move(indices);
    endResetModel();
}

void ImportCandidateListModel::selectionChanged() {
    // Bulk actions can change any row, so the whole visible range is announced. With no visible
    // rows there is no valid first or last index to report.
    if (!m_visible.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_visible.size() - 1)), {Qt::CheckStateRole});
}

// The lower-case names are made from the member, as the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so m_candidates must stay declared
// before m_lowerNames.
ContactSelectionPage::ContactSelectionPage(QList<WPM::ImportCandidate> candidates, std::function<void(const QSet<QUuid>&)> onImport,
                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_candidates(std::move(candidates)), m_lowerNames(WPM::lowerNames(m_candidates)) {
    // Everything starts selected; the user takes out what is not wanted.
    for (const auto& c : m_candidates) m_selection.insert(c.id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The import callback gets the selection as it stands when it runs, including contacts the
    // current search hides.
    m_sheet = new QNSheetView(QStringLiteral("Select Contacts"), QStringLiteral("Cancel"), QStringLiteral("Import Selected"), false,
                              false, std::move(onCancel), [this, onImport = std::move(onImport)] { onImport(m_selection); });
    layout->addWidget(m_sheet);

    auto* searchCard = new QNSettingsCard;
    m_search = new QNLineEdit;
    m_search->setPlaceholder(QStringLiteral("Search name or phone"));
    searchCard->addWidget(new QNSheetField(QStringLiteral("Search"), std::nullopt, m_search));
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    m_selectAll = new CaptionButton(QStringLiteral("Select All"));
    m_selectNone = new CaptionButton(QStringLiteral("Select None"));
    m_selectVisible = new CaptionButton(QStringLiteral("Select Visible"));
    row->addWidget(m_selectAll);
    row->addWidget(m_selectNone);
    row->addWidget(m_selectVisible);
    row->addStretch(1);
    searchCard->addWidget(buttons);
    m_sheet->addContent(searchCard);

    auto* listCard = new QNSettingsCard;
    m_listCard = listCard;
    m_model = new ImportCandidateListModel(m_candidates, m_selection, this);
    m_list = new QListView;
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_list->setItemDelegate(new CandidateDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // As high as its rows (see refresh), so the card hugs them instead of taking the page's spare height.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // Qt's own selection is off because the check marks come from m_selection; a click toggles the
    // id there.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAccessibleName(QStringLiteral("Contacts"));
    HaldenScrollInjector::configure(m_list);
    listCard->addWidget(m_list);
    m_sheet->addContent(listCard);
    m_noMatches = new QNLabel(QStringLiteral("No contacts match your search."), QNFonts::system(13), QNColors::textMuted);
    m_noMatches->setAlignment(Qt::AlignCenter);
    m_noMatches->setContentsMargins(0, 20, 0, 20);
    m_sheet->addContent(m_noMatches);
    m_count = new QNLabel(QString(), QNFonts::system(13), QNColors::textMuted);
    m_sheet->addContent(m_count);

    connect(m_search, &QLineEdit::textEdited, this, &ContactSelectionPage::setQuery);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { toggle(m_model->candidate(index.row()).id); });
    connect(m_selectAll, &QAbstractButton::clicked, this, &ContactSelectionPage::selectAll);
    connect(m_selectNone, &QAbstractButton::clicked, this, &ContactSelectionPage::selectNone);
    connect(m_selectVisible, &QAbstractButton::clicked, this, &ContactSelectionPage::selectVisible);
    // Must come last: it fills the visible rows and ends in refresh(), which uses the model, the
    // card, both labels and the sheet.
    setQuery(QString());
}

QList<WPM::ImportCandidate> ContactSelectionPage::visibleCandidates() const {
    QList<WPM::ImportCandidate> out;
    for (qsizetype i : m_visible) out.append(m_candidates[i]);
    return out;
}

void ContactSelectionPage::setQuery(const QString& query) {
    // Lets code set the query too. setText does not emit textEdited, so this does not call back
    // into setQuery, and skipping equal text leaves the cursor alone while the user types.
    if (m_search->text() != query) m_search->setText(query);
    m_visible = WPM::filteredIndices(m_candidates, m_lowerNames, query);
    // The model needs the new rows before refresh(), which announces changes over the rows the
    // model has.
    m_model->setVisible(m_visible);
    refresh();
}

void ContactSelectionPage::toggle(const QUuid& id) {
    // remove() returns false when the id was not in the set, and only then is it inserted, so one
    // call flips the state.
    if (!m_selection.remove(id)) m_selection.insert(id);
    refresh();
}

void ContactSelectionPage::selectAll() {
    // Goes over all candidates, whatever the search shows; selectNone likewise clears hidden ones.
    for (const auto& c : m_candidates) m_selection.insert(c.id);
    refresh();
}

void ContactSelectionPage::selectNone() {
    m_selection.clear();
    refresh();
}

void ContactSelectionPage::selectVisible() {
    // Adds to the selection without dropping anything: with two hidden contacts selected and three
    // others visible, five are selected afterwards.
    for (qsizetype i : m_visible) m_selection.insert(m_candidates[i].id);
    refresh();
}

// Brings the widgets in line with m_visible and m_selection; each method that changes either one
// ends here. Three matches make the list 132 pixels high, twenty make it 264. With none the height
// stays at one row, but the card is hidden and the message takes its place.
void ContactSelectionPage::refresh() {
    m_model->selectionChanged();
    m_listCard->setVisible(!m_visible.isEmpty());
    // Up to six rows high; more scroll inside the list.
    m_list->setFixedHeight(int(std::clamp<qsizetype>(m_visible.size(), 1, 6)) * rowHeight);
    m_noMatches->setVisible(m_visible.isEmpty());
    // Counts the whole selection, so it can be above zero while no contact matches the search, and
    // importing then stays possible.
    m_count->setText(QStringLiteral("%1 selected").arg(m_selection.size()));
    m_sheet->setSaveDisabled(m_selection.isEmpty());
}
