/*
 * Paints three small widgets by hand: a text-only button, a colour swatch and a rounded
 * background. Theme colours are asked for in each paint, not stored.
 */
#include "Halden/Settings/Mouse/MousePaneParts.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>
#include <QPainterPath>

MousePlainButton::MousePlainButton(const QString& text, QWidget* parent) : QNButton(parent) {
    setText(text);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

// Adds 8 on the left and right and 4 above and below: text 40 wide in a font 16 high gives 56 by
// 24.
QSize MousePlainButton::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 16, fontMetrics().height() + 8}; }

void MousePlainButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = QNColors::textMuted(this);
    // Disabled takes precedence over pressed. Pressing scales the alpha the colour already has, so
    // 0.5 becomes 0.3.
    if (!isEnabled()) c = QNColors::textDim(this);
    else if (isDown()) c.setAlphaF(c.alphaF() * 0.6f);
    p.setPen(c);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

MouseColorWell::MouseColorWell(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Color"));
}

void MouseColorWell::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void MouseColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel border on pixel centres and inside the widget; on the
    // bare rectangle half of the line would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    p.fillPath(shape, m_color);
    p.setPen(QPen(QNColors::glassBorder(this), 1));
    p.drawPath(shape);
}

void MouseApplyBarGround::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), QNLayout::cornerRadius, QNLayout::cornerRadius);
    p.fillPath(shape, QNColors::bg(this));
}
