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
