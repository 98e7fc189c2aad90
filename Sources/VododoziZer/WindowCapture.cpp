#include "VododoziZer/WindowCapture.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace VododoziZer::WindowCapture {

namespace {

bool isShownIn(const QWidget* view, const QWidget* window) {
    return view->isVisibleTo(window) && view->width() > 0 && view->height() > 0;
}

// The web views under `root` in child order, and the windows of other programs embedded there (the answer
// engine's pages); nothing below one is searched.
void webViews(QWidget* root, QList<QWidget*>& out) {
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (w->inherits("QWebEngineView") || w->inherits("QWindowContainer")) out.append(w);
        else webViews(w, out);
    }
}

// What a view shows: its own grab, or for an embedded window what the screen shows of it.
QPixmap viewPixels(QWidget* view) {
    if (!view->inherits("QWindowContainer")) return view->grab();
    QScreen* screen = view->screen();
    return screen ? screen->grabWindow(view->winId()) : QPixmap();
}

// One colour all over `rect` of `image` (in device pixels): the view drew nothing there.
bool isBlank(const QImage& image, const QRect& rect) {
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty()) return false;
    const QRgb first = image.pixel(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

} // namespace

std::optional<Shot> capture(QWidget* window, bool withImage) {
    if (!window) return std::nullopt;
    const QRect bounds = window->rect();
    if (bounds.width() <= 0 || bounds.height() <= 0) return std::nullopt;
    Shot shot;
    shot.privateRects = isFeedbackPrivate(window) ? QList<QRect>{bounds} : Privacy::rects(window);
    if (!withImage) {
        shot.scale = window->devicePixelRatioF();
        return shot;
    }

    const QPixmap base = window->grab(bounds);
    if (base.isNull()) return std::nullopt;
    QImage composed(base.size(), QImage::Format_ARGB32_Premultiplied);
    if (composed.isNull()) return std::nullopt;
    composed.setDevicePixelRatio(base.devicePixelRatio());
    QPainter painter(&composed);
    painter.fillRect(bounds, window->palette().window());
    painter.drawPixmap(bounds.topLeft(), base);
    // A web view paints through a surface of its own: where the window's grab left it blank, its own grab is drawn.
    QList<QWidget*> views;
    webViews(window, views);
    const QImage baseImage = views.isEmpty() ? QImage() : base.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = base.devicePixelRatio();
    for (QWidget* view : views) {
        if (!isShownIn(view, window)) continue;
        const QRect area(view->mapTo(window, QPoint(0, 0)), view->size());
        const QRect pixels(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)), area.size() * ratio);
        if (!isBlank(baseImage, pixels)) continue;
        const QPixmap own = viewPixels(view);
        if (!own.isNull()) painter.drawPixmap(area, own);
    }
    for (const QRect& r : shot.privateRects) painter.fillRect(r, Qt::black);
    painter.end();
    shot.image = composed;
    shot.scale = qreal(base.width()) / bounds.width();
    return shot;
}

} // namespace VododoziZer::WindowCapture
