#pragma once

#include "TaskIntegration/Panel/TaskOverlayGeometry.h"

#include <QPainterPath>
#include <QRectF>

// The outline of the panel content: a rounded rectangle (radius 10) when expanded; the tab with small corners
// (3) on the docked side and round ones (13) on the outer side.
struct TaskOverlayShape {
    bool expanded = false;
    TaskOverlayEdge edge = TaskOverlayEdge::left;
    QPainterPath path(const QRectF& rect) const;
};

// A rounded rectangle with one radius per corner (top-left, top-right, bottom-right, bottom-left), each limited
// to half the shorter side.
QPainterPath roundedPath(const QRectF& rect, double topLeft, double topRight, double bottomRight, double bottomLeft);

// One frame of the reveal: the clip at progress t in [0, 1] between the tab's rectangle (radius 24) and the
// full panel (radius 10), in the expanded panel's coordinates.
QPainterPath revealOutline(const QRectF& tab, const QRectF& full, double t);

// Where a compositor is missing the tab cannot fade; it withdraws into the screen edge instead. The part of the
// tab (of size `tab`) still shown when the fraction `shown` of it is left: 1 is all of it, 0 a one-point strip
// on the docked side.
QRect tabWipeRect(const QSize& tab, TaskOverlayEdge edge, double shown);
