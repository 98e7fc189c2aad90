#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <optional>

class QPainter;
class QWidget;

// Shape helpers shared by the kit's painted components.
namespace QNPaint {

// A rounded rectangle; radius is capped at half the shorter side.
QPainterPath roundedRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);
void fill(QPainter& p, const QPainterPath& shape, const QColor& color);
// Strokes the rounded rectangle inside its edge, so the outer size does not grow with the line width.
void strokeInside(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width);
// Strokes with the line centred on the edge.
void strokeCentred(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width);
// Glass field chrome: `QNColors::glass` fill and a `QNColors::glassBorder` inner border.
void glassChrome(QPainter& p, const QRectF& rect, qreal radius, qreal borderWidth, const QWidget* view);

// Floating panel look: material and `QNColors::bg` at 0.92, a `QNColors::panelBorder` border, and an optional
// soft black shadow drawn outside `panelRect` (the widget must leave room for it).
void panelBackground(QPainter& p, const QRectF& panelRect, bool showShadow, const QWidget* view);
// Heads-up look: a capsule (or a rectangle rounded by `radius`) of `QNColors::bg` with a 1 pt
// `QNColors::glassBorder` border.
void hudBackground(QPainter& p, const QRectF& rect, const QWidget* view, std::optional<qreal> radius = std::nullopt);

// The window shape for a rounded window without a compositing manager: the pixels `shape` covers at least half of.
// Nothing blends a shaped window's edge with what lies behind it, so the kept edge pixels must be painted opaque
// (see `opaqueUnderShape`); a polygon of the outline keeps fewer of them and cuts into the border.
QRegion shapeMask(const QPainterPath& shape, QSize size);
// Where `view`'s window is cut to a shape, fills the view with `color`, opaque, before the shape is painted: the
// antialiased edge then blends with it instead of with black.
void opaqueUnderShape(QPainter& p, const QWidget* view, const QColor& color);

// The colour `t` of the way from `a` to `b` (0 gives `a`, 1 gives `b`), alpha included.
QColor mix(const QColor& a, const QColor& b, qreal t);

// A soft shadow of a rounded rectangle, approximated with layered translucent strokes.
void softShadow(QPainter& p, const QRectF& rect, qreal radius, qreal blur, QPointF offset, const QColor& color);

} // namespace QNPaint
