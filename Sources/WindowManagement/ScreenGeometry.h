#pragma once

#include "Platform/ScreenLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// The screen arithmetic of window management, over the screens of the installed ScreenLayout, read afresh on
// every call. Two spaces, both in the window system's pixels: the window space (origin top-left of the primary screen, y down), in
// which windows are read and moved, and the window system's space (origin bottom-left, y up), in which screens
// report their frames. Main thread.
namespace ScreenGeometry {

enum class ScreenDirection { left, right, up, down };

// Height of the primary screen's frame; 0 without screens. Every flip uses it.
double primaryScreenHeight();
QPointF axToCocoa(QPointF point);
QPointF cocoaToAX(QPointF point);
QRectF cocoaVisibleFrameToAX(const QRectF& rect);

// The usable frame (in window space) of the screen under a window-space point; the main screen's, else the
// first screen's, when no screen holds it; the zero rectangle without screens.
QRectF usableFrame(QPointF point);
// The screens ordered left to right by their frames' x (stable).
QList<ScreenFrame> sortedScreens();
// Index in `sortedScreens()` of the screen under a window-space point.
std::optional<int> screenIndex(QPointF point);
// The neighbouring screen: left and right by sorted position, up and down among the screens that overlap
// horizontally, nearest vertical centre first.
std::optional<int> adjacentScreenIndex(int index, ScreenDirection direction);
bool framesMatch(const QRectF& a, const QRectF& b, double tolerance);

// Whether a screen (in window-system space) holds a window-space point. A screen covers its top edge and not
// its bottom one, as seen from the window space, so a window at the very top of a screen is on that screen.
bool screenContains(const QRectF& cocoaFrame, QPointF axPoint);

} // namespace ScreenGeometry
