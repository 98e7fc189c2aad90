/*
 * Holds the geometry of marks drawn on a frozen screen: their handles, hit areas, moving and
 * reshaping, and their form for the server. Changes return a new mark and leave the original
 * alone. Drawing coordinates live in `shape`, while `anchors` are filled in from outside; moved()
 * and dragging() carry the old anchors along, so a changed mark must be anchored again before
 * wire() gives its true place.
 */
#include "VododoziZer/DrawnMark.h"

#include "HaldenCore/UI/Theme/QNTokens.h"
#include "VododoziZer/Geometry.h"

#include <QFontMetricsF>

#include <cmath>

namespace VododoziZer {

namespace {

// Compared exactly, because Qt's own == for points and sizes is approximate and would take very
// small changes for none.
bool same(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }
bool same(QSizeF a, QSizeF b) { return a.width() == b.width() && a.height() == b.height(); }

bool sameShape(const DrawnMark::Shape& s, const DrawnMark::Shape& t) {
    if (s.index() != t.index()) return false;
    if (const auto* r = std::get_if<DrawnMark::Rect>(&s)) {
        const auto& o = std::get<DrawnMark::Rect>(t);
        return same(r->a, o.a) && same(r->b, o.b);
    }
    if (const auto* a = std::get_if<DrawnMark::Arrow>(&s)) {
        const auto& o = std::get<DrawnMark::Arrow>(t);
        return same(a->from, o.from) && same(a->to, o.to) && a->bend == o.bend;
    }
    const auto& x = std::get<DrawnMark::Text>(s);
    const auto& o = std::get<DrawnMark::Text>(t);
    return same(x.at, o.at) && x.text == o.text && same(x.offset, o.offset);
}

// Containment with the left and top edges in, the right and bottom edges out; empty rectangles hold nothing.
bool inside(const QRectF& r, QPointF p) {
    return r.width() > 0 && r.height() > 0 && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// The corners may come in any order: (50, 40) and (10, 90) give the rectangle at (10, 40) with
// size 40 × 50.
QRectF spanned(QPointF a, QPointF b) {
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QRectF grown(const QRectF& r, double by) { return r.adjusted(-by, -by, by, by); }

QPointF quadratic(QPointF from, QPointF control, QPointF to, double t) {
    const double u = 1 - t;
    return u * u * from + 2 * u * t * control + t * t * to;
}

} // namespace

TextMeasure systemTextMeasure() {
    return [](const QString& text) {
        // Static inside the lambda, so the font is looked up at the first measurement, not when
        // the function object is made.
        static const QFontMetricsF metrics(QNFonts::system(13, QFont::DemiBold));
        return metrics.boundingRect(QRectF(0, 0, 264, 2000), Qt::TextWordWrap, text).size();
    };
}

bool DrawnMark::operator==(const DrawnMark& other) const {
    return id == other.id && color == other.color && sameShape(shape, other.shape) && anchors == other.anchors;
}

// The corner numbers run around the rectangle from a: 0 is a, 2 is b, and 1 and 3 take one
// coordinate from each. The table in dragging() depends on this order.
QList<DrawnMark::HandlePoint> DrawnMark::handles() const {
    using K = Handle::Kind;
    if (const auto* r = std::get_if<Rect>(&shape))
        return {{{K::corner, 0}, r->a}, {{K::corner, 1}, QPointF(r->b.x(), r->a.y())}, {{K::corner, 2}, r->b},
                {{K::corner, 3}, QPointF(r->a.x(), r->b.y())}};
    if (const auto* a = std::get_if<Arrow>(&shape))
        return {{{K::from}, a->from}, {{K::to}, a->to}, {{K::bend}, Geometry::bendPoint(a->from, a->to, a->bend)}};
    return {{{K::tip}, std::get<Text>(shape).at}};
}

QRectF DrawnMark::textBox(const Text& text, const TextMeasure& measure) {
    // Empty text is measured as a space, so its box keeps the height of a line.
    const QSizeF measured = measure(text.text.isEmpty() ? QStringLiteral(" ") : text.text);
    const double width = std::ceil(measured.width()) + 16 + 1;
    const double height = std::ceil(measured.height()) + 6 + 2;
    // The box starts at the tip plus the offset and is centred on it vertically. A measured 40.2 ×
    // 16.5 at (100, 100) without offset gives 58 × 25 at (100, 87.5).
    return QRectF(text.at.x() + text.offset.width(), text.at.y() + text.offset.height() - height / 2, width, height);
}

bool DrawnMark::hit(QPointF point, const TextMeasure& measure) const {
    if (const auto* r = std::get_if<Rect>(&shape)) {
        const QRectF box = spanned(r->a, r->b);
        // Only a band of 7 on either side of the outline counts, so a click in the middle goes
        // through. A box 10 wide shrinks to a width of -4, which holds nothing, so a small
        // rectangle is hit all over.
        return inside(grown(box, 7), point) && !inside(grown(box, -7), point);
    }
    if (const auto* a = std::get_if<Arrow>(&shape)) {
        const QPointF control = Geometry::controlPoint(a->from, a->to, a->bend);
        QPointF previous = a->from;
        // The curve is tested as 16 straight pieces, each starting where the last one ended.
        for (int i = 1; i <= 16; ++i) {
            const QPointF next = quadratic(a->from, control, a->to, i / 16.0);
            if (Geometry::distance(point, previous, next) < 9) return true;
            previous = next;
        }
        return false;
    }
    const auto& t = std::get<Text>(shape);
    const QRectF box = textBox(t, measure);
    if (inside(grown(box, 3), point)) return true;
    // With the tip in or close to the box there is no line to hit; otherwise the line from the
    // box's centre to the tip counts too.
    if (inside(grown(box, 6), t.at)) return false;
    return Geometry::distance(point, box.center(), t.at) < 6;
}

DrawnMark DrawnMark::moved(QPointF offset) const {
    DrawnMark m = *this;
    if (auto* r = std::get_if<Rect>(&m.shape)) {
        r->a += offset;
        r->b += offset;
    } else if (auto* a = std::get_if<Arrow>(&m.shape)) {
        a->from += offset;
        a->to += offset;
    } else {
        // The offset is relative to the tip, so the box moves along.
        std::get<Text>(m.shape).at += offset;
    }
    return m;
}

DrawnMark DrawnMark::dragging(Handle handle, QPointF to) const {
    using K = Handle::Kind;
    DrawnMark m = *this;
    if (auto* r = std::get_if<Rect>(&m.shape)) {
        if (handle.kind != K::corner || handle.index < 0 || handle.index > 3) return m;
        // The corner opposite the handle stays and becomes a, the dragged one becomes b. With a
        // (0, 0) and b (10, 20), corner 1 dragged to (15, -5) gives a (0, 20) and b (15, -5). The
        // numbering shifts with this, so an index is valid only for the mark it was taken from.
        const QPointF opposite[] = {r->b, QPointF(r->a.x(), r->b.y()), r->a, QPointF(r->b.x(), r->a.y())};
        *r = Rect{opposite[handle.index], to};
    } else if (auto* a = std::get_if<Arrow>(&m.shape)) {
        // Taken before an end moves, so a bent arrow can be bent anew through the same point; a
        // straight one stays straight.
        const QPointF through = Geometry::bendPoint(a->from, a->to, a->bend);
        switch (handle.kind) {
        case K::from:
            a->from = to;
            if (a->bend) a->bend = Geometry::toBend(a->from, a->to, through);
            break;
        case K::to:
            a->to = to;
            if (a->bend) a->bend = Geometry::toBend(a->from, a->to, through);
            break;
        case K::bend:
            a->bend = Geometry::toBend(a->from, a->to, to);
            break;
        default:
            break;
        }
    } else if (handle.kind == K::tip) {
        auto& t = std::get<Text>(m.shape);
        // The offset takes up the tip's movement, so the box stays put: tip x 10 with offset 5
        // dragged to 30 gives offset -15, and the box still starts at 15.
        t.offset += QSizeF(t.at.x() - to.x(), t.at.y() - to.y());
        t.at = to;
    }
    return m;
}

// Gives nothing unless the number of anchors fits the shape, two for rectangles and arrows and one
// for text, so a mark that was never anchored has no wire form.
std::optional<Mark> DrawnMark::wire() const {
    if (std::holds_alternative<Rect>(shape)) {
        if (anchors.size() != 2) return std::nullopt;
        return Mark{id, color, Mark::Rect{anchors[0], anchors[1]}};
    }
    if (const auto* a = std::get_if<Arrow>(&shape)) {
        if (anchors.size() != 2) return std::nullopt;
        return Mark{id, color, Mark::Arrow{anchors[0], anchors[1], a->bend}};
    }
    const auto& t = std::get<Text>(shape);
    if (anchors.size() != 1) return std::nullopt;
    const TextBox box{Geometry::rounded(t.offset.width(), 1), Geometry::rounded(t.offset.height(), 1), std::nullopt};
    return Mark{id, color, Mark::Text{anchors[0], t.text, box}};
}

} // namespace VododoziZer
