// Smart open: the first window of a newly launched application goes beside the window the user just left.
#include "WindowManagement/WindowManagementModule.h"

#include "Platform/PlatformRegistry.h"
#include "WindowManagement/AccessibilityWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>

using namespace WindowActions;

namespace {

constexpr double halfTolerance = 20;
constexpr double fullscreenTolerance = 30;
constexpr double placedTolerance = 10;

QRectF leftHalfOf(const QRectF& u) { return targetFrame(WindowAction::leftHalf, u, u); }
QRectF rightHalfOf(const QRectF& u) { return targetFrame(WindowAction::rightHalf, u, u); }

} // namespace

bool WindowManagementModule::smartOpenEnabled() const {
    return isEnabled() && m_config.enabled && m_config.smartOpen;
}

// This desktop gives applications no bundle identifiers of ours: the own application is this process.
bool WindowManagementModule::isOwnApplication(const RunningApplication& app) {
    return app.pid == qint32(QCoreApplication::applicationPid());
}

// Matched by process; desktop identifiers count only when both sides have one.
bool WindowManagementModule::isPending(const RunningApplication& app) const {
    if (m_pendingSmartOpenPID && app.pid == *m_pendingSmartOpenPID) return true;
    return app.bundleId && m_pendingSmartOpenBundleId && *app.bundleId == *m_pendingSmartOpenBundleId;
}

// Arms a placement from the window being left; a later launch picks it up in handleAppDidLaunch.
void WindowManagementModule::handleAppDidDeactivate(const RunningApplication& app) {
    if (!smartOpenEnabled()) {
        m_armedSmartOpenPlacement.reset();
        return;
    }
    // Leaving this process's own window keeps the placement armed by the application before it.
    if (isOwnApplication(app)) return;
    // Dropped before the lookups, so a window, frame or screen that can't be found leaves nothing
    // armed rather than an outdated placement.
    m_armedSmartOpenPlacement.reset();
    const auto window = AccessibilityWindow::frontmostWindow(app.pid);
    if (!window) return;
    const auto frame = window->frame();
    if (!frame) return;
    const auto screen = ScreenGeometry::screenIndex(frame->topLeft());
    if (!screen) return;
    m_armedSmartOpenPlacement = placementOpposite(*frame, *screen);
}

// Copies the armed placement into the pending one, so later deactivations can't change where this
// application goes. A second launch while one is pending replaces it and starts the attempt count
// again.
void WindowManagementModule::handleAppDidLaunch(const RunningApplication& app) {
    if (!smartOpenEnabled() || !app.isRegular || isOwnApplication(app) || !m_armedSmartOpenPlacement) return;
    m_pendingSmartOpenBundleId = app.bundleId;
    m_pendingSmartOpenPID = app.pid;
    m_pendingSmartOpenPlacement = m_armedSmartOpenPlacement;
    m_smartOpenAttemptCount = 0;
    scheduleSmartOpenAttempt();
}

void WindowManagementModule::handleAppDidActivate(const RunningApplication& app) {
    if (!smartOpenEnabled()) {
        clearPendingSmartOpen();
        return;
    }
    if (!app.isRegular || (!m_pendingSmartOpenBundleId && !m_pendingSmartOpenPID)) return;
    if (isPending(app)) scheduleSmartOpenAttempt();
}

// Attempts are counted when scheduled, not when they run; once the limit is used up the whole
// request is dropped.
void WindowManagementModule::scheduleSmartOpenAttempt() {
    if (!m_pendingSmartOpenBundleId && !m_pendingSmartOpenPID) return;
    if (m_smartOpenAttemptCount >= maxSmartOpenAttempts) {
        clearPendingSmartOpen();
        return;
    }
    ++m_smartOpenAttemptCount;
    // With m_lifetime as context the timer goes away with that object, so the lambda doesn't run
    // on a destroyed module.
    QTimer::singleShot(smartOpenAttemptDelayMs, m_lifetime.get(), [this] { applySmartOpenIfPossible(); });
}

void WindowManagementModule::applySmartOpenIfPossible() {
    if (!smartOpenEnabled()) {
        clearPendingSmartOpen();
        return;
    }
    if (!m_pendingSmartOpenBundleId && !m_pendingSmartOpenPID) return; // a stale attempt
    const auto control = PlatformRegistry::shared().get<WindowControl>();
    const std::optional<RunningApplication> front = control ? control->frontmostApplication() : std::nullopt;
    if (!front || !isPending(*front)) {
        scheduleSmartOpenAttempt();
        return;
    }
    const auto window = AccessibilityWindow::frontmostWindow(*m_pendingSmartOpenPID);
    const auto current = window ? window->frame() : std::nullopt;
    // A missing window, an unreadable frame and a vanished screen all end as an empty target, so
    // one test sends them to a retry.
    const auto target = current ? targetFrameForPendingPlacement(*current) : std::nullopt;
    if (!target) {
        scheduleSmartOpenAttempt();
        return;
    }
    // A window already within 10 of the target is left alone; either way the request is finished
    // and later activations don't move it again.
    if (!ScreenGeometry::framesMatch(*current, *target, placedTolerance)) window->setFrame(*target);
    clearPendingSmartOpen();
}

// Drops the armed placement too, so another launch is placed only after a new deactivation has
// armed one.
void WindowManagementModule::clearPendingSmartOpen() {
    m_armedSmartOpenPlacement.reset();
    m_pendingSmartOpenBundleId.reset();
    m_pendingSmartOpenPID.reset();
    m_pendingSmartOpenPlacement.reset();
    m_smartOpenAttemptCount = 0;
}

// A window filling its screen sends the newcomer to the nearest other screen, or to the left half
// when there is just one. Otherwise the free side is chosen: with a usable frame of (0, 25, 1440,
// 875), a window at (10, 30, 700, 860) is off the left half (0, 25, 720, 875) by at most 20, so
// the right half is taken.
std::optional<WindowManagementModule::SmartOpenPlacement>
WindowManagementModule::placementOpposite(const QRectF& f, int i) const {
    using Kind = SmartOpenPlacement::Kind;
    if (isFullscreen(f, i))
        return ScreenGeometry::sortedScreens().size() >= 2 ? SmartOpenPlacement{Kind::closestHalfOnOtherScreen, i}
                                                           : SmartOpenPlacement{Kind::leftHalfOnScreen, i};
    const auto u = usableFrameAX(i);
    if (!u) return std::nullopt;
    if (ScreenGeometry::framesMatch(f, leftHalfOf(*u), halfTolerance)) return SmartOpenPlacement{Kind::rightHalfOnScreen, i};
    if (ScreenGeometry::framesMatch(f, rightHalfOf(*u), halfTolerance)) return SmartOpenPlacement{Kind::leftHalfOnScreen, i};
    // Neither half matched: the window's centre decides, and a centred window gives the left half.
    return f.center().x() < u->center().x() ? SmartOpenPlacement{Kind::rightHalfOnScreen, i}
                                            : SmartOpenPlacement{Kind::leftHalfOnScreen, i};
}

// Works out the frame at the moment of placing, from the screens as they are then; a stored index
// that no longer exists gives none.
std::optional<QRectF> WindowManagementModule::targetFrameForPendingPlacement(const QRectF& current) const {
    if (!m_pendingSmartOpenPlacement) return std::nullopt;
    const SmartOpenPlacement p = *m_pendingSmartOpenPlacement;
    switch (p.kind) {
    case SmartOpenPlacement::Kind::leftHalfOnScreen:
        if (const auto u = usableFrameAX(p.screenIndex)) return leftHalfOf(*u);
        return std::nullopt;
    case SmartOpenPlacement::Kind::rightHalfOnScreen:
        if (const auto u = usableFrameAX(p.screenIndex)) return rightHalfOf(*u);
        return std::nullopt;
    case SmartOpenPlacement::Kind::closestHalfOnOtherScreen: {
        const auto j = closestOtherScreenIndex(p.screenIndex);
        if (!j) return std::nullopt;
        const auto u = usableFrameAX(*j);
        if (!u) return std::nullopt;
        return targetFrame(halfClosestToSource(p.screenIndex, *j), *u, current);
    }
    }
    return std::nullopt;
}

// Compares with the whole screen frame, not the usable one; the tolerance of 30 still accepts a
// window that leaves 25 free for a panel.
bool WindowManagementModule::isFullscreen(const QRectF& frame, int i) {
    const QList<ScreenFrame> screens = ScreenGeometry::sortedScreens();
    if (i < 0 || i >= screens.size()) return false;
    return ScreenGeometry::framesMatch(frame, ScreenGeometry::cocoaVisibleFrameToAX(screens[i].frame),
                                       fullscreenTolerance);
}

std::optional<QRectF> WindowManagementModule::usableFrameAX(int i) {
    const QList<ScreenFrame> screens = ScreenGeometry::sortedScreens();
    if (i < 0 || i >= screens.size()) return std::nullopt;
    return ScreenGeometry::cocoaVisibleFrameToAX(screens[i].visibleFrame);
}

std::optional<int> WindowManagementModule::closestOtherScreenIndex(int from) {
    const QList<ScreenFrame> screens = ScreenGeometry::sortedScreens();
    if (from < 0 || from >= screens.size()) return std::nullopt;
    const QPointF c = screens[from].frame.center();
    std::optional<int> best;
    double bestDistance = 0;
    for (int j = 0; j < screens.size(); ++j) {
        if (j == from) continue;
        const QPointF d = screens[j].frame.center() - c;
        // Squared distance orders the screens the same way without a root; on a tie the one
        // earlier in the order stays.
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (!best || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return best;
}

// Picks the half of screen t that faces screen s. A target centre 1680 to the right and 90 up
// gives 90 <= 1680 and a positive x, so the left half; a target mainly above gives the bottom
// half.
WindowAction WindowManagementModule::halfClosestToSource(int s, int t) {
    const QList<ScreenFrame> screens = ScreenGeometry::sortedScreens();
    if (s < 0 || s >= screens.size() || t < 0 || t >= screens.size()) return WindowAction::leftHalf;
    const QPointF d = screens[t].frame.center() - screens[s].frame.center(); // window-system space: y up
    if (std::abs(d.y()) <= std::abs(d.x())) return d.x() >= 0 ? WindowAction::leftHalf : WindowAction::rightHalf;
    return d.y() >= 0 ? WindowAction::bottomHalf : WindowAction::topHalf;
}
