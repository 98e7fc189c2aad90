#pragma once

class QWidget;

namespace WindowFront {

// Brings `window`, one of our own top-level windows, to the front with the keyboard focus as the answer to the
// user's request being handled now (a global shortcut, a click in the tray menu, another start of the program):
// restored when minimized, shown, raised and activated through the window manager with the request's time, so
// that one guarding against focus stealing grants it. A window the window manager is only now taking on is asked
// for again, for a moment, until it has the keys.
void bringForward(QWidget* window);

} // namespace WindowFront
