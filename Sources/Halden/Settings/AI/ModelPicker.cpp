/*
 * Lets the user choose a model through a button that opens a searchable popup. The button keeps
 * the groups and the selection and gives copies to a new popup at each opening. The popup turns
 * groups, query and scope into sections, which the list model flattens and the row delegate draws.
 * A new query or scope goes through rebuild, while the arrow keys move only the highlight. A pick
 * closes the popup and reports group and model to the button's callback; the button's own label
 * and selection change only when its owner sets them.
 */
#include "Halden/Settings/AI/ModelPicker.h"

#include "Halden/Settings/AI/ProviderGlyph.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// ---- list model ----

void ModelPickerListModel::setSections(const QList<ModelPickerModel::Section>& sections,
                                       const std::optional<ModelSelection>& selection, const std::optional<QString>& highlighted) {
    // The reset brackets all the changes, so the view drops its old indexes and doesn't read a
    // half-filled list. Selection and highlight are set inside it for the same reason.
    beginResetModel();
    m_items.clear();
    m_selection = selection;
    m_highlighted = highlighted;
    for (const auto& s : sections) {
        // Sections become one flat list. A titled section with three rows gives four items, the
        // header first; an untitled one gives its rows only. A header carries a default row, so
        // code that looks for models has to test isHeader.
        if (s.title) m_items.append({true, s.title->toUpper(), std::nullopt, s.kind, {}});
        for (const auto& r : s.rows)
            m_items.append({false, ModelPickerModel::displayName(r), ModelPickerModel::secondLine(r), std::nullopt, r});
    }
    endResetModel();
}

// Reports the whole range as changed because both the old and the new highlighted row need
// repainting. No reset is done, so the scroll position stays. An empty list is skipped, as it has
// no last index to report.
void ModelPickerListModel::setHighlighted(const std::optional<QString>& highlighted) {
    m_highlighted = highlighted;
    if (!m_items.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {highlightedRole});
}

// The result counts headers: in a list of one header and two models, the second model is at 2. It
// is -1 when the id isn't listed.
int ModelPickerListModel::indexOf(const QString& rowId) const {
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (!m_items[i].isHeader && m_items[i].row.id() == rowId) return int(i);
    return -1;
}

QVariant ModelPickerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const Item& it = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return it.text;
    case isHeaderRole: return it.isHeader;
    case secondLineRole: return it.secondLine.value_or(QString());
    // An invalid QVariant means there is no kind; the delegate tests for that before it paints a
    // glyph.
    case kindRole: return it.kind ? QVariant(int(it.kind->value())) : QVariant();
    case rowIdRole: return it.row.id();
    case selectedRole:
        // Both parts are compared because two providers can list a model of the same name.
        return !it.isHeader && m_selection && m_selection->groupId == it.row.groupId && m_selection->model == it.row.model;
    // An empty optional equals no id, so without a highlight this is false for each row.
    case highlightedRole: return !it.isHeader && m_highlighted == it.row.id();
    default: return {};
    }
}

// Headers are neither enabled nor selectable. Validity is tested first because the row number is
// then used to index the items.
Qt::ItemFlags ModelPickerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || m_items[index.row()].isHeader) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

namespace {

// Draws headers and model rows; rows are built only as they scroll into view.
class ModelRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 16 pixels are the popup's left and right margins of 8. Rows with a second line are 42
    // high instead of 30. rebuild adds up these heights to size the list, so a change here also
    // changes the popup.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (index.data(ModelPickerListModel::isHeaderRole).toBool()) return {ModelPickerPopup::width - 16, 26};
        return {ModelPickerPopup::width - 16, index.data(ModelPickerListModel::secondLineRole).toString().isEmpty() ? 30 : 42};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* view = option.widget;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The inset leaves a 2 pixel gap between the highlights of neighbouring rows.
        const QRectF r = QRectF(option.rect).adjusted(4, 1, -4, -1);
        if (index.data(ModelPickerListModel::isHeaderRole).toBool()) {
            qreal x = r.left() + 6;
            const QVariant kind = index.data(ModelPickerListModel::kindRole);
            if (kind.isValid()) {
                ProviderGlyph::paint(*p, QRectF(x, r.center().y() - 8, 16, 16), AIProviderKind(AIProviderKind::Case(kind.toInt())), false, view);
                // The title moves right by the glyph's 16 pixels plus a gap of 4; without a glyph
                // it starts at the left.
                x += 20;
            }
            QFont f = QNFonts::system(10, QFont::DemiBold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            p->setFont(f);
            p->setPen(QNColors::textMuted(view));
            p->drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            // Headers leave early, so they need their own restore to match the save above.
            p->restore();
            return;
        }
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (hovered || index.data(ModelPickerListModel::highlightedRole).toBool())
            QNPaint::fill(*p, QNPaint::roundedRect(r, 6), QNColors::highlightRow(view));
        const bool selected = index.data(ModelPickerListModel::selectedRole).toBool();
        // A selected row gives up 28 pixels for the checkmark: 6 of gap, 14 for the mark and 8 to
        // the edge.
        const qreal textRight = r.right() - (selected ? 28 : 8);
        const QString second = index.data(ModelPickerListModel::secondLineRole).toString();
        p->setFont(QNFonts::system(13));
        p->setPen(QNColors::text(view));
        // A lone name is centred over the full height. With a second line, the name takes 18
        // pixels from an offset of 4 and the id the next 16, which ends at 38 of the 40 available.
        const QRectF nameRect(r.left() + 8, r.top() + (second.isEmpty() ? 0 : 4), textRight - r.left() - 8,
                              second.isEmpty() ? r.height() : 18);
        // Eliding in the middle keeps both the start and the end of a long name readable. The font
        // has to be set before this, because the painter's metrics measure with the current one.
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(index.data().toString(), Qt::ElideMiddle, int(nameRect.width())));
        if (!second.isEmpty()) {
            p->setFont(QNFonts::system(11));
            p->setPen(QNColors::textMuted(view));
            const QRectF idRect(nameRect.left(), nameRect.bottom(), nameRect.width(), 16);
            p->drawText(idRect, Qt::AlignVCenter | Qt::AlignLeft, p->fontMetrics().elidedText(second, Qt::ElideMiddle, int(idRect.width())));
        }
        if (selected) SymbolIcons::paint(*p, QRectF(r.right() - 22, r.center().y() - 7, 14, 14), QStringLiteral("checkmark"), 11, QNColors::accent(view));
        p->restore();
    }
};

// One provider chip of the popover.
class ScopeChip : public QNButton {
public:
    // Whether the chip is active is fixed at construction; a change of scope replaces the chips
    // instead of updating them.
    ScopeChip(const ModelGroup& group, bool active, QWidget* parent) : QNButton(parent), m_group(group), m_active(active) {
        setText(group.title);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(group.title);
    }
    QSize sizeHint() const override {
        // Matches paintEvent, where the text starts at 30 and gets the width less 38. A title 50
        // wide gives a chip of 94 and a text area of 56, so it isn't cut off.
        return {QFontMetrics(QNFonts::system(11, QFont::Medium)).horizontalAdvance(m_group.title) + 18 + 6 + 20, 24};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QNPaint::fill(p, QNPaint::capsule(r), m_active ? QNColors::accentSoft(this) : QNColors::glass(this));
        QColor border = m_active ? QNColors::accent(this) : QNColors::glassBorder(this);
        if (m_active) border.setAlphaF(0.4);
        p.setPen(QPen(border, 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(QNPaint::capsule(r));
        ProviderGlyph::paint(p, QRectF(8, 3, 18, 18), m_group.kind, false, this);
        p.setFont(QNFonts::system(11, QFont::Medium));
        p.setPen(m_active ? QNColors::text(this) : QNColors::textMuted(this));
        p.drawText(QRectF(30, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, m_group.title);
    }

private:
    ModelGroup m_group;
    bool m_active;
};

} // namespace

// ---- popover ----

ModelPickerPopup::ModelPickerPopup(QList<ModelGroup> groups, std::optional<ModelSelection> selection, OnPick onPick, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_groups(std::move(groups)), m_selection(std::move(selection)),
      m_onPick(std::move(onPick)) {
    // Lets the corners outside the rounded background in paintEvent show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    // Reads the members because the parameters have been moved from. The scope must be set before
    // the rebuild at the end.
    m_scope = ModelPickerModel::initialScope(m_groups, m_selection);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 8);
    column->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(6, 0, 6, 0);
    searchRow->setSpacing(6);
    auto* glass = new QNSymbolButton(QStringLiteral("magnifyingglass"), 12, QNColors::textMuted);
    // The magnifying glass is decoration, so it takes neither focus nor clicks.
    glass->setFocusPolicy(Qt::NoFocus);
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_search = new QNLineEdit;
    m_search->setPlaceholder(QStringLiteral("Search models"));
    m_search->setFont(QNFonts::system(13));
    m_search->setAccessibleName(QStringLiteral("Search models"));
    // Gives eventFilter the arrow keys and Escape before the text field handles them.
    m_search->installEventFilter(this);
    m_clear = new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 11, QNColors::textMuted);
    m_clear->setAccessibleName(QStringLiteral("Clear Search"));
    // Clicking the button leaves the focus in the search field, so the user can type on.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->hide();
    // clear() doesn't emit textEdited, so the empty query has to be passed on by hand.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_search->clear(); setQuery(QString()); });
    connect(m_search, &QLineEdit::textEdited, this, &ModelPickerPopup::setQuery);
    connect(m_search, &QLineEdit::returnPressed, this, &ModelPickerPopup::submit);
    searchRow->addWidget(glass);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);

    m_chipArea = new QScrollArea;
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setFixedHeight(26);
    m_chipArea->setWidgetResizable(true);
    m_chipArea->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(4, 1, 4, 1);
    m_chipRow->setSpacing(6);
    m_chipArea->setWidget(chips);
    m_chipArea->hide(); // until rebuildChips has chips to show
    column->addWidget(m_chipArea);

    auto* divider = new QNDivider;
    column->addWidget(divider);

    m_model = new ModelPickerListModel(this);
    m_list = new QListView;
    m_list->setModel(m_model);
    // A view doesn't take ownership of its delegate; the list is passed as parent so that it
    // deletes it.
    m_list->setItemDelegate(new ModelRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Headers and rows with one or two lines differ in height, so the view must not assume one
    // size for all.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    // The keyboard stays with the search field, and the highlight is moved from there.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAttribute(Qt::WA_Hover);
    // The view's own selection is off because the highlight and the checkmark come from the list
    // model's roles.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || m_model->item(index.row()).isHeader) return;
        pick(m_model->item(index.row()).row);
    });
    column->addWidget(m_list);

    m_empty = new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(80);
    column->addWidget(m_empty);

    // Comes last because it uses the list, chip row and empty label. It also sizes the popup,
    // which toggleOpen relies on when it places it.
    rebuild();
}

void ModelPickerPopup::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    m_search->setFocus(Qt::PopupFocusReason);
}

void ModelPickerPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QNPaint::fill(p, QNPaint::roundedRect(r, 12), QNColors::bg(this));
    QNPaint::strokeInside(p, r, 12, QNColors::glassBorder(this), 1);
}

void ModelPickerPopup::setQuery(const QString& query) {
    m_query = query;
    // The highlighted row may not be in the new result, so the highlight starts over.
    m_highlighted.reset();
    m_clear->setVisible(!query.isEmpty());
    // Typed text already matches. The comparison matters for a query set from code, and setText
    // then doesn't call this method again.
    if (m_search->text() != query) m_search->setText(query);
    rebuild();
}

// The rebuild also replaces the chips, since the active one has changed.
void ModelPickerPopup::setScope(const QString& scope) {
    m_scope = scope;
    m_highlighted.reset();
    rebuild();
}

void ModelPickerPopup::rebuildChips() {
    // Chips are of use only with at least two providers to choose from, and they give way to a
    // search.
    const bool showChips = m_groups.size() >= 2 && ModelPickerModel::terms(m_query).isEmpty();
    // The chips change with the scope and with search starting or ending, not with every keystroke.
    const std::optional<QString> scope = showChips ? std::optional<QString>(m_scope) : std::nullopt;
    // An empty scope stands for no chips. While a search goes on, each further keystroke compares
    // empty with empty and stops here.
    if (scope == m_chipsScope) return;
    m_chipsScope = scope;
    // A click on a chip leads here while that chip is still emitting its signal. Deleting it at
    // once would destroy the sender in the middle of the call, so the deletion waits for the event
    // loop.
    for (QAbstractButton* chip : std::as_const(m_chips)) chip->deleteLater();
    // The loop that follows deletes only the layout items, spacer included; a layout item doesn't
    // own its widget.
    m_chips.clear();
    while (QLayoutItem* item = m_chipRow->takeAt(0)) delete item;
    m_chipArea->setVisible(showChips);
    if (!showChips) return;
    for (const ModelGroup& g : m_groups) {
        auto* chip = new ScopeChip(g, g.id == m_scope, m_chipArea->widget());
        connect(chip, &QAbstractButton::clicked, this, [this, id = g.id] { setScope(id); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addStretch(1);
}

void ModelPickerPopup::rebuild() {
    // The rows for the keyboard and the items in the list come from the same sections, so the
    // highlight and Return act on what is shown.
    const auto sections = ModelPickerModel::sections(m_groups, m_selection, m_query, m_scope);
    m_rows = ModelPickerModel::rows(sections);
    m_model->setSections(sections, m_selection, m_highlighted);
    rebuildChips();
    m_list->setVisible(!m_rows.isEmpty());
    m_empty->setVisible(m_rows.isEmpty());
    m_empty->setText(ModelPickerModel::emptyMessage(m_query));
    int height = 0;
    // Stops measuring once 340 is reached, so a long list costs no more than a short one. A header
    // and three single-line rows give 26 + 90 = 116, hence a list of 118; with 1000 such rows the
    // loop ends after a dozen or so and the height is 340.
    for (int i = 0; i < m_model->rowCount() && height < 340; ++i)
        height += m_list->itemDelegate()->sizeHint(QStyleOptionViewItem(), m_model->index(i)).height();
    m_list->setFixedHeight(std::min(height + 2, 340));
    // Fits the popup to the new list height; its width is fixed.
    adjustSize();
}

void ModelPickerPopup::moveHighlight(int step) {
    m_highlighted = ModelPickerModel::moveHighlight(m_highlighted, step, m_rows);
    m_model->setHighlighted(m_highlighted);
    if (m_highlighted) {
        // The highlight is kept as a row id. It has to be looked up because positions in the list
        // count headers, while m_rows holds only models.
        const int at = m_model->indexOf(*m_highlighted);
        if (at >= 0) m_list->scrollTo(m_model->index(at), QAbstractItemView::EnsureVisible);
    }
}

// If there is no row to submit, Return does nothing and the popup stays open.
void ModelPickerPopup::submit() {
    if (const auto row = ModelPickerModel::submitted(m_highlighted, m_rows)) pick(*row);
}

// The callback is copied before close() because the popup is set to delete itself on closing.
// Closing first also means that the callback runs with the popup already dismissed.
void ModelPickerPopup::pick(const ModelPickerModel::Row& row) {
    const OnPick onPick = m_onPick;
    close();
    if (onPick) onPick(row.groupId, row.model);
}

bool ModelPickerPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps these keys from the field. Other keys pass through, so Return still
        // arrives as returnPressed and leads to submit.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (key == Qt::Key_Escape) { // the popover's own dismissal: picks nothing
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- button ----

ModelPicker::ModelPicker(const QString& label, qreal maxWidth, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_maxWidth(maxWidth) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed policy the button has exactly the size from sizeHint, so a new label needs
    // updateGeometry to change its width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ModelPicker::toggleOpen);
}

// An open popup keeps the copies it was given; new groups show at the next opening. No repaint is
// needed, as the button draws only its label.
void ModelPicker::setGroups(const QList<ModelGroup>& groups, const std::optional<ModelSelection>& selection) {
    m_groups = groups;
    m_selection = selection;
}

void ModelPicker::setLabel(const QString& label) {
    m_label = label;
    updateGeometry();
    update();
}

void ModelPicker::toggleOpen() {
    // A click with the popup still present closes it instead of opening a second one.
    if (m_popup) {
        m_popup->close();
        return;
    }
    // The guarded pointer becomes null if the button is destroyed, and the callback then does
    // nothing.
    QPointer<ModelPicker> self(this);
    m_popup = new ModelPickerPopup(m_groups, m_selection, [self](const QString& group, const QString& model) {
        if (self && self->m_onPick) self->m_onPick(group, model);
    }, this);
    // Each opening creates a new popup, so the search text and highlight start empty.
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    // A popup is a window of its own: it takes the appearance the button draws in.
    AppearanceService::forceAppearance(m_popup, AppearanceService::shared().appearanceFor(this));
    QPoint at = mapToGlobal(QPoint(0, height() + 4));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup within the screen from left to right. The inner max covers a popup wider
        // than the screen, where the upper bound would fall below the lower one, which std::clamp
        // doesn't allow.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - ModelPickerPopup::width)));
        // Without room below, the popup goes above the button. With the button's top at 1000, its
        // height 26, a popup 300 high and the screen's bottom at 1079, it would reach 1330, so it
        // moves to 1000 - 300 - 4 = 696. The max keeps it from passing the top edge.
        if (at.y() + m_popup->sizeHint().height() > area.bottom())
            at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - m_popup->sizeHint().height() - 4));
    }
    m_popup->move(at);
    m_popup->show();
}

QSize ModelPicker::sizeHint() const {
    const QFontMetrics fm(QNFonts::system(12));
    // The sum is the text, a gap of 6, the chevron's 9 and 10 of padding on each side. A label 100
    // wide asks for 137, of which paintEvent leaves 102 for the text.
    const int content = fm.horizontalAdvance(m_label) + 6 + 9 + 20 + 2; // 2: rounding room, so a label that fits is never shortened
    return {int(std::min<qreal>(content, m_maxWidth)), 26};
}

void ModelPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::glassChrome(p, QRectF(rect()), 6, 0.5, this);
    p.setFont(QNFonts::system(12));
    p.setPen(QNColors::text(this));
    // When the width is capped the label no longer fits, and it is then shortened in the middle.
    const qreal textWidth = width() - 20 - 6 - 9;
    p.drawText(QRectF(10, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_label, Qt::ElideMiddle, int(textWidth)));
    SymbolIcons::paint(p, QRectF(width() - 10 - 9, height() / 2.0 - 5, 9, 10), QStringLiteral("chevron.up.chevron.down"), 9,
                       QNColors::textMuted(this));
    // The button accepts keyboard focus, so it draws a ring of its own to show it.
    if (hasFocus()) QNPaint::strokeInside(p, QRectF(rect()), 6, QNColors::accent(this), 1.5);
}
