#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Panel geometry in points with y growing upward (a rectangle's origin is its bottom-left corner). The
// conversion to and from the toolkit's y-down coordinates happens only in `toScreen` / `fromScreen`.

enum class TaskOverlayEdge { left, right };

QString edgeRawValue(TaskOverlayEdge edge);
std::optional<TaskOverlayEdge> edgeFromRawValue(const QString& raw);

// A y-up rectangle.
struct UpRect {
    double x = 0, y = 0, width = 0, height = 0;
    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midY() const { return y + height / 2; }
    bool operator==(const UpRect&) const = default;
};

// Flip about y = 0: one global convention that keeps several screens consistent with one another.
UpRect fromScreen(const QRectF& rect);
QRectF toScreen(const UpRect& rect);

struct TaskOverlayPlacement {
    TaskOverlayEdge edge = TaskOverlayEdge::left;
    double fraction = 0.9;
    bool operator==(const TaskOverlayPlacement&) const = default;

    static TaskOverlayPlacement defaultPlacement() { return {}; }

    // Window origin (bottom-left) for a window of `size` in the visible frame `visible`.
    QPointF origin(QSizeF size, const UpRect& visible, bool expanded) const;
    static TaskOverlayPlacement nearest(const UpRect& frame, const UpRect& visible);

    // The stored form: UTF-8 JSON {"edge": "left"|"right", "fraction": number}.
    QByteArray encoded() const;
    // None when the bytes are not that object (missing member, wrong type, unknown edge, not JSON).
    static std::optional<TaskOverlayPlacement> decoded(const QByteArray& bytes);
};

namespace TaskOverlayMetrics {
inline constexpr QSizeF collapsedSize{36, 48};
inline constexpr double expandedWidth = 360;
inline constexpr double minimumExpandedHeight = 360;
inline constexpr double rowHeight = 58;
inline constexpr double chromeHeight = 205;
inline constexpr double quickAddHeight = 42;
inline constexpr double detailHeight = 560;
inline constexpr double clickDistance = 4;
inline constexpr double insetCollapsed = -8;
inline constexpr double insetExpanded = 10;
inline constexpr double margin = 10;
} // namespace TaskOverlayMetrics

struct TaskOverlayFrames {
    UpRect tab;
    UpRect expanded;
};

// Both panels for `placement`: the tab at its origin, the expanded panel hanging from the tab's top or, when
// that would end too low, growing upward from the tab's bottom.
TaskOverlayFrames overlayFrames(const TaskOverlayPlacement& placement, const UpRect& visible, double expandedHeight);

// The expanded height the host applies for a wanted height on a visible frame of `visibleHeight`.
double clampedExpandedHeight(double wanted, double visibleHeight);

// Height estimate before the view has reported: n tasks due today.
double estimatedExpandedHeight(qsizetype tasksDueToday);

// Window origin while dragging: docked to the side of the pointer, following the pointer vertically.
QPointF dragOrigin(QPointF pointer, QPointF mouseStart, QPointF windowStart, QSizeF windowSize,
                   const UpRect& visible, bool expanded);

// A press released closer than 4 points to where it began is a click.
bool releaseIsClick(QPointF pressedAt, QPointF releasedAt);
