/*
 * Works out, in y-up points, where the tab and the expanded panel stand in a visible frame.
 * origin() turns an edge and a height fraction into a window origin, and nearest() turns a frame
 * back into them; both measure from the window's centre, so a height that no margin clamps
 * survives the round trip. The functions keep no state. Toolkit rectangles have to pass through
 * fromScreen() before they come in, and results through toScreen() on the way out.
 */
#include "TaskIntegration/Panel/TaskOverlayGeometry.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace TaskOverlayMetrics;

QString edgeRawValue(TaskOverlayEdge edge) {
    return edge == TaskOverlayEdge::left ? QStringLiteral("left") : QStringLiteral("right");
}

std::optional<TaskOverlayEdge> edgeFromRawValue(const QString& raw) {
    if (raw == QLatin1String("left")) return TaskOverlayEdge::left;
    if (raw == QLatin1String("right")) return TaskOverlayEdge::right;
    return std::nullopt;
}

// The bottom edge becomes the origin: a screen rectangle at y 100 with height 50 ends at 150, so
// its y-up y is -150 and its maxY() is -100.
UpRect fromScreen(const QRectF& rect) {
    return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF toScreen(const UpRect& rect) {
    return {rect.x, -(rect.y + rect.height), rect.width, rect.height};
}

// The collapsed inset is negative: the 36 wide tab reaches 8 points past the visible edge and
// keeps 28 inside.
static double inset(bool expanded) { return expanded ? insetExpanded : insetCollapsed; }

// Keeps a window of height h inside the vertical margins; when both cannot hold, the top margin wins.
static double clampY(double y, double h, const UpRect& visible) {
    // Two separate steps still give a result when the window is too tall and the bounds cross;
    // std::clamp is undefined there.
    y = std::max(y, visible.minY() + margin);
    return std::min(y, visible.maxY() - h - margin);
}

static double dockedX(bool leftSide, double width, const UpRect& visible, bool expanded) {
    return leftSide ? visible.minX() + inset(expanded) : visible.maxX() - width - inset(expanded);
}

QPointF TaskOverlayPlacement::origin(QSizeF size, const UpRect& visible, bool expanded) const {
    const double x = dockedX(edge == TaskOverlayEdge::left, size.width(), visible, expanded);
    const double y = visible.minY() + fraction * visible.height - size.height() / 2;
    return {x, clampY(y, size.height(), visible)};
}

TaskOverlayPlacement TaskOverlayPlacement::nearest(const UpRect& frame, const UpRect& visible) {
    const double toLeft = std::abs(frame.midX() - visible.minX());
    const double toRight = std::abs(visible.maxX() - frame.midX());
    TaskOverlayPlacement placement;
    placement.edge = toRight < toLeft ? TaskOverlayEdge::right : TaskOverlayEdge::left;
    // The floor of 1 keeps an empty visible frame from dividing by zero.
    placement.fraction = std::clamp((frame.midY() - visible.minY()) / std::max(visible.height, 1.0), 0.0, 1.0);
    return placement;
}

QByteArray TaskOverlayPlacement::encoded() const {
    const QJsonObject object{{QStringLiteral("edge"), edgeRawValue(edge)}, {QStringLiteral("fraction"), fraction}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TaskOverlayPlacement> TaskOverlayPlacement::decoded(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue edge = object.value(QStringLiteral("edge"));
    const QJsonValue fraction = object.value(QStringLiteral("fraction"));
    if (!edge.isString() || !fraction.isDouble()) return std::nullopt;
    const auto parsedEdge = edgeFromRawValue(edge.toString());
    if (!parsedEdge) return std::nullopt;
    return TaskOverlayPlacement{*parsedEdge, fraction.toDouble()};
}

TaskOverlayFrames overlayFrames(const TaskOverlayPlacement& placement, const UpRect& visible, double expandedHeight) {
    const QPointF tab = placement.origin(collapsedSize, visible, false);
    const double expandedX = placement.origin({expandedWidth, expandedHeight}, visible, true).x();
    // Aligns the two tops. In a frame from 0 to 1000, a tab at 876 puts a 360 high panel at 876 +
    // 48 - 360 = 564. A tab at 176 would give -136, below the margin, so the panel starts at 176
    // instead.
    double expandedY = tab.y() + collapsedSize.height() - expandedHeight;
    if (expandedY < visible.minY() + margin)
        expandedY = std::min(visible.maxY() - expandedHeight - margin, std::max(tab.y(), visible.minY() + margin));
    return {{tab.x(), tab.y(), collapsedSize.width(), collapsedSize.height()},
            {expandedX, expandedY, expandedWidth, expandedHeight}};
}

double clampedExpandedHeight(double wanted, double visibleHeight) {
    // The 20 is a margin above and below. The minimum wins over the screen: 400 visible points
    // allow 380, but 300 still give 360.
    const double available = std::max(visibleHeight - 20, minimumExpandedHeight);
    return std::min(available, std::max(wanted, minimumExpandedHeight));
}

double estimatedExpandedHeight(qsizetype tasksDueToday) {
    return std::max(double(tasksDueToday) * rowHeight + chromeHeight, minimumExpandedHeight);
}

QPointF dragOrigin(QPointF pointer, QPointF mouseStart, QPointF windowStart, QSizeF windowSize,
                   const UpRect& visible, bool expanded) {
    const double x = dockedX(pointer.x() < visible.midX(), windowSize.width(), visible, expanded);
    // Measured from the press, not from the previous event, so movement swallowed by the clamp
    // adds no drift.
    const double y = windowStart.y() + (pointer.y() - mouseStart.y());
    return {x, clampY(y, windowSize.height(), visible)};
}

bool releaseIsClick(QPointF pressedAt, QPointF releasedAt) {
    return std::hypot(releasedAt.x() - pressedAt.x(), releasedAt.y() - pressedAt.y()) < clickDistance;
}
