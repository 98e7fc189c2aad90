/*
 * Paints marks with a QPainter, each as a white halo with the mark's colour on top so that it
 * stands out on light and dark screens alike. paint goes through the list twice: paintMark draws
 * each mark, picking the painter for its shape, then paintHandles adds the grips of the selected
 * one. Both save and restore the painter, because the shape functions change pen, brush and font
 * freely.
 */
#include "VododoziZer/MarksLayer.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/Geometry.h"

#include <QPainter>
#include <QPainterPath>

namespace VododoziZer {

namespace Palette {
// Any colour other than red is painted green, here and in pill; a further MarkColor value would
// need its own case in both.
QColor stroke(MarkColor color) { return color == MarkColor::red ? QColor(229, 72, 77) : QColor(48, 164, 108); }
QColor pill(MarkColor color) { return color == MarkColor::red ? QColor(220, 62, 66) : QColor(31, 138, 76); }
QColor bar() { return QColor(28, 28, 31); }
QColor field() { return QColor(17, 17, 19); }
} // namespace Palette

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen p(color, width, Qt::SolidLine, cap, join);
    p.setMiterLimit(10);
    return p;
}

// Puts corners set in any order into a rectangle with non-negative size: (90,10) and (20,60) give
// x 20, y 10, 70 wide, 50 high.
QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void paintRect(QPainter& painter, const DrawnMark::Rect& shape, MarkColor color, bool selected) {
    const QRectF r = spanned(shape.a, shape.b);
    const QColor k = Palette::stroke(color);
    painter.setBrush(Qt::NoBrush);
    // The 4.5 px white line lies under the 2.5 px coloured one, which leaves 1 px of white on
    // either side.
    painter.setPen(pen(withAlpha(Qt::white, 0.85), 4.5));
    painter.drawRect(r);
    painter.fillRect(r, withAlpha(k, 0.06));
    painter.setPen(pen(k, 2.5));
    painter.drawRect(r);
    if (!selected) return;
    QPen dashed = pen(withAlpha(Qt::black, 0.35), 1);
    // Dash lengths count in pen widths, so they are 3 px only while the pen is 1 px wide.
    dashed.setDashPattern({3, 3});
    painter.setPen(dashed);
    painter.drawRect(r.adjusted(-4, -4, 4, 4));
}

void paintArrow(QPainter& painter, const DrawnMark::Arrow& shape, MarkColor color) {
    const QPainterPath path = Geometry::arrowPath(shape.from, shape.to, shape.bend);
    // The stroke is centred on the outline and the fill then covers its inner half, leaving 1.25
    // px of halo. Filling first would let the white eat into the arrow.
    painter.strokePath(path, pen(withAlpha(Qt::white, 0.9), 2.5, Qt::FlatCap, Qt::RoundJoin));
    painter.fillPath(path, Palette::stroke(color));
}

void paintText(QPainter& painter, const DrawnMark::Text& shape, MarkColor color, bool selected, const TextMeasure& measure) {
    const QRectF box = DrawnMark::textBox(shape, measure);
    const QPainterPath body = rounded(box, 6);
    const QColor p = Palette::pill(color);
    const QPen outline = pen(withAlpha(Qt::white, 0.9), 3, Qt::FlatCap, Qt::RoundJoin);
    // A point inside the box or within 6 px of it gets no tail, as hardly any of it would show.
    if (box.adjusted(-6, -6, 6, 6).contains(shape.at)) {
        painter.strokePath(body, outline);
    } else {
        const QPainterPath tail = Geometry::tailPath(box, shape.at);
        // Both halos come before both fills: the tail's fill then covers the body's halo where
        // they meet, and the body's fill hides the tail's root at the centre. Finishing one shape
        // before the other would leave a white line between them.
        painter.strokePath(tail, outline);
        painter.strokePath(body, outline);
        painter.fillPath(tail, p);
    }
    painter.fillPath(body, p);
    if (selected) painter.strokePath(rounded(box.adjusted(-3, -3, 3, 3), 8), pen(withAlpha(Qt::black, 0.55), 2));
    painter.setPen(Qt::white);
    // Must stay in step with the font the TextMeasure uses, or the text wraps differently from the
    // box computed for it.
    static const QFont font = QNFonts::system(13, QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(box.adjusted(7, 2, -7, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                     shape.text.isEmpty() ? QStringLiteral(" ") : shape.text);
}

} // namespace

namespace MarksLayer {

void paintMark(QPainter& painter, const DrawnMark& mark, bool selected, const TextMeasure& measure) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An arrow takes no `selected` flag; its selection shows only through the handles.
    if (const auto* r = std::get_if<DrawnMark::Rect>(&mark.shape)) paintRect(painter, *r, mark.color, selected);
    else if (const auto* a = std::get_if<DrawnMark::Arrow>(&mark.shape)) paintArrow(painter, *a, mark.color);
    else paintText(painter, std::get<DrawnMark::Text>(mark.shape), mark.color, selected, measure);
    painter.restore();
}

void paintHandles(QPainter& painter, const DrawnMark& mark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(withAlpha(Qt::black, 0.45), 1));
    painter.setBrush(Qt::white);
    for (const auto& handle : mark.handles())
        painter.drawRoundedRect(QRectF(handle.point.x() - 4.5, handle.point.y() - 4.5, 9, 9), 2.5, 2.5);
    painter.restore();
}

void paint(QPainter& painter, const QList<DrawnMark>& marks, const std::optional<QString>& selected, const TextMeasure& measure) {
    // Handles wait for a second pass so that a later mark cannot cover them. An id that is not in
    // the list draws no handles.
    for (const DrawnMark& mark : marks) paintMark(painter, mark, selected && mark.id == *selected, measure);
    if (!selected) return;
    for (const DrawnMark& mark : marks)
        if (mark.id == *selected) {
            paintHandles(painter, mark);
            return;
        }
}

} // namespace MarksLayer

} // namespace VododoziZer
