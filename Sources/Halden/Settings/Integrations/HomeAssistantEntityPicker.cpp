/*
 * Shows a searchable list of entities in a sheet and edits a private copy of the selection until
 * Save. Clicks and the two bar buttons change the id set in the model, which signals the view to
 * repaint and the sheet to update its count. The search text alters just the list of visible row
 * numbers, so chosen entities stay chosen while they are filtered out. The delegate paints from
 * the model's roles and holds no state of its own about the rows. Saving writes the config first,
 * then runs the callback, then dismisses the sheet.
 */
#include "Halden/Settings/Integrations/HomeAssistantEntityPicker.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace HAM = HomeAssistantPaneModel;

// --- model -------------------------------------------------------------------------------------------------------------

HAEntityListModel::HAEntityListModel(QList<HAEntityInfo> entities, QSet<QString> selection, QObject* parent)
    : QAbstractListModel(parent), m_entities(std::move(entities)), m_selection(std::move(selection)) {
    // m_keys runs parallel to m_entities: key i belongs to entity i. setQuery relies on this, so
    // neither list may be reordered or resized alone.
    m_keys.reserve(m_entities.size());
    for (const HAEntityInfo& e : m_entities) m_keys.append(HAM::searchKey(e));
    // The empty query matches every entity, so this fills m_rows. Without it the list would start
    // with no rows.
    setQuery(QString());
}

// The list is flat, so a valid parent has no children.
int HAEntityListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// The row is checked here because entityAt indexes m_rows and m_entities without a check of its
// own. Rows are positions in the filtered list: with m_rows {2, 5}, row 1 reads m_entities[5].
QVariant HAEntityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const HAEntityInfo& e = entityAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.displayName;
    case selectedRole: return m_selection.contains(e.entityId);
    case availableRole: return e.isAvailable;
    case subtitleRole: return HAM::subtitle(e);
    case iconRole: return e.iconSystemName;
    case recommendedRole: return e.isRecommended;
    case entityIdRole: return e.entityId;
    default: return {};
    }
}

Qt::ItemFlags HAEntityListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !entityAt(index.row()).isAvailable) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

// Filtering rebuilds m_rows in ascending entity order, so the original order is kept. The whole
// change sits between beginResetModel and endResetModel because row numbers held by the view lose
// their meaning. The selection is keyed by entity id and needs no update.
void HAEntityListModel::setQuery(const QString& query) {
    const QString normalized = HAM::normalizedQuery(query);
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < m_entities.size(); ++i)
        if (HAM::matches(m_keys[i], normalized)) m_rows.append(i);
    endResetModel();
}

QStringList HAEntityListModel::shownIds() const {
    QStringList ids;
    for (int i : m_rows) ids << m_entities[i].entityId;
    return ids;
}

void HAEntityListModel::setSelection(QSet<QString> selection) {
    m_selection = std::move(selection);
    // With no rows shown the last index would be row -1, so the repaint signal is skipped. With
    // three rows it spans 0 to 2. selectionChanged still goes out, since the selection can change
    // while the filter hides everything.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {selectedRole});
    Q_EMIT selectionChanged();
}

void HAEntityListModel::toggleRow(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    const HAEntityInfo& e = entityAt(row);
    if (!e.isAvailable) return;
    // QSet::remove returns true when the id was present, so one lookup decides the toggle: a
    // selected id is removed, and an absent one is inserted.
    if (!m_selection.remove(e.entityId)) m_selection.insert(e.entityId);
    Q_EMIT dataChanged(index(row), index(row), {selectedRole});
    Q_EMIT selectionChanged();
}

// Works from the full entity list, not from the filtered rows, and replaces the selection instead
// of adding to it. Ids that were chosen by hand or are no longer listed drop out.
void HAEntityListModel::useRecommended() { setSelection(HAM::recommendedIds(m_entities)); }

// --- row drawing -------------------------------------------------------------------------------------------------------

namespace {

constexpr int rowHeight = 48;
constexpr qreal dividerInset = 48;

// One entity: selection mark, icon, name over subtitle, and the "Recommended" badge; a divider above every row
// but the first.
class EntityRowDelegate : public QStyledItemDelegate {
public:
    // The view is the parent, which owns the delegate, and also the widget for which the theme
    // colours are looked up at each paint.
    explicit EntityRowDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override { return {option.rect.width(), rowHeight}; }

    // Draws the whole row without calling the base class, so no standard item background or text
    // appears. Two running edges lay out the row: x moves right past the mark and icon, and right
    // moves left past the badge. The name and subtitle get what lies between.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // QRectF::right() is left plus width, unlike QRect::right(), which is one less. A row 400
        // wide starting at 0 therefore ends at 400 here.
        const QRectF r = option.rect;
        if (index.row() > 0) {
            p->setPen(QPen(QNColors::glassBorder(m_view), 1));
            // The half-unit offset centres the one-unit line on a pixel row, so antialiasing does
            // not spread it over two.
            p->drawLine(QPointF(r.left() + dividerInset, r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
        }
        const bool available = index.data(HAEntityListModel::availableRole).toBool();
        const bool selected = index.data(HAEntityListModel::selectedRole).toBool();
        qreal x = r.left() + 16;
        const qreal mid = r.center().y();
        // The mark follows the selection alone. An unavailable entity that is already selected
        // keeps its accent checkmark although it cannot be toggled.
        SymbolIcons::paint(*p, QRectF(x, mid - 8, 16, 16), selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 16,
                           selected ? QNColors::accent(m_view) : QNColors::textDim(m_view));
        x += 16 + 10;
        SymbolIcons::paint(*p, QRectF(x, mid - 8, 18, 16), index.data(HAEntityListModel::iconRole).toString(), 15,
                           available ? QNColors::textMuted(m_view) : QNColors::textDim(m_view));
        // x is now 70 from the row's left edge: 16 + 16 + 10 for the mark and 18 + 10 for the
        // icon.
        x += 18 + 10;

        qreal right = r.right() - 16;
        if (index.data(HAEntityListModel::recommendedRole).toBool()) {
            const QFont badge = QNFonts::system(10, QFont::Medium);
            const QString text = QStringLiteral("Recommended");
            const qreal w = QFontMetricsF(badge).horizontalAdvance(text);
            p->setFont(badge);
            p->setPen(QNColors::accent(m_view));
            p->drawText(QRectF(right - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, text);
            // Reserves the badge and a gap of 10, so a long name is elided before it reaches the
            // badge. Rows without a badge use the full width.
            right -= w + 10;
        }
        const QFont nameFont = QNFonts::system(13);
        const QFont captionFont = QNFonts::system(11);
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        const qreal captionHeight = QFontMetricsF(captionFont).height();
        // Centres name, gap of 2 and subtitle as one block. With heights 16 and 14 and mid at 24,
        // the block is 32 high, the name starts at 8 and the subtitle at 26.
        const qreal top = mid - (nameHeight + 2 + captionHeight) / 2;
        // A very narrow row could put right before x; the clamp keeps the text width from going
        // negative.
        const qreal width = std::max<qreal>(0, right - x);
        p->setFont(nameFont);
        p->setPen(available ? QNColors::text(m_view) : QNColors::textDim(m_view));
        p->drawText(QRectF(x, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(width)));
        p->setFont(captionFont);
        p->setPen(QNColors::textMuted(m_view));
        p->drawText(QRectF(x, top + nameHeight + 2, width, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(HAEntityListModel::subtitleRole).toString(), Qt::ElideRight, int(width)));
        p->restore();
    }

private:
    QWidget* m_view;
};

// A caption-sized text button in the accent colour.
class ActionBarButton : public QNButton {
public:
    explicit ActionBarButton(const QString& label) {
        setText(label);
        setFont(QNFonts::system(11));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 2, fm.height() + 2};
    }

protected:
    // Paints the label alone, with no button background. Pressing shows as 60 percent opacity.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = QNColors::accent(this);
        if (isDown()) c.setAlphaF(0.6f);
        p.setFont(font());
        p.setPen(c);
        p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

// --- page --------------------------------------------------------------------------------------------------------------

HomeAssistantEntityPickerSheet::HomeAssistantEntityPickerSheet(ConfigManager& configManager, const QList<HAEntityInfo>& entities,
                                                               std::function<void()> onSaved, QWidget* parent)
    : QNSheetView(QStringLiteral("Choose Home Assistant Entities"), QStringLiteral("Cancel"), QStringLiteral("Save"), false, false,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_configManager(configManager), m_onSaved(std::move(onSaved)),
      m_model(new HAEntityListModel(entities, HAM::initialSelection(configManager.config().homeAssistant.enabledEntityIds, entities), this)) {
    // The model made in the initializer list copied the entities and starting selection, so edits
    // here do not touch the config before save().
    auto* searchCard = new QNSettingsCard;
    m_search = new QNLineEdit;
    m_search->setPlaceholder(QStringLiteral("Search entities or categories"));
    searchCard->addWidget(new QNSheetField(QStringLiteral("Search"), std::nullopt, m_search));
    auto* bar = new QWidget;
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(16, 8, 16, 8);
    barLine->setSpacing(14);
    m_recommended = new ActionBarButton(QStringLiteral("Use Recommended"));
    m_selectNone = new ActionBarButton(QStringLiteral("Select None"));
    m_count = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    barLine->addWidget(m_recommended);
    barLine->addWidget(m_selectNone);
    barLine->addStretch(1);
    barLine->addWidget(m_count);
    searchCard->addWidget(bar);
    addContent(searchCard);

    auto* listCard = new QNSettingsCard;
    m_list = new QListView;
    m_list->setModel(m_model);
    // QListView takes ownership of neither its model nor its delegate. The sheet is the model's
    // parent, and the list is the delegate's.
    m_list->setItemDelegate(new EntityRowDelegate(m_list));
    // Valid because sizeHint gives the same height for every row; a row of varying height would
    // need this removed.
    m_list->setUniformItemSizes(true);
    // The view's own selection is off because the chosen ids live in the model. A click is turned
    // into toggleRow instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMinimumHeight(360);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    listCard->addWidget(m_list);
    addContent(listCard);

    connect(m_search, &QLineEdit::textChanged, m_model, &HAEntityListModel::setQuery);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { m_model->toggleRow(index.row()); });
    connect(m_recommended, &QAbstractButton::clicked, m_model, &HAEntityListModel::useRecommended);
    // Clears the full selection, including ids hidden by the current query.
    connect(m_selectNone, &QAbstractButton::clicked, this, [this] { m_model->setSelection({}); });
    connect(m_model, &HAEntityListModel::selectionChanged, this, &HomeAssistantEntityPickerSheet::showCount);
    // The starting selection was set before the signal was connected, so the first count has to be
    // shown by hand.
    showCount();
}

// Counts the whole selection, not the visible rows: with 5 chosen and a query showing 2, the label
// still says 5.
void HomeAssistantEntityPickerSheet::showCount() { m_count->setText(QStringLiteral("%1 selected").arg(m_model->selection().size())); }

// An empty selection is stored as an empty list, which differs from having no list: later it reads
// as nothing chosen and does not fall back to the recommendations.
void HomeAssistantEntityPickerSheet::save() {
    // Always a list: a recommended selection is stored as it stands and no longer follows the recommendations.
    const QStringList stored = HAM::storedList(m_model->selection());
    m_configManager.updateConfig([&stored](HaldenConfig& c) { c.homeAssistant.enabledEntityIds = stored; });
    // Must follow the config update, because the pane's callback hands the stored config to the
    // module. The check is needed because calling an empty std::function throws.
    if (m_onSaved) m_onSaved();
    qnSheetDismiss(this)();
}
