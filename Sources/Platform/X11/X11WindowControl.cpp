/*
 * Reads and changes the windows of other processes over one EWMH connection, which each operation
 * opens if needed and reports as apiDisabled when it can't. Positions lose the primary monitor's
 * origin when read and get it back when written; sizes include the window manager's frame, which
 * is taken off before a write. A write answers success once the request is made, so the window
 * manager may still settle on another geometry.
 */
#include "Platform/X11/X11WindowControl.h"

#include "Platform/X11/X11Monitors.h"

#include <QFile>

#include <algorithm>
#include <cmath>

// Window space is anchored at the primary monitor's top-left corner.
QPoint X11WindowControl::primaryOrigin() {
    // The first monitor listed is taken as the primary one. With it at (1920, 0), a window at root
    // (2020, 50) is at (100, 50) in window space; with no monitor the two spaces are the same.
    const QList<X11Monitor> monitors = x11Monitors(m_ewmh.connection(), m_ewmh.root());
    return monitors.isEmpty() ? QPoint() : monitors.first().geometry.topLeft();
}

QString X11WindowControl::processName(qint32 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    // The kernel ends the name with a line feed, which trimming removes, and cuts long names to 15
    // bytes.
    return QString::fromUtf8(comm.readAll()).trimmed();
}

Result<qint32, WindowStatus> X11WindowControl::focusedApplication() {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    const xcb_window_t active = m_ewmh.activeWindow();
    if (!active) return failure(WindowStatus::noValue);
    return m_ewmh.pid(active);
}

std::optional<RunningApplication> X11WindowControl::frontmostApplication() {
    if (!m_ewmh.open()) return std::nullopt;
    const xcb_window_t active = m_ewmh.activeWindow();
    if (!active) return std::nullopt;
    const auto pid = m_ewmh.pid(active);
    if (!pid) return std::nullopt;
    return RunningApplication{*pid, std::nullopt, processName(*pid), m_ewmh.isRegular(active)};
}

Result<WindowControl::Window, WindowStatus> X11WindowControl::focusedWindow(qint32 pid) {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    const xcb_window_t active = m_ewmh.activeWindow();
    // An unknown process reads as 0 here, so without the test for pid <= 0 a caller passing 0
    // would match it.
    if (!active || pid <= 0 || m_ewmh.pid(active).value_or(0) != pid) return failure(WindowStatus::noValue);
    return Window(active);
}

Result<QList<WindowControl::Window>, WindowStatus> X11WindowControl::windows(qint32 pid) {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    QList<xcb_window_t> stacking = m_ewmh.clientList(true);
    // EWMH lists the stacking order from the bottom up; callers get the topmost window first.
    std::reverse(stacking.begin(), stacking.end());
    QList<Window> out;
    if (pid <= 0) return out; // windows of unknown processes belong to nobody
    for (xcb_window_t w : stacking)
        if (m_ewmh.pid(w).value_or(0) == pid && !m_ewmh.isDockOrDesktop(w)) out.append(w);
    return out;
}

Result<qint32, WindowStatus> X11WindowControl::pid(Window window) {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    return m_ewmh.pid(xcb_window_t(window));
}

Result<QString, WindowStatus> X11WindowControl::title(Window window) {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    return m_ewmh.title(xcb_window_t(window));
}

Result<QRect, WindowStatus> X11WindowControl::frame(Window window) {
    if (!m_ewmh.open()) return failure(WindowStatus::apiDisabled);
    const auto outer = m_ewmh.outerFrame(xcb_window_t(window));
    if (!outer) return failure(outer.error());
    // The reverse of the shift in setPosition(), so a position read and written back leaves the
    // window where it was asked to be.
    return outer->translated(-primaryOrigin());
}

Result<QPointF, WindowStatus> X11WindowControl::position(Window window) {
    const auto f = frame(window);
    if (!f) return failure(f.error());
    return QPointF(f->topLeft());
}

Result<QSizeF, WindowStatus> X11WindowControl::size(Window window) {
    const auto f = frame(window);
    if (!f) return failure(f.error());
    return QSizeF(f->size());
}

WindowStatus X11WindowControl::setPosition(Window window, QPointF position) {
    if (!m_ewmh.open()) return WindowStatus::apiDisabled;
    // Only asks whether the window still answers: the frame itself is not used, but its error goes
    // to the caller.
    if (const auto f = m_ewmh.outerFrame(xcb_window_t(window)); !f) return f.error();
    const QPoint origin(int(std::lround(position.x())), int(std::lround(position.y())));
    m_ewmh.moveResize(xcb_window_t(window), origin + primaryOrigin(), std::nullopt);
    return WindowStatus::success;
}

WindowStatus X11WindowControl::setSize(Window window, QSizeF size) {
    if (!m_ewmh.open()) return WindowStatus::apiDisabled;
    if (const auto f = m_ewmh.outerFrame(xcb_window_t(window)); !f) return f.error();
    const X11Ewmh::Extents e = m_ewmh.frameExtents(xcb_window_t(window));
    // An outer 800 x 600 with a 30 px title bar and 1 px borders on the other sides asks for a
    // client of 798 x 569. X has no windows of size 0, hence the floor of 1.
    const QSize client(std::max(1, int(std::lround(size.width())) - e.left - e.right),
                       std::max(1, int(std::lround(size.height())) - e.top - e.bottom));
    m_ewmh.moveResize(xcb_window_t(window), std::nullopt, client);
    return WindowStatus::success;
}

namespace {

// One dimension of WM_NORMAL_HINTS: the base size the steps count from, the step, the least and largest size.
struct SizeSteps {
    int base = 0, step = 0, least = 0, largest = 0; // 0: none

    int reachable(int wanted) const {
        int size = std::max(wanted, least);
        if (largest > 0) size = std::min(size, largest);
        if (step > 1) {
            // Integer division rounds down to a whole step: base 4, step 10 and a wanted 98 give
            // 94.
            size = base + (size - base) / step * step;
            // Rounding down can pass the least size: base 0, step 10, least 25 and a wanted 12 go
            // to 25, then 20, then up to 30.
            if (size < least) size += step;
        }
        return std::max(1, size);
    }
};

} // namespace

// ICCCM: the base size stands in for a missing least size and the other way round.
QSizeF X11WindowControl::reachableSize(Window window, QSizeF size) {
    if (!m_ewmh.open()) return size;
    enum : quint32 { minSize = 16, maxSize = 32, resizeIncrements = 64, baseSize = 256 };
    const auto hints = m_ewmh.cardinals(xcb_window_t(window), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    // A full WM_SIZE_HINTS has 18 values, and index 16 is read below; a shorter property leaves
    // the wanted size as it is.
    if (!hints || hints->size() < 18) return size;
    const QList<quint32>& h = *hints;
    const quint32 flags = h[0];
    // Axis 0 is the width and 1 the height; each hint holds the two side by side, so the least
    // height is at 5 + 1.
    const auto dimension = [&](int axis) {
        SizeSteps d;
        if (flags & minSize) d.least = int(h[5 + axis]);
        if (flags & maxSize) d.largest = int(h[7 + axis]);
        if (flags & resizeIncrements) d.step = int(h[9 + axis]);
        if (flags & baseSize) d.base = int(h[15 + axis]);
        else d.base = d.least;
        // Must follow the lines that settle the base, since it copies it. With neither hint given
        // both stay 0.
        if (!(flags & minSize)) d.least = d.base;
        return d;
    };
    const X11Ewmh::Extents e = m_ewmh.frameExtents(xcb_window_t(window));
    // The hints speak of the client area, so the frame comes off before the rounding and goes back
    // on after it.
    const int clientWidth = int(std::lround(size.width())) - e.left - e.right;
    const int clientHeight = int(std::lround(size.height())) - e.top - e.bottom;
    return QSizeF(dimension(0).reachable(clientWidth) + e.left + e.right,
                  dimension(1).reachable(clientHeight) + e.top + e.bottom);
}

Result<bool, WindowStatus> X11WindowControl::enhancedUserInterface(qint32) {
    return failure(WindowStatus::attributeUnsupported);
}

WindowStatus X11WindowControl::setEnhancedUserInterface(qint32, bool) { return WindowStatus::attributeUnsupported; }
