#include "HaldenCore/UI/Windows/WindowFront.h"

#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"

#include <QTimer>
#include <QWidget>

namespace {

constexpr int retryIntervalMs = 100;
constexpr int retries = 20;
const QString retryName = QStringLiteral("windowFrontRetry");

// A request sent before the window manager manages the window is dropped, and the window may be mapped behind
// the active one: the same request again, with the same time, until the window has the keys.
void askAgainUntilActive(QWidget* window, std::shared_ptr<PanelWindowing> windowing, quint32 time) {
    delete window->findChild<QTimer*>(retryName, Qt::FindDirectChildrenOnly); // an earlier request's
    auto* timer = new QTimer(window);
    timer->setObjectName(retryName);
    timer->setInterval(retryIntervalMs);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, windowing, time, left = retries]() mutable {
        if (window->isActiveWindow() || !window->isVisible() || --left < 0) return timer->deleteLater();
        (void)windowing->activateOwnWindow(window, time);
    });
    timer->start();
}

} // namespace

void WindowFront::bringForward(QWidget* window) {
    // Raising or activating a minimized window changes nothing on X11 (the toolkit holds the activation back until
    // the window is mapped again): it is restored first.
    if (window->isMinimized()) window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    const auto windowing = PlatformRegistry::shared().get<PanelWindowing>();
    const std::optional<quint32> time = windowing ? windowing->requestTime() : std::nullopt;
    if (!time || !windowing->activateOwnWindow(window, *time)) return window->activateWindow();
    if (!window->isActiveWindow()) askAgainUntilActive(window, windowing, *time);
}
