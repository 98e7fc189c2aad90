#include "VododoziZer/Geometry.h"

#include <algorithm>
#include <cmath>

namespace VododoziZer::Geometry {

double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::optional<Bend> toBend(QPointF from, QPointF to, QPointF through) {
    const QPointF d = to - from;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    if (lengthSquared < 1) return std::nullopt;
    const QPointF p = through - from;
    const double across = (p.x() * d.y() - p.y() * d.x()) / lengthSquared;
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
    return 2 * bendPoint(from, to, bend) - (from + to) / 2;
}

double distance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    QPointF nearest = a;
    if (lengthSquared > 0) {
        const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / lengthSquared, 0.0, 1.0);
        nearest = a + t * d;
    }
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace VododoziZer::Geometry
