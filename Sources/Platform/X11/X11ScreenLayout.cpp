#include "Platform/X11/X11ScreenLayout.h"

#include "Platform/X11/X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QList<QRect> X11ScreenLayout::screenAreas() {
    QList<QRect> areas;
    if (!m_ewmh.open()) return areas;
    for (const X11Monitor& monitor : x11Monitors(m_ewmh.connection(), m_ewmh.root())) areas.append(monitor.geometry);
    return areas;
}

QRect X11ScreenLayout::visibleArea(const QRect& screen, const QList<X11Ewmh::Strut>& struts) {
    int left = screen.left(), top = screen.top(), right = screen.right(), bottom = screen.bottom();
    for (const X11Ewmh::Strut& s : struts) {
        if (!s.band.intersects(screen)) continue;
        switch (s.side) {
        case X11Ewmh::Strut::Side::left: left = std::max(left, s.band.right() + 1); break;
        case X11Ewmh::Strut::Side::right: right = std::min(right, s.band.left() - 1); break;
        case X11Ewmh::Strut::Side::top: top = std::max(top, s.band.bottom() + 1); break;
        case X11Ewmh::Strut::Side::bottom: bottom = std::min(bottom, s.band.top() - 1); break;
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QList<ScreenFrame> X11ScreenLayout::screens() {
    const QList<QRect> areas = screenAreas();
    if (areas.isEmpty()) return {};
    QList<X11Ewmh::Strut> struts;
    std::optional<QRect> workArea;
    if (m_ewmh.open()) {
        struts = m_ewmh.struts();
        if (struts.isEmpty()) workArea = m_ewmh.workArea();
    }
    const QPoint origin = areas.first().topLeft();
    const double primaryHeight = areas.first().height();
    const auto toCocoa = [&](const QRect& r) {
        const QRectF ax = QRectF(r).translated(-origin);
        return QRectF(ax.x(), primaryHeight - ax.y() - ax.height(), ax.width(), ax.height());
    };
    QList<ScreenFrame> out;
    for (const QRect& area : areas) {
        QRect visible = struts.isEmpty() ? area : visibleArea(area, struts);
        if (workArea && workArea->intersects(area)) visible = area.intersected(*workArea);
        out.append({toCocoa(area), toCocoa(visible)});
    }
    return out;
}

std::optional<int> X11ScreenLayout::mainScreenIndex() {
    if (!m_ewmh.open()) return std::nullopt;
    const xcb_window_t active = m_ewmh.activeWindow();
    if (!active) return std::nullopt;
    const auto frame = m_ewmh.outerFrame(active);
    if (!frame) return std::nullopt;
    const QList<QRect> areas = screenAreas();
    for (int i = 0; i < areas.size(); ++i)
        if (areas[i].contains(frame->center())) return i;
    return std::nullopt;
}

bool X11ScreenLayout::compositingActive() { return m_ewmh.open() && m_ewmh.compositingActive(); }

QRect X11ScreenLayout::toolkitRect(const QRectF& windowRect) {
    const QList<QRect> areas = screenAreas();
    if (areas.isEmpty()) return windowRect.toAlignedRect();
    const QRectF native = windowRect.translated(areas.first().topLeft());
    QRect monitor = areas.first();
    for (const QRect& area : areas)
        if (area.contains(native.center().toPoint())) monitor = area;
    qreal ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().topLeft() == monitor.topLeft()) ratio = screen->devicePixelRatio();
    const QPointF corner = monitor.topLeft();
    return QRectF(corner + (native.topLeft() - corner) / ratio, native.size() / ratio).toAlignedRect();
}
