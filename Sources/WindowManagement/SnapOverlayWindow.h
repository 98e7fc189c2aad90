#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

// The short edge flash over a window that cannot go further: a stripe lights up along one edge of the window's
// outer frame and fades away. Takes no input, never takes the focus. Main thread; type-wide only.
class SnapOverlayWindow {
public:
    enum class ScreenEdge { left, right, top, bottom };

    // Shows the flash over `windowFrame` (window space: origin top-left of the primary screen, y down) and
    // returns at once; a flash still showing goes away first. Full strength for `holdMs`, then a fade of `fadeMs`.
    static void flashBoundary(ScreenEdge edge, const QRectF& windowFrame);
    // The flash window on screen now, if any.
    static QWidget* boundaryWindow();

    // The lit stripe in the flash window's own coordinates (top-left origin): its rectangle and the gradient's
    // line from the edge (full strength) inwards to `fadeDistance` (nothing).
    struct Stripe {
        QRectF rect;
        QPointF gradientStart;
        QPointF gradientEnd;
        bool operator==(const Stripe&) const = default;
    };
    static Stripe edgeStripe(QSizeF size, ScreenEdge edge, double fadeDistance);
    // 0.35 of the window's shorter side.
    static double fadeDistance(QSizeF size);

    static constexpr int holdMs = 100;
    static constexpr int fadeMs = 450;
};
