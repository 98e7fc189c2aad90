#include "HaldenCore/UI/Windows/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WorkArea {

QRect at(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect keepInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect out(frame.topLeft(), frame.size().boundedTo(area.size()));
    out.moveLeft(std::clamp(out.left(), area.left(), area.right() + 1 - out.width()));
    out.moveTop(std::clamp(out.top(), area.top(), area.bottom() + 1 - out.height()));
    return out;
}

void keepOnScreen(QWidget* window) {
    if (!window) return;
    const QRect frame = window->frameGeometry();
    const QRect inside = keepInside(frame, at(frame.center()));
    if (inside == frame) return;
    // The frame's margins (the title bar) stay as they are: only the client area is moved and resized.
    const QSize margins = frame.size() - window->size();
    window->resize(inside.size() - margins);
    window->move(inside.topLeft());
}

} // namespace WorkArea
