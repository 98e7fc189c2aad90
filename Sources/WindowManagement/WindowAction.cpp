/*
 * Holds the table of window actions and computes the frame each one asks for. Names, icons and the
 * list of cases come from one table indexed by the enum value, while lookups from text search its
 * raw names and yield none for unknown text. targetFrame is pure arithmetic on the rectangles
 * passed in and moves nothing itself.
 */
#include "WindowManagement/WindowAction.h"

#include <array>

namespace {

struct Row {
    WindowAction action;
    const char* raw;
    const char* displayName;
    const char* icon;
};

// Row order must follow the enum, because row() uses the enum value as index without a check. A
// new action needs its row at the same position and a larger array size. The raw names double as
// ids, so renaming one changes the binding id built from it.
constexpr std::array<Row, 16> rows{{
    {WindowAction::leftHalf, "leftHalf", "Left Half", "rectangle.lefthalf.filled"},
    {WindowAction::rightHalf, "rightHalf", "Right Half", "rectangle.righthalf.filled"},
    {WindowAction::topHalf, "topHalf", "Top Half", "rectangle.tophalf.filled"},
    {WindowAction::bottomHalf, "bottomHalf", "Bottom Half", "rectangle.bottomhalf.filled"},
    {WindowAction::topLeftQuarter, "topLeftQuarter", "Top-Left Quarter", "rectangle.inset.topleft.filled"},
    {WindowAction::topRightQuarter, "topRightQuarter", "Top-Right Quarter", "rectangle.inset.topright.filled"},
    {WindowAction::bottomLeftQuarter, "bottomLeftQuarter", "Bottom-Left Quarter", "rectangle.inset.bottomleft.filled"},
    {WindowAction::bottomRightQuarter, "bottomRightQuarter", "Bottom-Right Quarter", "rectangle.inset.bottomright.filled"},
    {WindowAction::leftThird, "leftThird", "Left Third", "rectangle.lefthalf.filled"},
    {WindowAction::middleThird, "middleThird", "Middle Third", "rectangle.split.3x1.fill"},
    {WindowAction::rightThird, "rightThird", "Right Third", "rectangle.righthalf.filled"},
    {WindowAction::leftTwoThirds, "leftTwoThirds", "Left Two-Thirds", "rectangle.lefthalf.filled"},
    {WindowAction::rightTwoThirds, "rightTwoThirds", "Right Two-Thirds", "rectangle.righthalf.filled"},
    {WindowAction::center, "center", "Center", "rectangle.center.inset.filled"},
    {WindowAction::fullscreen, "fullscreen", "Fullscreen", "rectangle.inset.filled"},
    {WindowAction::restore, "restore", "Restore Previous", "arrow.uturn.backward"},
}};

const Row& row(WindowAction action) { return rows[size_t(action)]; }

} // namespace

namespace WindowActions {

const QList<WindowAction>& allCases() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<WindowAction> cases = [] {
        QList<WindowAction> out;
        for (const Row& r : rows) out.append(r.action);
        return out;
    }();
    return cases;
}

QString rawValue(WindowAction action) { return QString::fromLatin1(row(action).raw); }
QString displayName(WindowAction action) { return QString::fromLatin1(row(action).displayName); }
QString iconSystemName(WindowAction action) { return QString::fromLatin1(row(action).icon); }

std::optional<WindowAction> fromRawValue(const QString& raw) {
    // Exact comparison: "lefthalf" finds nothing.
    for (const Row& r : rows)
        if (raw == QLatin1String(r.raw)) return r.action;
    return std::nullopt;
}

std::optional<WindowAction> fromShortcutId(const QString& id) {
    static const QString prefix = QStringLiteral("window.");
    // One prefix at most is removed: "window.leftHalf" and "leftHalf" both give leftHalf,
    // "palette.window.leftHalf" gives none.
    return fromRawValue(id.startsWith(prefix) ? id.mid(prefix.size()) : id);
}

bool isHalf(WindowAction a) {
    return a == WindowAction::leftHalf || a == WindowAction::rightHalf || a == WindowAction::topHalf ||
           a == WindowAction::bottomHalf;
}

// Halves and quarters share one midpoint, so neighbours meet there. A usable frame of (0, 25,
// 1440, 875) has midX 720 and midY 25 + 437.5 = 462.5; the bottom half is then (0, 462.5, 1440,
// 437.5).
QRectF targetFrame(WindowAction action, const QRectF& u, const QRectF& current) {
    const double minX = u.x(), minY = u.y(), W = u.width(), H = u.height();
    const double midX = minX + W * 0.5, midY = minY + H * 0.5;
    switch (action) {
    case WindowAction::leftHalf: return {minX, minY, W * 0.5, H};
    case WindowAction::rightHalf: return {midX, minY, W * 0.5, H};
    case WindowAction::topHalf: return {minX, minY, W, H * 0.5};
    case WindowAction::bottomHalf: return {minX, midY, W, H * 0.5};
    case WindowAction::topLeftQuarter: return {minX, minY, W * 0.5, H * 0.5};
    case WindowAction::topRightQuarter: return {midX, minY, W * 0.5, H * 0.5};
    case WindowAction::bottomLeftQuarter: return {minX, midY, W * 0.5, H * 0.5};
    case WindowAction::bottomRightQuarter: return {midX, midY, W * 0.5, H * 0.5};
    case WindowAction::leftThird: return {minX, minY, W / 3, H};
    case WindowAction::middleThird: return {minX + W / 3, minY, W / 3, H};
    // With minX 0 and W 1440 this starts at 2880 / 3 = 960 and is 480 wide.
    case WindowAction::rightThird: return {minX + (W + W) / 3, minY, W / 3, H};
    case WindowAction::leftTwoThirds: return {minX, minY, (W + W) / 3, H};
    case WindowAction::rightTwoThirds: return {minX + W / 3, minY, (W + W) / 3, H};
    case WindowAction::center:
        // A window 1600 wide on a frame from 0 to 1440 gets x 720 - 800 = -80.
        return {midX - current.width() * 0.5, midY - current.height() * 0.5, current.width(), current.height()};
    case WindowAction::fullscreen: return u;
    case WindowAction::restore: return current;
    }
    // Reached only by a value outside the enum; the window then keeps its frame.
    return current;
}

} // namespace WindowActions
