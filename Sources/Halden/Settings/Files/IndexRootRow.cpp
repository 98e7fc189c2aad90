/*
 * Builds the row of one indexed root folder and, while it is open, the list of its subfolders. The
 * root row doesn't fetch anything: its owner passes counts and items in, and a click on the
 * chevron merely emits a signal that the owner answers through setExpanded. Subfolders go from
 * there through the list view into its model, and a delegate paints them from the model's items
 * directly. The depth stepper stands apart, as it reads and writes the configuration itself and
 * follows its change signal.
 */
#include "Halden/Settings/Files/IndexRootRow.h"

#include "Halden/Settings/Files/FinderPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QString homeFolder() { return QDir::homePath(); }

// The glyph is 11 in size, but the button takes 28 x 28, which gives a larger area to click.
QNSymbolButton* squareButton(const QString& symbol, const QNColorToken& color) {
    auto* button = new QNSymbolButton(symbol, 11, color);
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

void SubdirListModel::setItems(const QList<FileIndexSubdirectory>& items) {
    // A reset makes the view drop its state and lay out again, so a refresh that brings equal
    // items must stop here.
    if (items == m_items) return;
    beginResetModel();
    m_items = items;
    endResetModel();
}

// The delegate draws from items(), not from this text; the roles here give the row a readable form
// for accessibility, such as "build (excluded)" or plain "src".
QVariant SubdirListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const FileIndexSubdirectory& item = m_items[index.row()];
        const SubdirStyle style = SubdirStyle::of(item);
        return IndexStatusText::folderName(item.url) + (style.badge ? QStringLiteral(" (") + *style.badge + u')' : QString());
    }
    return {};
}

void SubdirDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the delegate works only on a view whose model is a SubdirListModel
    // itself, with no proxy in between.
    const auto* model = static_cast<const SubdirListModel*>(index.model());
    const FileIndexSubdirectory& item = model->items()[index.row()];
    const SubdirStyle style = SubdirStyle::of(item);
    const QWidget* view = option.widget;
    const QColor color = style.color.resolve(view);
    QColor iconColor = color;
    // The style's opacity multiplies the colour's own alpha and applies to the icon alone: a plain
    // folder in an opaque colour gets an icon at 0.5 and a name at 1.
    iconColor.setAlphaF(iconColor.alphaF() * style.iconOpacity);

    // The view shares one painter between rows, so font, pen and brush have to be restored at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // `x` moves along the row as parts are drawn. With left edge 0 and an indent of 20, the icon
    // starts at 26, the name at 46, and the badge 6 after the name's end.
    qreal x = r.left() + SubdirStyle::indent(item.depth) + 6;
    SymbolIcons::paint(*painter, QRectF(x, r.top(), 14, r.height()), style.icon, 11, iconColor);
    x += 14 + 6;

    const QFont font = QNFonts::system(11);
    painter->setFont(font);
    painter->setPen(color);
    const QString name = IndexStatusText::folderName(item.url);
    // The measured advance is a whole number, so the drawing rectangle gets one pixel more to keep
    // the last letter from being cut.
    const int nameWidth = QFontMetrics(font).horizontalAdvance(name);
    painter->drawText(QRectF(x, r.top(), nameWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += nameWidth + 6;

    if (style.badge) {
        const QFont badgeFont = QNFonts::system(10);
        // Four pixels of padding on either side: a text 50 wide gives a pill of 58. Its height of
        // 14 fits in the 18 of the row.
        const int w = QFontMetrics(badgeFont).horizontalAdvance(*style.badge) + 8;
        const QRectF pill(x, r.center().y() - 7, w, 14);
        QColor fill = color;
        fill.setAlphaF(0.12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(pill, 3, 3);
        painter->setFont(badgeFont);
        painter->setPen(color);
        painter->drawText(pill, Qt::AlignCenter, *style.badge);
    }
    painter->restore();
}

// The height is the part that counts, as setItems computes the view's height from the same
// constant.
QSize SubdirDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {200, rowHeight}; }

SubdirListView::SubdirListView(QWidget* parent) : QListView(parent), m_model(new SubdirListModel(this)) {
    setModel(m_model);
    setItemDelegate(new SubdirDelegate(this));
    // Every row has the same size hint, so the view can measure one row instead of all of them.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void SubdirListView::setItems(const QList<FileIndexSubdirectory>& items) {
    m_model->setItems(items);
    // Rows are padded 1 above and below inside their height.
    setFixedHeight(int(items.size()) * SubdirDelegate::rowHeight + 2);
}

DepthStepper::DepthStepper(ConfigManager& configManager, const QString& folderPath, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_folderPath(folderPath) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_minus = squareButton(QStringLiteral("minus"), QNColors::text);
    m_plus = squareButton(QStringLiteral("plus"), QNColors::text);
    const QString name = IndexStatusText::folderName(folderPath);
    m_minus->setAccessibleName(QStringLiteral("Index fewer levels of %1").arg(name));
    m_plus->setAccessibleName(QStringLiteral("Index more levels of %1").arg(name));
    m_value = new QNLabel(QString(), QNFonts::monospaced(11), QNColors::textMuted);
    // A fixed width keeps the buttons in place when the number goes from 9 to 10.
    m_value->setFixedWidth(20);
    m_value->setAlignment(Qt::AlignCenter);
    row->addWidget(m_minus);
    row->addWidget(m_value);
    row->addWidget(m_plus);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { step(+1); });
    // Picks up depths changed elsewhere, since the label is only a copy of the stored value.
    connect(&m_configManager, &ConfigManager::configChanged, this, [this] { refresh(); });
    refresh();
}

qint64 DepthStepper::depth() const { return FolderDepths::current(m_configManager.config().finder, m_folderPath, homeFolder()); }

void DepthStepper::refresh() {
    const qint64 d = depth();
    m_value->setText(QString::number(d));
    setToolTip(IndexStatusText::depthTooltip(d));
}

// Works on a copy of the configuration and stores it only when the step was accepted; for a root
// that no folder shortcut names, nothing is written. The step keeps within 1 to 20, so plus at 20
// leaves 20.
void DepthStepper::step(int direction) {
    HaldenConfig config = m_configManager.config();
    if (!FolderDepths::step(config.finder, m_folderPath, homeFolder(), direction)) return;
    m_configManager.setConfig(config);
    refresh();
}

IndexRootRow::IndexRootRow(ConfigManager& configManager, const FileIndexDirectoryStat& stat, QWidget* parent)
    : QWidget(parent), m_path(stat.url) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(6);
    m_chevron = squareButton(QStringLiteral("chevron.right"), QNColors::textMuted);
    auto* folder = new QNSymbolButton(QStringLiteral("folder.fill"), 13, QNColors::textMuted);
    // Clicks pass through the icon to the header behind it.
    folder->setAttribute(Qt::WA_TransparentForMouseEvents);
    folder->setFocusPolicy(Qt::NoFocus); // a picture, not a control
    m_name = new QNLabel(IndexStatusText::folderName(stat.url), QNFonts::system(13), QNColors::text);
    m_name->setToolTip(stat.url);
    m_count = new QNLabel(QString(), QNFonts::system(13), QNColors::textMuted);
    m_stepper = new DepthStepper(configManager, stat.url);
    row->addWidget(m_chevron);
    row->addWidget(folder);
    row->addWidget(m_name);
    row->addStretch(1);
    row->addWidget(m_count);
    row->addWidget(m_stepper);
    column->addWidget(header);
    // The row doesn't open itself, because it has no items; the owner reacts to the signal and
    // calls setExpanded with them.
    connect(m_chevron, &QAbstractButton::clicked, this, &IndexRootRow::toggled);
    // Starts as not scanning, so an empty root reads "0 files" until setCount is called with the
    // scanning flag.
    setCount(stat.fileCount, false);
    nameChevron();
}

void IndexRootRow::nameChevron() {
    const QString name = IndexStatusText::folderName(m_path);
    m_chevron->setAccessibleName(m_expanded ? QStringLiteral("Hide subfolders of %1").arg(name)
                                            : QStringLiteral("Show subfolders of %1").arg(name));
}

void IndexRootRow::setCount(qint64 fileCount, bool scanning) { m_count->setText(IndexStatusText::count(fileCount, scanning)); }

// May be called again while open to bring in new items. At most one of list and empty line exists:
// closed has neither, open with items has the list, open without items has the line. A list that
// is still wanted is kept and only gets the new items.
void IndexRootRow::setExpanded(bool expanded, const QList<FileIndexSubdirectory>& items) {
    m_expanded = expanded;
    m_chevron->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    nameChevron();
    // Relies on the constructor having installed a QVBoxLayout on this widget.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const bool wantsList = expanded && !items.isEmpty();
    const bool wantsEmpty = expanded && items.isEmpty();
    if (wantsList && !m_list) {
        m_list = new SubdirListView;
        column->addWidget(m_list);
    } else if (!wantsList && m_list) {
        // Deleting the widget also takes it out of the layout; the pointer is cleared because
        // subdirList() promises null here.
        delete m_list;
        m_list = nullptr;
    }
    if (m_list) m_list->setItems(items);
    if (wantsEmpty && !m_emptyRow) {
        m_emptyRow = new QWidget;
        auto* line = new QHBoxLayout(m_emptyRow);
        line->setContentsMargins(34, 3, 0, 3);
        m_empty = new QNLabel(QStringLiteral("No subdirectories indexed"), QNFonts::system(11), QNColors::textDim);
        line->addWidget(m_empty);
        line->addStretch(1);
        column->addWidget(m_emptyRow);
    } else if (!wantsEmpty && m_emptyRow) {
        delete m_emptyRow;
        m_emptyRow = nullptr;
        // The label is a child of the deleted row and went with it, so both pointers have to be
        // cleared together.
        m_empty = nullptr;
    }
}
