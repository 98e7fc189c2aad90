/*
 * Paints a symbol as a button, resolving its colour against the widget at paint time and dimming
 * it while pressed.
 */
#include "HaldenCore/UI/Settings/QNSymbolButton.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include <QPainter>

QNSymbolButton::QNSymbolButton(const QString& symbol, qreal size, const QNColorToken& color, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_size(size), m_color(color) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QNSymbolButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
}

QSize QNSymbolButton::sizeHint() const {
    // Rounds up so that a fractional size still fits: 12.5 gives 13 + 4 = 17.
    const int side = int(std::ceil(m_size)) + 4;
    return {side, side};
}

void QNSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = m_color(this);
    if (isDown()) c.setAlphaF(c.alphaF() * 0.6f);
    SymbolIcons::paint(p, QRectF(rect()), m_symbol, m_size, c);
}
