/*
 * Computes bends, distances and closed outlines for arrows and label tails, without keeping state.
 * A bend is stored relative to its arrow: toBend produces it, bendPoint turns it back into a
 * point, and controlPoint derives from that the curve arrowPath samples. Within the clamps and the
 * rounding, toBend and bendPoint undo each other, so a sign or axis changed in one must change in
 * the other.
 */
#include "VododoziZer/Geometry.h"

#include <algorithm>
#include <cmath>

namespace VododoziZer::Geometry {

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Measures `through` in units of the arrow, x along it and y across it, so the bend scales and
// turns with the arrow. From (0,0) to (100,0) through (50,−20), along is 0.5 and across is
// 20·100/10000 = 0.2; bendPoint gives (50,−20) again.
std::optional<Bend> toBend(QPointF from, QPointF to, QPointF through) {
    const QPointF d = to - from;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    if (lengthSquared < 1) return std::nullopt;
    const QPointF p = through - from;
    const double across = (p.x() * d.y() - p.y() * d.x()) / lengthSquared;
    // Length times |across| is the distance from the line in points: 100 · 0.03 = 3 still counts
    // as straight.
    if (std::sqrt(lengthSquared) * std::abs(across) < 4) return std::nullopt;
    const double along = (p.x() * d.x() + p.y() * d.y()) / lengthSquared;
    return Bend{rounded(std::clamp(along, -2.0, 3.0), 4), rounded(std::clamp(across, -2.0, 2.0), 4)};
}

QPointF bendPoint(QPointF from, QPointF to, const std::optional<Bend>& bend) {
    if (!bend) return (from + to) / 2;
    const QPointF d = to - from;
    return from + bend->x * d + bend->y * QPointF(d.y(), -d.x());
}

QPointF controlPoint(QPointF from, QPointF to, const std::optional<Bend>& bend) {
    // At t = 0.5 a quadratic curve lies at half its control point plus a quarter of each end; this
    // solves that for the control point. Bend point (50,−20) between (0,0) and (100,0) gives
    // (50,−40).
    return 2 * bendPoint(from, to, bend) - (from + to) / 2;
}

double distance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    QPointF nearest = a;
    // When `a` and `b` coincide the division is skipped and `a` is the nearest point.
    if (lengthSquared > 0) {
        const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
        nearest = a + t * d;
    }
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

double headLength(double length) { return std::min(0.45 * length, 18.0); }

namespace {

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// The head's five points after the shaft's left side: base left, wing left, tip, wing right, base right.
void appendHead(QPainterPath& path, QPointF to, QPointF u, double h) {
    const QPointF n(-u.y(), u.x());
    const QPointF base = to - h * u;
    path.lineTo(base + 3.2 * n);
    path.lineTo(base + 0.62 * h * n);
    path.lineTo(to);
    path.lineTo(base - 0.62 * h * n);
    path.lineTo(base - 3.2 * n);
}

} // namespace

QPainterPath arrowPath(QPointF from, QPointF to, const std::optional<Bend>& bend) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!bend) {
        // At least 1, so coinciding ends do not divide by zero.
        const double L = std::max(length(to - from), 1.0);
        const QPointF u = (to - from) / L;
        const QPointF n(-u.y(), u.x());
        path.moveTo(from + 1.2 * n);
        appendHead(path, to, u, headLength(L));
        path.lineTo(from - 1.2 * n);
        path.closeSubpath();
        return path;
    }
    const QPointF control = controlPoint(from, to, bend);
    QPointF samples[41];
    double run[41];
    for (int k = 0; k <= 40; ++k) {
        const double t = k / 40.0, u = 1 - t;
        samples[k] = u * u * from + 2 * t * u * control + t * t * to;
        run[k] = k == 0 ? 0 : run[k - 1] + length(samples[k] - samples[k - 1]);
    }
    double total = run[40];
    double h = 0.45;
    if (total > 0) h = headLength(total);
    else total = 1;
    const double shaft = std::max(total - h, 1e-9);
    QList<QPointF> left, right;
    int last = 0;
    for (int k = 0; k <= 40; ++k) {
        // Samples past the shaft give way to the head. Sample 0 always passes, so `left` and
        // `right` are never empty below.
        if (k > 0 && run[k] > shaft) break;
        const QPointF v = samples[std::min(k + 1, 40)] - samples[std::max(k - 1, 0)];
        const QPointF n = QPointF(-v.y(), v.x()) / std::max(length(v), 1e-9);
        const double w = 1.2 + 2 * run[k] / shaft;
        left.append(samples[k] + w * n);
        right.append(samples[k] - w * n);
        last = k;
    }
    // The head points from the last shaft sample to the tip, which follows the curve's end rather
    // than the line between the ends.
    const QPointF toTip = to - samples[last];
    const QPointF u = toTip / std::max(length(toTip), 1.0);
    path.moveTo(left.first());
    for (qsizetype i = 1; i < left.size(); ++i) path.lineTo(left[i]);
    appendHead(path, to, u, h);
    for (qsizetype i = right.size() - 1; i >= 0; --i) path.lineTo(right[i]);
    path.closeSubpath();
    return path;
}

QPainterPath tailPath(const QRectF& box, QPointF tip) {
    const QPointF c = box.center();
    const double m = std::max(length(tip - c), 1.0);
    const QPointF e = (tip - c) / m;
    // The smallest limit wins: a 100 × 20 box gives min(22, 9, 11) = 9.
    const double w = std::min({0.22 * box.width(), 0.45 * box.height(), 11.0});
    const QPointF q = c + 0.55 * m * e;
    const QPointF side(-e.y(), e.x());
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(c + w * side);
    path.quadTo(q + 0.12 * w * side, tip);
    path.quadTo(q - 0.12 * w * side, c - w * side);
    path.closeSubpath();
    return path;
}

} // namespace VododoziZer::Geometry
