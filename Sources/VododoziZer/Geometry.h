#pragma once

// Window coordinates: every frame, point and mark of the feedback kit is in logical pixels of the captured
// top-level widget, origin at the top-left corner of its content, y growing downwards. The window manager draws
// the frame and title bar of Quorlin's windows, so they are not part of the window here.

#include "VododoziZer/Protocol.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace VododoziZer::Geometry {

// Rounds to `decimals` places, halves away from zero.
double rounded(double value, int decimals);

// The bend that makes the arrow from `from` to `to` pass through `through`: none for an arrow shorter than one
// point or a point less than 4 points off the straight line; x clamped to −2…3, y to −2…2, four decimals.
std::optional<Bend> toBend(QPointF from, QPointF to, QPointF through);

// The point the arrow's curve passes through: the midpoint without a bend.
QPointF bendPoint(QPointF from, QPointF to, const std::optional<Bend>& bend);

// The control point of the quadratic curve through the bend point.
QPointF controlPoint(QPointF from, QPointF to, const std::optional<Bend>& bend);

// The distance from `p` to the segment from `a` to `b`.
double distance(QPointF p, QPointF a, QPointF b);

// The closed outline of an arrow (shaft widening from 1.2 to 3.2 points, head of length min(0.45·L, 18) and
// half-width 0.62 of that), straight or along the quadratic curve through the bend point.
QPainterPath arrowPath(QPointF from, QPointF to, const std::optional<Bend>& bend);
// The length of an arrow's head for a shaft of `length` points.
double headLength(double length);
// A speech-bubble tail from the centre of `box` to `tip`.
QPainterPath tailPath(const QRectF& box, QPointF tip);

} // namespace VododoziZer::Geometry
