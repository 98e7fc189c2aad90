#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where our windows may go: the work area of a screen (the screen without the desktop's panels and docks).
namespace WorkArea {

// The work area of the screen that holds `point`, else of the primary screen; empty without any screen.
QRect at(QPoint point);
// `frame` moved, and shrunk where it is larger, so that it lies wholly inside `area`; an empty area changes nothing.
QRect keepInside(const QRect& frame, const QRect& area);
// Moves (and if need be shrinks) `window` so that its frame, title bar included, lies inside the work area of
// the screen that holds its centre.
void keepOnScreen(QWidget* window);

} // namespace WorkArea
