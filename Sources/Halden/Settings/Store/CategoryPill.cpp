/*
 * Draws a capsule-shaped filter button whose fill, text colour and font weight are derived from
 * two flags, selected and hovering. The flags change in setSelected and the enter and leave
 * handlers, which ask for a repaint; paintEvent then reads the colours through fillColor and
 * titleColor. Selection wins over hover, so a selected pill looks the same under the pointer.
 */
#include "Halden/Settings/Store/CategoryPill.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QPainter>

CategoryPill::CategoryPill(const QString& title, bool isSelected, QWidget* parent)
    : QNButton(parent), m_isSelected(isSelected) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CategoryPill::setSelected(bool selected) {
    if (selected == m_isSelected) return;
    m_isSelected = selected;
    updateGeometry();
    update();
}

QFont CategoryPill::titleFont() const { return QNFonts::system(12, m_isSelected ? QFont::DemiBold : QFont::Normal); }

QColor CategoryPill::fillColor() const {
    if (m_isSelected) return QNColors::accent(this);
    if (m_isHovering) return QNColors::surfaceHover(this);
    QColor c = QNColors::surface(this);
    // Scales the alpha the surface colour already has instead of replacing it: 0.5 becomes 0.3.
    c.setAlphaF(c.alphaF() * 0.6);
    return c;
}

QColor CategoryPill::titleColor() const { return m_isSelected ? QNColors::textSelected(this) : QNColors::textMuted(this); }

QSize CategoryPill::sizeHint() const {
    // Measured in the semibold face so the pill keeps its width when selected.
    const int title = QFontMetrics(QNFonts::system(12, QFont::DemiBold)).horizontalAdvance(text());
    // 12 px of padding on each side of the title, 26 px high.
    return {title + 2 * 12, 26};
}

void CategoryPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QNPaint::fill(p, QNPaint::capsule(r), fillColor());
    p.setFont(titleFont());
    p.setPen(titleColor());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        p.setPen(QPen(QNColors::accent(this), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half of the 2 px pen, so the focus ring is not cut off at the widget's edge.
        p.drawPath(QNPaint::capsule(r.adjusted(1, 1, -1, -1)));
    }
}

void CategoryPill::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_isHovering = true;
    update();
}

void CategoryPill::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_isHovering = false;
    update();
}
