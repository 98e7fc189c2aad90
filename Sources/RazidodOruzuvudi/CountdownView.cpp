/*
 * Draws a centred line of text from cached glyph pixmaps, one cell per character. setText and
 * setColor decide how much to repaint, and paintEvent then copies the glyphs of the touched cells
 * and fills what is left. Layout, repaint regions and drawing all take their widths from advance,
 * so they agree on where each cell lies. A glyph is rendered the first time its character, colours
 * and pixel ratio come together.
 */
#include "RazidodOruzuvudi/CountdownView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

CountdownView::CountdownView(const QFont& font, QWidget* parent) : QWidget(parent), m_font(font) {
    const QFontMetrics fm(m_font);
    // The widest digit sets the cell for all ten, so going from 11 to 20 moves nothing.
    for (char d = '0'; d <= '9'; ++d) m_digitWidth = std::max(m_digitWidth, fm.horizontalAdvance(QChar(d)));
    m_lineHeight = fm.height();
    // Qt no longer clears the area before painting, so paintEvent must cover every pixel of its
    // region.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CountdownView::setText(const QString& text) {
    if (text == m_text) return;
    // Another length shifts the centred text and may change the size hint, so layout and the whole
    // view follow.
    if (text.size() != m_text.size()) {
        m_text = text;
        updateGeometry();
        update();
        return;
    }
    // Same length, same places: only the characters that changed (most seconds, the last digit).
    QRegion changed;
    // cellRect measures m_text, so the regions are taken before the new text replaces it. From
    // 12:34 to 12:35 only the last cell is added.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != m_text[i]) changed += cellRect(i);
    // A character of another width, such as a colon in place of a digit, moves its neighbours too,
    // and the changed cells alone would not cover that.
    const bool sameWidths = [&] {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (advance(text[i]) != advance(m_text[i])) return false;
        return true;
    }();
    m_text = text;
    if (sameWidths) update(changed);
    else update();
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
    return {width, m_lineHeight};
}

int CountdownView::textLeft() const {
    int width = 0;
    for (const QChar c : m_text) width += advance(c);
    return (this->width() - width) / 2;
}

QRect CountdownView::cellRect(qsizetype index) const {
    int x = textLeft();
    for (qsizetype i = 0; i < index; ++i) x += advance(m_text[i]);
    return {x, (height() - m_lineHeight) / 2, advance(m_text[index]), m_lineHeight};
}

// The glyph drawn on its own and then laid on the background, so the pixels are those of drawing it over the
// window; the opaque result is copied, not blended, on each repaint.
const QPixmap& CountdownView::glyph(QChar c, const QColor& background) {
    const qreal ratio = devicePixelRatioF();
    for (const Glyph& g : m_glyphs)
        if (g.character == c && g.color == m_color.rgba() && g.background == background.rgba() && g.ratio == ratio)
            return g.pixmap;
    // Pixmaps are sized in device pixels: at ratio 2, a 40 × 60 cell needs 80 × 120, while drawing
    // stays in 40 × 60 units.
    const QSize size = QSize(advance(c), m_lineHeight) * ratio;
    QPixmap shape(size);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color);
    p.drawText(QRect(0, 0, advance(c), m_lineHeight), Qt::AlignCenter, QString(c));
    p.end();
    QPixmap laid(size);
    laid.setDevicePixelRatio(ratio);
    laid.fill(background);
    p.begin(&laid);
    p.drawPixmap(0, 0, shape);
    p.end();
    m_glyphs.append({c, m_color.rgba(), background.rgba(), ratio, laid});
    // The reference points into the list and holds only until the next append, so use it before
    // asking for another glyph.
    return m_glyphs.last().pixmap;
}

void CountdownView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QColor background = QNColors::bg.resolve(this);
    QRegion rest = event->region();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QRect cell = cellRect(i);
        if (!event->region().intersects(cell)) continue;
        p.drawPixmap(cell.topLeft(), glyph(m_text[i], background));
        // Taking out the drawn cells leaves the margins for the fill below, which would otherwise
        // paint over the glyphs.
        rest -= cell;
    }
    for (const QRect& r : rest) p.fillRect(r, background);
}
