#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

// One screen in the window system's space: its pixels, origin at the bottom-left corner of the primary screen,
// y growing upwards. `visibleFrame` leaves out what panels and docks reserve.
struct ScreenFrame {
    QRectF frame;
    QRectF visibleFrame;
    bool operator==(const ScreenFrame&) const = default;
};

// The screens of the desk, asked afresh on every call. Main thread only.
class ScreenLayout {
public:
    virtual ~ScreenLayout() = default;

    // The primary screen first, then the others in the platform's order.
    virtual QList<ScreenFrame> screens() = 0;
    // Index in `screens()` of the screen holding the focused window; none when there is none.
    virtual std::optional<int> mainScreenIndex() = 0;
    // Whether a compositing manager runs, so that translucent windows show as translucent.
    virtual bool compositingActive() = 0;
    // A rectangle of the window space (origin top-left of the primary screen, y down) in the toolkit's desk
    // coordinates, where one of our own windows over it goes; on a scaled desktop the two differ.
    virtual QRect toolkitRect(const QRectF& windowRect) = 0;
};
