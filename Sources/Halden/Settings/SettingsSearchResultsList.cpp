/*
 * Paints search results as cards and turns hover, clicks and keys into calls of one activation
 * callback. New groups are flattened by relayout() into rows and cards with absolute y positions,
 * and painting, hit testing and keyboard movement all read that geometry. A row number counts
 * across all cards; result() leads from it back into m_groups, so groups and rows must change
 * together.
 */
#include "Halden/Settings/SettingsSearchResultsList.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontMetrics>

#include <algorithm>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

constexpr int captionGap = 8; // between a card's caption and its body
constexpr int chevronColumn = 12;
constexpr int dividerInset = 48;

QFont titleFont() { return QNFonts::system(13); }
QFont subtitleFont() { return QNFonts::system(11); }
QFont captionFont() { return QNFonts::system(13, QFont::Medium); }

} // namespace

SettingsSearchResultsList::SettingsSearchResultsList(std::function<void(const SettingsSearchResult&)> onActivate,
                                                     QWidget* parent)
    : QWidget(parent), m_onActivate(std::move(onActivate)) {
    // Without tracking, move events arrive only while a button is held, so plain hovering would go
    // unnoticed.
    setMouseTracking(true);
    // Tab reaches the list but a click does not focus it, so the keyboard focus stays where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Old row numbers mean nothing in the new list, so the hover is dropped and the current row is
// clamped once relayout() has refilled m_rows. With m_current 7 and three new rows it becomes 2.
// While focused the lower bound is 0, so a current row exists; an empty list is handled apart
// because the upper bound would then be -1, below that 0.
void SettingsSearchResultsList::setGroups(const Groups& groups) {
    m_groups = groups;
    m_hovered = -1;
    relayout();
    m_current = m_rows.isEmpty() ? -1 : std::clamp(m_current, hasFocus() ? 0 : -1, int(m_rows.size()) - 1);
    updateGeometry();
    update();
}

// Stacks the groups from top to bottom, with y as the running bottom edge. It must run after each
// change of m_groups or of the font metrics. The final y is the bottom of the last card, or 0
// without groups, and becomes the height in both size hints.
void SettingsSearchResultsList::relayout() {
    const int titleH = QFontMetrics(titleFont()).height();
    const int subtitleH = QFontMetrics(subtitleFont()).height();
    const int captionH = QFontMetrics(captionFont()).height();
    m_rows.clear();
    m_cards.clear();
    int y = 0;
    for (int g = 0; g < m_groups.size(); ++g) {
        if (g > 0) y += int(QNLayout::cardSpacing);
        Card card{y, y + captionH + captionGap, 0};
        y = card.bodyTop;
        const QList<SettingsSearchResult>& rows = m_groups[g].second;
        for (int i = 0; i < rows.size(); ++i) {
            // This pixel belongs to no row: rowAt() gives -1 on it, and paintEvent() draws the
            // divider there, at the lower row's top - 1.
            if (i > 0) y += 1; // divider
            // A 16 px title with a 13 px subtitle makes 16 + 2 + 13 = 31. paintEvent() repeats
            // this sum to centre the text, so change both together.
            const int content = titleH + (rows[i].subtitle ? 2 + subtitleH : 0);
            const int h = std::max(int(QNLayout::rowMinHeight), content + 2 * int(QNLayout::rowV));
            m_rows.append({g, i, y, h});
            y += h;
        }
        card.bodyHeight = y - card.bodyTop;
        m_cards.append(card);
    }
    m_height = y;
}

QSize SettingsSearchResultsList::sizeHint() const { return {400, m_height}; }
QSize SettingsSearchResultsList::minimumSizeHint() const { return {200, m_height}; }

// An index out of range, such as the -1 of no hover, gives an empty rectangle; update() ignores
// that, so callers need no check.
QRect SettingsSearchResultsList::rowRect(int row) const {
    if (row < 0 || row >= m_rows.size()) return {};
    return {0, m_rows[row].top, width(), m_rows[row].height};
}

// The row found may still end above the point, hence the last test. With rows 40 high at tops 30
// and 71, y = 69 is row 0, y = 70 is the divider and gives -1, and y = 71 is row 1.
int SettingsSearchResultsList::rowAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= width()) return -1;
    // Rows are sorted by top: find the last row starting at or above the point.
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), point.y(), [](int y, const Row& r) { return y < r.top; });
    if (it == m_rows.begin()) return -1;
    --it;
    return point.y() < it->top + it->height ? int(it - m_rows.begin()) : -1;
}

// Unchecked: the row must be within 0 and rowCount() - 1. The reference points into m_groups and
// lasts until the next setGroups().
const SettingsSearchResult& SettingsSearchResultsList::result(int row) const {
    return m_groups[m_rows[row].group].second[m_rows[row].index];
}

void SettingsSearchResultsList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const QColor text = QNColors::text(this), muted = QNColors::textMuted(this), dim = QNColors::textDim(this);
    const QColor border = QNColors::glassBorder(this);
    const QFont tf = titleFont(), sf = subtitleFont(), cf = captionFont();
    const QFontMetrics tm(tf), sm(sf);
    const int rowH = int(QNLayout::rowH), icon = int(QNLayout::rowIconColumn);

    for (int g = 0; g < m_cards.size(); ++g) {
        const Card& card = m_cards[g];
        if (card.captionTop > exposed.bottom() || card.bodyTop + card.bodyHeight < exposed.top()) continue;
        p.setFont(cf);
        p.setPen(muted);
        p.drawText(QRect(rowH, card.captionTop, width() - 2 * rowH, card.bodyTop - card.captionTop - captionGap),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, SettingsSections::title(m_groups[g].first));
        const QRectF body(0, card.bodyTop, width(), card.bodyHeight);
        QNPaint::fill(p, QNPaint::roundedRect(body, QNLayout::cornerRadius), QNColors::surface(this));
        QNPaint::strokeInside(p, body, QNLayout::cornerRadius, border, QNLayout::borderWidth);
    }

    // Only the rows that meet the exposed area are drawn.
    const int first = std::max(0, rowAt(QPoint(0, exposed.top())));
    // When the exposed area starts on a caption, gap or divider, rowAt() gave -1 and the loop
    // starts at row 0; the test below then skips the rows above the area.
    for (int r = first; r < m_rows.size() && m_rows[r].top <= exposed.bottom(); ++r) {
        const Row& row = m_rows[r];
        if (row.top + row.height < exposed.top()) continue;
        const SettingsSearchResult& res = result(r);
        const QRect rr = rowRect(r);
        if (row.index > 0) p.fillRect(QRectF(dividerInset, row.top - 1, width() - dividerInset, 1), border);
        const bool isFirst = row.index == 0, isLast = row.index == m_groups[row.group].second.size() - 1;
        // The current row is marked only while the list has focus, so both focus handlers repaint
        // it.
        if (r == m_hovered || (r == m_current && hasFocus())) {
            // Clip the tint to the card's rounded corners at its first and last row.
            QPainterPath shape;
            shape.addRect(QRectF(rr));
            if (isFirst || isLast) {
                const Card& card = m_cards[row.group];
                shape = shape.intersected(
                    QNPaint::roundedRect(QRectF(0, card.bodyTop, width(), card.bodyHeight), QNLayout::cornerRadius));
            }
            p.fillPath(shape, QNColors::surfaceHover(this));
            if (r == m_current && hasFocus()) {
                p.setPen(QPen(QNColors::accent(this), 2));
                p.setBrush(Qt::NoBrush);
                p.drawPath(shape);
            }
        }
        int x = rowH;
        if (!res.iconSystemName.isEmpty()) {
            SymbolIcons::paint(p, QRectF(x, row.top, icon, row.height), res.iconSystemName, 15, muted);
            x += icon + 12;
        }
        // What remains after the gaps, the chevron column and the right padding. With width 400, x
        // 50 and rowH 12 that is 400 - 50 - 12 - 4 - 12 - 12 - 12 = 298; a very narrow widget gets
        // 0, not a negative width.
        const int textWidth = std::max(0, width() - x - 12 - 4 - 12 - chevronColumn - rowH);
        const int contentH = tm.height() + (res.subtitle ? 2 + sm.height() : 0);
        int y = row.top + (row.height - contentH) / 2;
        p.setFont(tf);
        p.setPen(text);
        p.drawText(QRect(x, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   tm.elidedText(res.title, Qt::ElideRight, textWidth));
        if (res.subtitle) {
            y += tm.height() + 2;
            p.setFont(sf);
            p.setPen(muted);
            p.drawText(QRect(x, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       sm.elidedText(*res.subtitle, Qt::ElideRight, textWidth));
        }
        SymbolIcons::paint(p, QRectF(width() - rowH - chevronColumn, row.top, chevronColumn, row.height),
                           QStringLiteral("chevron.right"), 11, dim);
    }
}

void SettingsSearchResultsList::setHovered(int row) {
    // Mouse moves within one row end here, without a repaint.
    if (row == m_hovered) return;
    const QRect old = rowRect(m_hovered);
    m_hovered = row;
    update(old);
    update(rowRect(row));
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsSearchResultsList::mouseMoveEvent(QMouseEvent* event) { setHovered(rowAt(event->position().toPoint())); }

void SettingsSearchResultsList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A release outside the widget, after a drag, or on a caption or divider gives -1 and
    // activates nothing.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && m_onActivate) m_onActivate(result(row));
}

void SettingsSearchResultsList::leaveEvent(QEvent*) { setHovered(-1); }

void SettingsSearchResultsList::keyPressEvent(QKeyEvent* event) {
    const int count = int(m_rows.size());
    auto moveTo = [this](int row) {
        const QRect old = rowRect(m_current);
        m_current = row;
        update(old);
        update(rowRect(row));
        // Keep the focused row in view inside the enclosing scroll area.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                // The vertical margin is measured from the row's centre: for a 40 px row it is 28,
                // which shows the whole row plus 8 px beyond it.
                const QPoint centre = mapTo(area->widget(), rowRect(row).center());
                area->ensureVisible(centre.x(), centre.y(), 0, rowRect(row).height() / 2 + 8);
                break;
            }
    };
    switch (event->key()) {
    case Qt::Key_Down:
        // From -1, Down and Up both land on row 0; at either end the selection stays put, without
        // wrapping.
        if (count) moveTo(std::min(count - 1, m_current + 1));
        return;
    case Qt::Key_Up:
        if (count) moveTo(std::max(0, m_current - 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0 && m_current < count && m_onActivate) m_onActivate(result(m_current));
        return;
    default:
        // Other keys go to the base class, which leaves them for the parent widgets.
        QWidget::keyPressEvent(event);
    }
}

void SettingsSearchResultsList::focusInEvent(QFocusEvent* event) {
    // The first focus picks row 0. Later ones return to the earlier row, since losing focus keeps
    // m_current.
    if (m_current < 0 && !m_rows.isEmpty()) m_current = 0;
    update(rowRect(m_current));
    QWidget::focusInEvent(event);
}

void SettingsSearchResultsList::focusOutEvent(QFocusEvent* event) {
    update(rowRect(m_current));
    QWidget::focusOutEvent(event);
}

void SettingsSearchResultsList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        // Row heights depend on font metrics. The groups are unchanged, so the row count is too,
        // and m_hovered and m_current stay valid.
        relayout();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
