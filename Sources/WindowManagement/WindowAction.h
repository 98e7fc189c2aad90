#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The sixteen things the user can do to the focused window, in declaration order.
enum class WindowAction {
    leftHalf, rightHalf, topHalf, bottomHalf,
    topLeftQuarter, topRightQuarter, bottomLeftQuarter, bottomRightQuarter,
    leftThird, middleThird, rightThird, leftTwoThirds, rightTwoThirds,
    center, fullscreen, restore,
};

namespace WindowActions {

const QList<WindowAction>& allCases();
// The case name ("leftHalf"), which is also the action's id.
QString rawValue(WindowAction action);
std::optional<WindowAction> fromRawValue(const QString& raw);
// A shortcut or palette action identifier: "window.<raw value>" or the bare raw value, letter case included.
std::optional<WindowAction> fromShortcutId(const QString& id);
QString displayName(WindowAction action);
QString iconSystemName(WindowAction action);
bool isHalf(WindowAction action);

// The frame the window should take on a screen whose usable frame is `usable`; both rectangles in the
// top-left-origin space. Unrounded; `center` keeps the window's size and is not clamped; `restore` returns
// `current` (it takes its frame from the history instead).
QRectF targetFrame(WindowAction action, const QRectF& usable, const QRectF& current);

} // namespace WindowActions
