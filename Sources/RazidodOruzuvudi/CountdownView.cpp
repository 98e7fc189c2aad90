#include "RazidodOruzuvudi/CountdownView.h"

#include <QFontMetrics>
#include <QPainter>

CountdownView::CountdownView(const QFont& font, QWidget* parent) : QWidget(parent), m_font(font) {
    const QFontMetrics fm(m_font);
    for (char d = '0'; d <= '9'; ++d) m_digitWidth = std::max(m_digitWidth, fm.horizontalAdvance(QChar(d)));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CountdownView::setText(const QString& text) {
    if (text == m_text) return;
    const bool wider = text.size() != m_text.size();
    m_text = text;
    if (wider) updateGeometry();
    update();
}

void CountdownView::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

int CountdownView::advance(QChar c) const { return c.isDigit() ? m_digitWidth : QFontMetrics(m_font).horizontalAdvance(c); }

QSize CountdownView::sizeHint() const {
    int width = 0;
    // Never narrower than "00:00", so the layout keeps still while the minutes run down.
    const QString widest = m_text.size() < 5 ? QStringLiteral("00:00") : m_text;
    for (const QChar c : widest) width += advance(c);
    return {width, QFontMetrics(m_font).height()};
}

const QPixmap& CountdownView::glyph(QChar c) {
    const qreal ratio = devicePixelRatioF();
    const quint64 key = (quint64(c.unicode()) << 48) ^ (quint64(m_color.rgba()) << 8) ^ quint64(qRound(ratio * 8));
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end()) return *found;
    const QFontMetrics fm(m_font);
    QPixmap pixmap(QSize(advance(c), fm.height()) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color);
    p.drawText(QRect(0, 0, advance(c), fm.height()), Qt::AlignCenter, QString(c));
    p.end();
    return *m_glyphs.insert(key, pixmap);
}

void CountdownView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int width = 0;
    for (const QChar c : m_text) width += advance(c);
    int x = (this->width() - width) / 2;
    const int y = (height() - QFontMetrics(m_font).height()) / 2;
    for (const QChar c : m_text) {
        p.drawPixmap(x, y, glyph(c));
        x += advance(c);
    }
}
