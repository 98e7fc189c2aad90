#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QStringList>

#include <algorithm>
#include <cmath>

// The outline of a rounded window as a person sees it on a desktop without a compositor, read from a grab of the
// screen over a known backdrop: dark specks where the edge was blended with black, and gaps in the border line.
namespace ShapeEdges {

inline int luma(const QColor& c) { return qGray(c.rgb()); }

// `stroke` (with its alpha) painted over the opaque `fill`.
inline QColor over(const QColor& fill, const QColor& stroke) {
    const qreal a = stroke.alphaF();
    return QColor::fromRgbF(fill.redF() * (1 - a) + stroke.redF() * a, fill.greenF() * (1 - a) + stroke.greenF() * a,
                            fill.blueF() * (1 - a) + stroke.blueF() * a);
}

// The lightest an edge pixel of a light card may be darkened to: a little below its border line over its fill.
inline int floorBelow(const QColor& fill, const QColor& stroke) { return luma(over(fill, stroke)) - 12; }

inline bool isBackdrop(const QColor& c, const QColor& backdrop) {
    return std::abs(c.red() - backdrop.red()) + std::abs(c.green() - backdrop.green()) + std::abs(c.blue() - backdrop.blue()) < 24;
}

// How far inside (positive) or outside (negative) the rounded rectangle the point lies, near its outline.
inline qreal depth(const QRectF& card, qreal radius, qreal x, qreal y) {
    const qreal cx = std::clamp(x, card.left() + radius, card.right() - radius);
    const qreal cy = std::clamp(y, card.top() + radius, card.bottom() - radius);
    return radius - std::hypot(x - cx, y - cy);
}

// The pixels of `rendered` (a window drawn as it draws itself) inside its window `shape` that are not opaque: the
// X server shows them as they are, blended with black, where no compositing manager blends them with what is behind.
inline QStringList translucentInside(const QImage& rendered, const QRegion& shape) {
    QStringList found;
    for (const QRect& r : shape)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (rendered.rect().contains(x, y) && qAlpha(rendered.pixel(x, y)) < 255)
                    found << QStringLiteral("(%1,%2) alpha %3").arg(x).arg(y).arg(qAlpha(rendered.pixel(x, y)));
    return found;
}

// The pixels along the outline of `card` (from one outside to `band` inside, in `grab`'s coordinates) that are
// neither the backdrop nor at least as light as `floor`.
inline QStringList darkEdgePixels(const QImage& grab, const QRectF& card, qreal radius, const QColor& backdrop, int floor,
                                  qreal band = 2.5) {
    QStringList found;
    for (int y = int(card.top()) - 1; y <= int(card.bottom()) + 1; ++y)
        for (int x = int(card.left()) - 1; x <= int(card.right()) + 1; ++x) {
            if (!grab.rect().contains(x, y)) continue;
            const qreal d = depth(card, radius, x + 0.5, y + 0.5);
            if (d < -1 || d >= band) continue;
            const QColor c = grab.pixelColor(x, y);
            if (!isBackdrop(c, backdrop) && luma(c) < floor)
                found << QStringLiteral("(%1,%2) %3").arg(x).arg(y).arg(c.name());
        }
    return found;
}

// The places along the four rounded corners (every 5 degrees) of a light card where no pixel near the outline shows
// its border line: a pixel between the card's `fill` and the border `stroke` over it.
inline QStringList borderGaps(const QImage& grab, const QRectF& card, qreal radius, const QColor& backdrop, const QColor& fill,
                              const QColor& stroke) {
    const int lightest = luma(fill) - 3;
    const int darkest = luma(over(fill, stroke)) - 6;
    QStringList gaps;
    const QPointF centres[] = {{card.left() + radius, card.top() + radius},
                               {card.right() - radius, card.top() + radius},
                               {card.right() - radius, card.bottom() - radius},
                               {card.left() + radius, card.bottom() - radius}};
    const qreal starts[] = {180, 270, 0, 90}; // each corner's quarter, clockwise from the left edge (y grows down)
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 1; step < 18; ++step) {
            const qreal angle = (starts[corner] + step * 5) * M_PI / 180;
            bool drawn = false;
            for (qreal inward = -1; inward <= 2; inward += 0.5) {
                const qreal r = radius - inward;
                const int x = int(std::floor(centres[corner].x() + r * std::cos(angle)));
                const int y = int(std::floor(centres[corner].y() + r * std::sin(angle)));
                if (!grab.rect().contains(x, y)) continue;
                const QColor c = grab.pixelColor(x, y);
                drawn = drawn || (!isBackdrop(c, backdrop) && luma(c) <= lightest && luma(c) >= darkest);
            }
            if (!drawn) gaps << QStringLiteral("corner %1 at %2°").arg(corner).arg(starts[corner] + step * 5);
        }
    return gaps;
}

} // namespace ShapeEdges
