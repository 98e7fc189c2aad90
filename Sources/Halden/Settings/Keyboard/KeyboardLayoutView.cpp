/*
 * Draws one layer of the keyboard and reports clicks and hover texts for its keys. The geometry is
 * computed when first needed and kept in m_plan, which painting, clicks and tooltips share, so
 * what is hit is what was drawn. Whatever changes the frames or the selection has to reset m_plan
 * first, as resizeEvent and setSelectedKey do. A click only emits keySelected; the highlight moves
 * when setSelectedKey is called.
 */
#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QToolTip>

KeyboardLayoutView::KeyboardLayoutView(const KanataLayout& layout, const QString& layer, std::optional<qint64> selectedKey,
                                       double gap, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_layer(layer), m_selectedKey(selectedKey), m_gap(gap) {
    // A width of 0 will do here, since the plan's height does not depend on it.
    setFixedHeight(int(KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, 0, m_gap).height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // A clicked key takes the keyboard away from wherever it was (typing must not start a settings search).
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Keyboard layout"));
}

void KeyboardLayoutView::setSelectedKey(std::optional<qint64> key) {
    if (key == m_selectedKey) return;
    m_selectedKey = key;
    // Each keycap in the plan carries its own selected flag, so a repaint alone would still show
    // the old selection.
    m_plan.reset();
    update();
}

// The returned reference lasts only until the plan is next reset.
const KeyboardLayoutGeometry::Plan& KeyboardLayoutView::plan() const {
    if (!m_plan) m_plan = KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, width(), m_gap);
    return *m_plan;
}

void KeyboardLayoutView::resizeEvent(QResizeEvent* event) {
    m_plan.reset();
    QWidget::resizeEvent(event);
}

QSize KeyboardLayoutView::sizeHint() const {
    // 756 is the widest keyboard, 720, plus the margin of 36.
    const auto p = KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, 756, m_gap);
    return {int(p.contentWidth), int(p.height)};
}

QSize KeyboardLayoutView::minimumSizeHint() const {
    // No available width forces the smallest keyboard, so this is the width below which the keys
    // no longer fit. Rounding up keeps a fractional width from being cut off.
    const auto p = KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, 0, m_gap);
    return {int(std::ceil(p.contentWidth)), int(p.height)};
}

void KeyboardLayoutView::paint(QPainter& p, const QWidget* w, const KeyboardLayoutGeometry::Plan& plan) {
    p.setRenderHint(QPainter::Antialiasing);
    QColor boardFill = QNColors::textMuted(w);
    boardFill.setAlphaF(0.08);
    p.setBrush(boardFill);
    p.setPen(QPen(QNColors::glassBorder(w), 1));
    // Moving the edges in by half a pixel keeps the one-pixel outline inside the frame and on
    // whole pixels.
    p.drawRoundedRect(plan.board.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QColor accent = QNColors::accent(w);
    QColor selectedFill = accent;
    selectedFill.setAlphaF(0.18);
    const QColor body = QNColors::bg(w), glass = QNColors::glass(w), border = QNColors::glassBorder(w), text = QNColors::text(w);
    const QPen selectedPen(accent, 1.5), plainPen(border, 1);
    // The cap's body is opaque (so its shadow stays below it): the tint laid over the window's colour.
    auto over = [](const QColor& tint, const QColor& base) {
        const qreal a = tint.alphaF();
        return QColor::fromRgbF(tint.redF() * a + base.redF() * (1 - a), tint.greenF() * a + base.greenF() * (1 - a),
                                tint.blueF() * a + base.blueF() * (1 - a));
    };
    const QColor glassBody = over(glass, body), selectedBody = over(selectedFill, body);
    const QColor shadow(0, 0, 0, 46);
    // The fonts at their full size, measured once; a text that does not fit shrinks to at most 75 %.
    const QFont legendFonts[] = {QNFonts::system(10, QFont::Medium), QNFonts::system(12, QFont::Medium)};
    const QFontMetricsF legendMetrics[] = {QFontMetricsF(legendFonts[0]), QFontMetricsF(legendFonts[1])};
    const QFont markFont = QNFonts::system(9, QFont::Medium);
    const QFontMetricsF markMetrics(markFont);
    // Tries sizes in half-point steps and stops at the first that fits. From 12 points it goes
    // down to 9; from 9 points it ends at 7, because 6.5 would be under 75 %. If none fits, the
    // smallest size tried is returned and the text is still too wide.
    auto fitted = [](const QFont& font, const QFontMetricsF& metrics, const QString& string, qreal width) {
        if (metrics.horizontalAdvance(string) <= width) return font;
        QFont smaller = font;
        const qreal size = font.pointSizeF();
        for (qreal s = size - 0.5; s >= size * 0.75; s -= 0.5) {
            smaller.setPointSizeF(s);
            if (QFontMetricsF(smaller).horizontalAdvance(string) <= width) break;
        }
        return smaller;
    };

    // Laid-out texts are kept between paints: laying text out again for every keycap costs more than the frame.
    static QHash<QString, QStaticText> laidOut;
    auto drawCentred = [&](const QRectF& box, const QString& string, const QFont& font) {
        // The null character separates font and text, so two different pairs cannot run together
        // into one key.
        const QString key = font.key() + QChar(0) + string;
        auto it = laidOut.find(key);
        if (it == laidOut.end()) {
            // Limits the memory held; after clearing, texts are simply laid out again as they come
            // up.
            if (laidOut.size() > 2000) laidOut.clear();
            QStaticText prepared(string);
            // Keeps a legend such as "<" from being examined as rich text.
            prepared.setTextFormat(Qt::PlainText);
            prepared.setPerformanceHint(QStaticText::AggressiveCaching);
            prepared.prepare(QTransform(), font);
            it = laidOut.insert(key, prepared);
        }
        const QSizeF size = it->size();
        p.drawStaticText(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), *it);
    };

    for (const auto& cap : plan.keys) {
        const QRectF r = cap.frame.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // The shadow is drawn first and two pixels lower, so the opaque body covers all but its
        // lower edge.
        p.drawRoundedRect(r.translated(0, 2), 6, 6);
        p.setBrush(cap.selected ? selectedBody : glassBody);
        p.setPen(cap.selected ? selectedPen : plainPen);
        p.drawRoundedRect(r, 6, 6);

        // Index into legendFonts and legendMetrics, whose order must stay small, then large.
        const int size = cap.legendSize <= 10 ? 0 : 1;
        const QRectF inner = cap.frame.adjusted(1, 0, -1, 0);
        const QFont legend = fitted(legendFonts[size], legendMetrics[size], cap.legend, inner.width());
        // Measured at the full size even when the legend has shrunk, so the lines sit at the same
        // height on every cap of that size.
        const qreal legendHeight = legendMetrics[size].height();
        p.setPen(cap.selected ? accent : text);
        // The painter must have the font the text was prepared with, because drawStaticText uses
        // the painter's font and lays the text out again if it differs.
        p.setFont(legend);
        if (!cap.mark) {
            drawCentred(inner, cap.legend, legend);
            continue;
        }
        const qreal markHeight = markMetrics.height();
        // Legend, a gap of 3 and mark are centred as one block. With line heights of 15 and 11 the
        // block is 29 high, so it starts 14.5 above the cap's centre.
        const qreal top = cap.frame.center().y() - (legendHeight + 3 + markHeight) / 2;
        drawCentred(QRectF(inner.left(), top, inner.width(), legendHeight), cap.legend, legend);
        const QFont mark = fitted(markFont, markMetrics, *cap.mark, inner.width());
        p.setFont(mark);
        p.setPen(accent);
        // A mark still too wide at its smallest size loses its middle, which keeps the start and
        // end of something like a key combination readable.
        drawCentred(QRectF(inner.left(), top + legendHeight + 3, inner.width(), markHeight),
                    QFontMetricsF(mark).elidedText(*cap.mark, Qt::ElideMiddle, inner.width()), mark);
    }
}

void KeyboardLayoutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, this, plan());
}

// A release in a gap or on the bare board emits nothing.
void KeyboardLayoutView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (const auto& cap : plan().keys)
        if (cap.frame.contains(event->position())) {
            Q_EMIT keySelected(cap.key);
            return;
        }
}

bool KeyboardLayoutView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& cap : plan().keys)
            if (cap.frame.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), KeyboardLayoutGeometry::help(m_layout, cap.key), this);
                return true;
            }
        // Between keys the previous key's text is taken away, and the event still counts as
        // handled.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
