/*
 * Paints the vocabulary rows and turns mouse positions back into rows and buttons. Painting, hit
 * testing, hover repaints and tooltips share the geometry of rowRect() and buttonRect(), so a
 * change there reaches them together. setTerms() replaces the data; a left press and release on
 * the same button ends in click(), which emits the row's index and leaves the change itself to the
 * receiver.
 */
#include "Halden/Settings/Voice/VocabularyListView.h"

#include "Halden/Settings/Voice/OndelVocabularyTab.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

namespace {

// The kit's list item: padding 16 x 8, 12 between the parts, 28-point buttons; the divider inset 48.
constexpr int padH = int(QNLayout::rowH);
constexpr int padV = int(QNLayout::rowVCompact);
constexpr int gap = 12;
constexpr int button = int(QNLayout::iconSize);
constexpr int divider = 1;

QFont termFont() { return QNFonts::system(13); }
QFont detailFont() { return QNFonts::system(11); }

} // namespace

VocabularyListView::VocabularyListView(QWidget* parent) : QWidget(parent) {
    // The 2 is the space between the two text lines and appears again in paintEvent(), so both
    // must change together. With line heights of 16 and 13 the text needs 31, more than a 28-point
    // button, and the row becomes 16 + 31 = 47 high.
    const int text = QFontMetrics(termFont()).height() + 2 + QFontMetrics(detailFont()).height();
    m_rowHeight = 2 * padV + std::max(button, text);
    // Without tracking, move events arrive only while a mouse button is held, and the hover fill
    // would not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VocabularyListView::setTerms(const QList<OndelVocabularyTerm>& terms) {
    const bool resized = terms.size() != m_terms.size();
    m_terms = terms;
    m_details.clear();
    // Runs parallel to m_terms: paintEvent() reads both lists by the same index. Building the
    // texts here spares each repaint the work.
    for (const OndelVocabularyTerm& t : terms) m_details << OndelVocabularyModel::detail(t);
    // The hover is kept by index, not by term, so it is dropped once the list is too short for it:
    // with row 4 hovered and 3 terms left, nothing is hovered.
    if (m_hovered.first >= m_terms.size()) m_hovered = {-1, Button::none};
    // The height hint depends on the number of terms alone, so an edit that keeps the count needs
    // a repaint but no new layout.
    if (resized) updateGeometry();
    update();
}

QSize VocabularyListView::sizeHint() const { return {320, int(m_terms.size()) * (m_rowHeight + divider)}; }

QSize VocabularyListView::minimumSizeHint() const { return {160, sizeHint().height()}; }

QRect VocabularyListView::rowRect(int index) const { return {0, index * (m_rowHeight + divider), width(), m_rowHeight}; }

QRect VocabularyListView::buttonRect(int index, Button which) const {
    const QRect row = rowRect(index);
    const int top = row.top() + (m_rowHeight - button) / 2;
    // QRect::right() is left + width - 1, hence the + 1. At width 320, with padding 16 and
    // 28-point buttons, delete starts at 276 and edit at 276 - 12 - 28 = 236.
    const int removeLeft = row.right() + 1 - padH - button;
    if (which == Button::remove) return {removeLeft, top, button, button};
    if (which == Button::edit) return {removeLeft - gap - button, top, button, button};
    return {};
}

std::pair<int, VocabularyListView::Button> VocabularyListView::hit(const QPoint& point) const {
    if (point.y() < 0) return {-1, Button::none};
    const int index = point.y() / (m_rowHeight + divider);
    // The division counts the divider as part of the row above it, while rowRect() leaves it out,
    // so a point on a divider belongs to no row.
    if (index >= m_terms.size() || !rowRect(index).contains(point)) return {-1, Button::none};
    for (Button b : {Button::edit, Button::remove})
        if (buttonRect(index, b).contains(point)) return {index, b};
    return {index, Button::none};
}

void VocabularyListView::click(int index, Button which) {
    if (index < 0 || index >= m_terms.size()) return;
    if (which == Button::edit) Q_EMIT editRequested(index);
    if (which == Button::remove) Q_EMIT deleteRequested(index);
}

void VocabularyListView::paintButton(QPainter& painter, const QRect& area, Button which, bool hovering) const {
    const QRectF r(area);
    const bool edit = which == Button::edit;
    QColor fill = QNColors::glass(this);
    if (hovering) {
        fill = edit ? QNColors::surfaceHover(this) : QNSystemColors::red(this);
        if (!edit) fill.setAlphaF(0.15f);
    }
    QColor symbol = edit ? QNColors::textMuted(this) : QNSystemColors::red(this);
    if (!edit) symbol.setAlphaF(0.85f);
    QNPaint::fill(painter, QNPaint::roundedRect(r, QNLayout::iconCorner), fill);
    QNPaint::strokeInside(painter, r, QNLayout::iconCorner, QNColors::glassBorder(this), 0.5);
    SymbolIcons::paint(painter, r, edit ? QStringLiteral("pencil") : QStringLiteral("trash"), 13, symbol);
}

void VocabularyListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics termMetrics(termFont());
    const QFontMetrics detailMetrics(detailFont());
    // Draws just the rows that touch the exposed area. With 47-high rows and the divider the step
    // is 48, so an area from y 100 to 199 gives rows 2 to 4.
    const int first = std::max(0, event->rect().top() / (m_rowHeight + divider));
    const int last = std::min(int(m_terms.size()) - 1, event->rect().bottom() / (m_rowHeight + divider));
    for (int i = first; i <= last; ++i) {
        const QRect row = rowRect(i);
        const int textRight = buttonRect(i, Button::edit).left() - gap - 4;
        const int textWidth = std::max(0, textRight - padH);
        const int textHeight = termMetrics.height() + 2 + detailMetrics.height();
        const int top = row.top() + (m_rowHeight - textHeight) / 2;
        painter.setFont(termFont());
        painter.setPen(QNColors::text(this));
        painter.drawText(QRect(padH, top, textWidth, termMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         termMetrics.elidedText(m_terms[i].term, Qt::ElideRight, textWidth));
        painter.setFont(detailFont());
        painter.setPen(QNColors::textMuted(this));
        painter.drawText(QRect(padH, top + termMetrics.height() + 2, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(m_details[i], Qt::ElideRight, textWidth));
        for (Button b : {Button::edit, Button::remove}) paintButton(painter, buttonRect(i, b), b, m_hovered == std::pair(i, b));
        painter.fillRect(QRect(int(QNLayout::dividerInset), row.bottom() + 1, width() - int(QNLayout::dividerInset), divider),
                         QNColors::glassBorder(this));
    }
}

void VocabularyListView::setHovered(std::pair<int, Button> hovered) {
    if (hovered == m_hovered) return;
    // Repaints the button being left and the one being entered. Moving over a row's text changes
    // the pair but no button's look, so it costs no repaint.
    for (const auto& [index, which] : {m_hovered, hovered})
        if (index >= 0 && which != Button::none) update(buttonRect(index, which));
    m_hovered = hovered;
}

void VocabularyListView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(hit(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void VocabularyListView::leaveEvent(QEvent* event) {
    setHovered({-1, Button::none});
    QWidget::leaveEvent(event);
}

void VocabularyListView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton ? hit(event->position().toPoint()) : std::pair(-1, Button::none);
    QWidget::mousePressEvent(event);
}

void VocabularyListView::mouseReleaseEvent(QMouseEvent* event) {
    const auto released = hit(event->position().toPoint());
    const auto pressed = m_pressed;
    m_pressed = {-1, Button::none};
    // Dragging off the button before letting go cancels the click. A press and release beside the
    // buttons also match, but click() emits nothing for such a pair.
    if (event->button() == Qt::LeftButton && released == pressed) click(released.first, released.second);
    QWidget::mouseReleaseEvent(event);
}

bool VocabularyListView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [index, which] = hit(help->pos());
        if (which == Button::edit) QToolTip::showText(help->globalPos(), QStringLiteral("Edit"), this, buttonRect(index, which));
        else if (which == Button::remove) QToolTip::showText(help->globalPos(), QStringLiteral("Delete"), this, buttonRect(index, which));
        else QToolTip::hideText();
        // Tooltip events end here, as the tips depend on the painted buttons. Other events must go
        // on to QWidget::event(), which calls the mouse and paint handlers above.
        return true;
    }
    return QWidget::event(event);
}
