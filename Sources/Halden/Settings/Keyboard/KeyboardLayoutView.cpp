#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

KeyboardLayoutView::KeyboardLayoutView(const KanataLayout& layout, const QString& layer, std::optional<qint64> selectedKey,
                                       double gap, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_layer(layer), m_selectedKey(selectedKey), m_gap(gap) {
    setFixedHeight(int(plan().height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Keyboard layout"));
}

void KeyboardLayoutView::setSelectedKey(std::optional<qint64> key) {
    if (key == m_selectedKey) return;
    m_selectedKey = key;
    update();
}

KeyboardLayoutGeometry::Plan KeyboardLayoutView::plan() const {
    return KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, width(), m_gap);
}

QSize KeyboardLayoutView::sizeHint() const {
    const auto p = KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, 756, m_gap);
    return {int(p.contentWidth), int(p.height)};
}

QSize KeyboardLayoutView::minimumSizeHint() const {
    const auto p = KeyboardLayoutGeometry::plan(m_layout, m_layer, m_selectedKey, 0, m_gap);
    return {int(std::ceil(p.contentWidth)), int(p.height)};
}

void KeyboardLayoutView::paint(QPainter& p, const QWidget* w, const KanataLayout&, const KeyboardLayoutGeometry::Plan& plan) {
    p.setRenderHint(QPainter::Antialiasing);
    QColor boardFill = QNColors::textMuted(w);
    boardFill.setAlphaF(0.08);
    QPainterPath board;
    board.addRoundedRect(plan.board.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(board, boardFill);
    p.setPen(QPen(QNColors::glassBorder(w), 1));
    p.drawPath(board);

    const QColor accent = QNColors::accent(w);
    for (const auto& cap : plan.keys) {
        const QRectF r = cap.frame;
        QPainterPath shape;
        shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // The shadow falls below the cap only: the cap's body is opaque under its translucent tint.
        p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 46));
        p.fillPath(shape, QNColors::bg(w));
        QColor fill = accent;
        fill.setAlphaF(0.18);
        p.fillPath(shape, cap.selected ? fill : QNColors::glass(w));
        p.setPen(cap.selected ? QPen(accent, 1.5) : QPen(QNColors::glassBorder(w), 1));
        p.drawPath(shape);

        QFont legend = QNFonts::system(cap.legendSize, QFont::Medium);
        QFont mark = QNFonts::system(9, QFont::Medium);
        const QRectF inner = r.adjusted(1, 0, -1, 0);
        // Shrink to 75 % before the text is cut.
        auto fitted = [&](QFont font, const QString& text) {
            const qreal size = font.pointSizeF();
            for (qreal s = size; s >= size * 0.75; s -= 0.5) {
                font.setPointSizeF(s);
                if (QFontMetricsF(font).horizontalAdvance(text) <= inner.width()) break;
            }
            return font;
        };
        legend = fitted(legend, cap.legend);
        const QFontMetricsF lm(legend);
        if (cap.mark) {
            mark = fitted(mark, *cap.mark);
            const QFontMetricsF mm(mark);
            const qreal total = lm.height() + 3 + mm.height();
            const qreal top = r.center().y() - total / 2;
            p.setFont(legend);
            p.setPen(cap.selected ? accent : QNColors::text(w));
            p.drawText(QRectF(inner.left(), top, inner.width(), lm.height()), Qt::AlignCenter, cap.legend);
            p.setFont(mark);
            p.setPen(accent);
            p.drawText(QRectF(inner.left(), top + lm.height() + 3, inner.width(), mm.height()), Qt::AlignCenter,
                       mm.elidedText(*cap.mark, Qt::ElideMiddle, inner.width()));
        } else {
            p.setFont(legend);
            p.setPen(cap.selected ? accent : QNColors::text(w));
            p.drawText(inner, Qt::AlignCenter, lm.elidedText(cap.legend, Qt::ElideRight, inner.width()));
        }
    }
}

void KeyboardLayoutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, this, m_layout, plan());
}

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
                QToolTip::showText(help->globalPos(), cap.help, this);
                return true;
            }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
