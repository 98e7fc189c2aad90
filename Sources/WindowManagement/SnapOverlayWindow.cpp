/*
 * Draws a gradient stripe along one edge of a window's frame and fades it out. flashBoundary
 * closes the flash still showing, builds a new borderless widget over the frame, holds it and then
 * animates its opacity down, after which the widget closes and deletes itself. The stripe
 * arithmetic serves both the painting and the mask, so the two agree on the lit area. The guarded
 * pointer `current` holds the newest flash and turns null when that widget is destroyed.
 */
#include "WindowManagement/SnapOverlayWindow.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/ScreenLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Without a compositing manager nothing can be translucent: the window is cut to the stripe by a shape and
// painted opaque, so nothing dark covers the window underneath.
class BoundaryFlash : public QWidget {
public:
    BoundaryFlash(SnapOverlayWindow::ScreenEdge edge, bool translucent)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint | Qt::Tool),
          m_edge(edge), m_translucent(translucent) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        if (translucent) setAttribute(Qt::WA_TranslucentBackground);
    }

    SnapOverlayWindow::Stripe stripe() const {
        return SnapOverlayWindow::edgeStripe(size(), m_edge, SnapOverlayWindow::fadeDistance(size()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const SnapOverlayWindow::Stripe s = stripe();
        QLinearGradient gradient(s.gradientStart, s.gradientEnd);
        if (m_translucent) {
            gradient.setColorAt(0.0, QColor(255, 255, 255, 255));
            gradient.setColorAt(0.7, QColor(255, 255, 255, 128));
            gradient.setColorAt(1.0, QColor(255, 255, 255, 0));
        } else {
            gradient.setColorAt(0.0, QColor(255, 255, 255));
            gradient.setColorAt(0.7, QColor(214, 218, 224));
            gradient.setColorAt(1.0, QColor(190, 196, 204));
        }
        QPainter painter(this);
        // Source mode replaces pixels instead of blending, so the fill below clears the widget and
        // the gradient's alpha values arrive unchanged.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(s.rect, gradient);
    }

private:
    SnapOverlayWindow::ScreenEdge m_edge;
    bool m_translucent;
};

QPointer<BoundaryFlash> current;

bool compositing() {
    const auto layout = PlatformRegistry::shared().get<ScreenLayout>();
    return layout && layout->compositingActive();
}

QRect deskRect(const QRectF& windowFrame) {
    const auto layout = PlatformRegistry::shared().get<ScreenLayout>();
    return layout ? layout->toolkitRect(windowFrame) : windowFrame.toAlignedRect();
}

} // namespace

double SnapOverlayWindow::fadeDistance(QSizeF size) { return std::min(size.width(), size.height()) * 0.35; }

// The gradient starts on the outer edge and runs inwards. For 800 by 600 the distance is 600 *
// 0.35 = 210, so the right edge gives the rectangle (590, 0, 210, 600) and a line from x 800 to x
// 590.
SnapOverlayWindow::Stripe SnapOverlayWindow::edgeStripe(QSizeF size, ScreenEdge edge, double d) {
    const double w = size.width(), h = size.height();
    switch (edge) {
    case ScreenEdge::left: return {{0, 0, d, h}, {0, 0}, {d, 0}};
    case ScreenEdge::right: return {{w - d, 0, d, h}, {w, 0}, {w - d, 0}};
    case ScreenEdge::top: return {{0, 0, w, d}, {0, 0}, {0, d}};
    case ScreenEdge::bottom: return {{0, h - d, w, d}, {0, h}, {0, h - d}};
    }
    return {};
}

QWidget* SnapOverlayWindow::boundaryWindow() { return current.data(); }

void SnapOverlayWindow::flashBoundary(ScreenEdge edge, const QRectF& windowFrame) {
    if (current) {
        // Hidden first because deletion on close waits for the event loop.
        current->hide();
        current->close();
    }
    const bool translucent = compositing();
    auto* flash = new BoundaryFlash(edge, translucent);
    flash->setGeometry(deskRect(windowFrame));
    // Needs the geometry set above, since the stripe is computed from the widget's size.
    if (!translucent) flash->setMask(QRegion(flash->stripe().rect.toAlignedRect()));
    flash->setWindowOpacity(1.0);
    flash->show();
    current = flash;

    QPointer<BoundaryFlash> guard = flash;
    // The widget is the timer's context, so a flash destroyed during the hold starts no fade.
    QTimer::singleShot(holdMs, flash, [guard] {
        if (!guard) return;
        auto* fade = new QPropertyAnimation(guard.data(), "windowOpacity", guard.data());
        fade->setDuration(fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        // Closing also deletes the widget, which takes the animation, its child, with it.
        QObject::connect(fade, &QPropertyAnimation::finished, guard.data(), [guard] {
            if (guard) guard->close();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}
