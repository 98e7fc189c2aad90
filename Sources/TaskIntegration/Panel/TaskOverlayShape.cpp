/*
 * Computes the panel's outlines and clips from rectangles and fractions alone, without painting or
 * keeping state. Both the resting shape and the reveal frames go through roundedPath, so they
 * share its corner limit. The wipe is a plain rectangle in the tab's own coordinates.
 */
#include "TaskIntegration/Panel/TaskOverlayShape.h"

#include <QRect>

#include <algorithm>
#include <cmath>

QPainterPath roundedPath(const QRectF& r, double tl, double tr, double br, double bl) {
    // Capping at half the shorter side keeps two corners on one side from overlapping: a
    // 20-point-high tab turns radius 13 into 10.
    const double limit = std::min(r.width(), r.height()) / 2;
    tl = std::min(tl, limit), tr = std::min(tr, limit), br = std::min(br, limit), bl = std::min(bl, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt counts arc angles counter-clockwise from three o'clock, so each -90 sweep turns
    // clockwise, matching the direction of the sides.
    path.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

QPainterPath TaskOverlayShape::path(const QRectF& rect) const {
    if (expanded) return roundedPath(rect, 10, 10, 10, 10);
    if (edge == TaskOverlayEdge::left) return roundedPath(rect, 3, 13, 13, 3);
    return roundedPath(rect, 13, 3, 3, 13);
}

QPainterPath revealOutline(const QRectF& tab, const QRectF& full, double t) {
    const QRectF r(tab.left() + (full.left() - tab.left()) * t, tab.top() + (full.top() - tab.top()) * t,
                   tab.width() + (full.width() - tab.width()) * t, tab.height() + (full.height() - tab.height()) * t);
    // Runs from 24 down to 10, so t = 0.5 gives 17.
    const double radius = 24 + (10 - 24) * t;
    return roundedPath(r, radius, radius, radius, radius);
}

QRect tabWipeRect(const QSize& tab, TaskOverlayEdge edge, double shown) {
    // A 40-point tab with shown = 0.5 keeps 20 points, starting at x = 20 when docked right. The
    // lower bound of 1 requires a tab at least one point wide.
    const int width = std::clamp(int(std::lround(tab.width() * std::clamp(shown, 0.0, 1.0))), 1, tab.width());
    return edge == TaskOverlayEdge::left ? QRect(0, 0, width, tab.height()) : QRect(tab.width() - width, 0, width, tab.height());
}
