#pragma once

#include "Platform/ScreenLayout.h"
#include "Platform/X11/X11Ewmh.h"

#include <QRect>

// The screens Qt knows (it follows RandR changes), primary first, turned once into the window system's bottom-up
// space. A visible frame is the screen minus the bands that panels reserve (_NET_WM_STRUT_PARTIAL, else
// _NET_WM_STRUT); when no window reserves any, the screen within _NET_WORKAREA. Qt's own available geometry
// cannot serve: with several monitors it answers the whole screen. Main thread.
class X11ScreenLayout : public ScreenLayout {
public:
    QList<ScreenFrame> screens() override;
    std::optional<int> mainScreenIndex() override;
    bool compositingActive() override;

    // A screen (root coordinates) less the reserved bands that touch it.
    static QRect visibleArea(const QRect& screen, const QList<X11Ewmh::Strut>& struts);

private:
    QList<QRect> screenAreas() const;

    X11Ewmh m_ewmh;
};
