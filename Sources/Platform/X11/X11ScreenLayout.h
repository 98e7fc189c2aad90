#pragma once

#include "Platform/ScreenLayout.h"
#include "Platform/X11/X11Ewmh.h"

#include <QRect>

// The monitors RandR lays out, in X pixels like the window frames and the panels' struts (the toolkit's screens
// are scaled on a high-density desktop), primary first, turned once into the window system's bottom-up space. A visible frame is the screen minus the bands that panels reserve (_NET_WM_STRUT_PARTIAL, else
// _NET_WM_STRUT); when no window reserves any, the screen within _NET_WORKAREA. Qt's own available geometry
// cannot serve: with several monitors it answers the whole screen. Main thread.
class X11ScreenLayout : public ScreenLayout {
public:
    QList<ScreenFrame> screens() override;
    std::optional<int> mainScreenIndex() override;
    bool compositingActive() override;
    // Within the monitor under the rectangle's centre, scaled by its screen's device pixel ratio about the
    // monitor's corner, which the toolkit keeps where it is.
    QRect toolkitRect(const QRectF& windowRect) override;

    // A screen (root coordinates) less the reserved bands that touch it.
    static QRect visibleArea(const QRect& screen, const QList<X11Ewmh::Strut>& struts);

private:
    QList<QRect> screenAreas();

    X11Ewmh m_ewmh;
};
