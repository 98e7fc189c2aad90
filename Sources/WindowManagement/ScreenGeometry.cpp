/*
 * Flips points and rectangles between the two spaces and finds the screen that holds a point, the
 * area usable there and the neighbouring screens. Queries fetch the screen list anew, take the
 * flip height from its first entry while it is still in platform order, and test points in window
 * space. Screen indices handed out and taken here count from left to right, so they fit
 * sortedScreens() and can shift when screens come or go.
 */
#include "WindowManagement/ScreenGeometry.h"

#include "Platform/PlatformRegistry.h"

#include <algorithm>
#include <cmath>

namespace ScreenGeometry {

namespace {

QList<ScreenFrame> platformScreens() {
    const auto layout = PlatformRegistry::shared().get<ScreenLayout>();
    return layout ? layout->screens() : QList<ScreenFrame>{};
}

double heightOf(const QList<ScreenFrame>& screens) { return screens.isEmpty() ? 0 : screens.first().frame.height(); }

// The bottom edge becomes the top: with a primary height of 1080, y 100 and height 300 give 1080 -
// 100 - 300 = 680. Applying it twice gives the rectangle back.
QRectF toAX(const QRectF& r, double primaryHeight) {
    return {r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height()};
}

bool contains(const QRectF& cocoaFrame, QPointF axPoint, double primaryHeight) {
    const QRectF ax = toAX(cocoaFrame, primaryHeight);
    // Half-open on both axes, so a point on the border between two adjoining screens belongs to
    // just one.
    return axPoint.x() >= ax.left() && axPoint.x() < ax.left() + ax.width() && axPoint.y() >= ax.top() &&
           axPoint.y() < ax.top() + ax.height();
}

QList<ScreenFrame> sorted(QList<ScreenFrame> screens) {
    std::stable_sort(screens.begin(), screens.end(),
                     [](const ScreenFrame& a, const ScreenFrame& b) { return a.frame.x() < b.frame.x(); });
    return screens;
}

} // namespace

double primaryScreenHeight() { return heightOf(platformScreens()); }

QPointF axToCocoa(QPointF p) { return {p.x(), primaryScreenHeight() - p.y()}; }
QPointF cocoaToAX(QPointF p) { return axToCocoa(p); }
QRectF cocoaVisibleFrameToAX(const QRectF& rect) { return toAX(rect, primaryScreenHeight()); }

bool screenContains(const QRectF& cocoaFrame, QPointF axPoint) {
    return contains(cocoaFrame, axPoint, primaryScreenHeight());
}

QRectF usableFrame(QPointF point) {
    const QList<ScreenFrame> screens = platformScreens();
    if (screens.isEmpty()) return {};
    const double h = heightOf(screens);
    for (const ScreenFrame& s : screens)
        if (contains(s.frame, point, h)) return toAX(s.visibleFrame, h);
    const auto layout = PlatformRegistry::shared().get<ScreenLayout>();
    const std::optional<int> main = layout ? layout->mainScreenIndex() : std::nullopt;
    // The main index counts in platform order, hence the unsorted list; an index out of range
    // falls back to the first screen.
    const ScreenFrame& chosen = main && *main >= 0 && *main < screens.size() ? screens[*main] : screens.first();
    return toAX(chosen.visibleFrame, h);
}

QList<ScreenFrame> sortedScreens() { return sorted(platformScreens()); }

std::optional<int> screenIndex(QPointF point) {
    const QList<ScreenFrame> screens = platformScreens();
    // Taken before sorting, because a screen left of the primary one would come first afterwards.
    const double h = heightOf(screens);
    const QList<ScreenFrame> ordered = sorted(screens);
    for (int i = 0; i < ordered.size(); ++i)
        if (contains(ordered[i].frame, point, h)) return i;
    return std::nullopt;
}

std::optional<int> adjacentScreenIndex(int index, ScreenDirection direction) {
    const QList<ScreenFrame> screens = sortedScreens();
    if (index < 0 || index >= screens.size()) return std::nullopt;
    switch (direction) {
    case ScreenDirection::left: return index > 0 ? std::optional(index - 1) : std::nullopt;
    case ScreenDirection::right: return index + 1 < screens.size() ? std::optional(index + 1) : std::nullopt;
    case ScreenDirection::up:
    case ScreenDirection::down: break;
    }
    const QRectF s = screens[index].frame;
    const double sCentre = s.center().y();
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < screens.size(); ++i) {
        if (i == index) continue;
        const QRectF o = screens[i].frame;
        // Screens that merely touch along a vertical side share no width and are skipped.
        if (!(o.x() + o.width() > s.x() && o.x() < s.x() + s.width())) continue;
        const double centre = o.center().y();
        // These frames have y up, so a screen above has the larger centre; equal centres count as
        // neither.
        if (direction == ScreenDirection::up ? centre <= sCentre : centre >= sCentre) continue;
        const double distance = std::abs(centre - sCentre);
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool framesMatch(const QRectF& a, const QRectF& b, double tolerance) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace ScreenGeometry
