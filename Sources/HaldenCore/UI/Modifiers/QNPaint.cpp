/*
 * Paints rounded shapes, borders, shadows and the backgrounds made of them, without keeping any
 * state. The composite looks take a view only to resolve their token colours, then build on the
 * same path, fill and stroke helpers. Helpers that change the pen, brush or clip save and restore
 * the painter. Antialiasing is left to the caller, except in the mask, which renders into an image
 * of its own.
 */
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QImage>
#include <QWidget>
#include <QPainter>

#include <algorithm>

namespace QNPaint {

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    // A 100 x 20 rectangle asked for radius 14 gets 10. The later floor at 0 covers a radius that
    // an inset has taken below zero, which gives square corners.
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, std::max<qreal>(r, 0), std::max<qreal>(r, 0));
    return path;
}

QPainterPath capsule(const QRectF& rect) { return roundedRect(rect, std::min(rect.width(), rect.height()) / 2); }

QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

void fill(QPainter& p, const QPainterPath& shape, const QColor& color) {
    if (color.alpha() == 0) return;
    p.fillPath(shape, color);
}

// A pen straddles its path, so the path moves in by half the line width and the radius shrinks
// with it. A 1 wide line on a 20 wide rectangle of radius 8 follows 0.5 to 19.5 at radius 7.5 and
// covers nothing outside 0 to 20.
void strokeInside(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width) {
    const qreal h = width / 2;
    strokeCentred(p, rect.adjusted(h, h, -h, -h), std::max<qreal>(radius - h, 0), color, width);
}

void strokeCentred(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal width) {
    // A pen of width 0 would still draw a one-pixel line in Qt, so no width has to mean no stroke.
    if (color.alpha() == 0 || width <= 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width));
    p.drawPath(roundedRect(rect, radius));
    p.restore();
}

void glassChrome(QPainter& p, const QRectF& rect, qreal radius, qreal borderWidth, const QWidget* view) {
    fill(p, roundedRect(rect, radius), QNColors::glass(view));
    strokeInside(p, rect, radius, QNColors::glassBorder(view), borderWidth);
}

void softShadow(QPainter& p, const QRectF& rect, qreal radius, qreal blur, QPointF offset, const QColor& color) {
    if (blur <= 0 || color.alpha() == 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    const int layers = 12;
    const qreal step = blur / layers;
    const QRectF base = rect.translated(offset);
    for (int i = 0; i < layers; ++i) {
        // The rings lie edge to edge across the shifted outline, from blur / 2 inside to blur / 2
        // outside. For a blur of 24 each is 2 wide, and grow runs from -11 to 11.
        const qreal grow = step * (i + 0.5) - blur / 2;
        const qreal weight = 1.0 - qreal(i) / layers;
        QColor c = color;
        // The squared weight fades the rings outwards: at a colour alpha of 0.55 the innermost
        // gets about 0.10 and the outermost under 0.001.
        c.setAlphaF(float(color.alphaF() * weight * weight * 2.2 / layers));
        p.setPen(QPen(c, step));
        p.drawPath(roundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
    p.restore();
}

void panelBackground(QPainter& p, const QRectF& panelRect, bool showShadow, const QWidget* view) {
    const qreal radius = QNLayout::panelCornerRadius;
    const QPainterPath shape = roundedRect(panelRect, radius);
    if (showShadow) {
        // Only outside the panel: its fill is not fully opaque.
        p.save();
        QPainterPath outside;
        // The 200 margin bounds how far the shadow can reach; a larger blur or offset would be cut
        // off there.
        outside.addRect(panelRect.adjusted(-200, -200, 200, 200));
        p.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
        softShadow(p, panelRect, radius, QNLayout::shadowRadius, QPointF(0, QNLayout::shadowY), QColor::fromRgbF(0, 0, 0, 0.55f));
        p.restore();
    }
    // No blur material here: a translucent layer of the background stands in for it.
    QColor material = QNColors::bg(view);
    // Both layers replace the token's own alpha. Over each other they hide 1 - 0.5 x 0.08 = 0.96
    // of what lies behind.
    material.setAlphaF(0.5f);
    fill(p, shape, material);
    QColor front = QNColors::bg(view);
    front.setAlphaF(0.92f);
    fill(p, shape, front);
    strokeInside(p, panelRect, radius, QNColors::panelBorder(view), QNLayout::borderWidth);
}

void hudBackground(QPainter& p, const QRectF& rect, const QWidget* view, std::optional<qreal> radius) {
    // The border's path is inset by half its width, and its corners must shrink as well to stay
    // concentric: a radius of 10 becomes 9.5. A capsule gets this from the smaller rectangle.
    const auto shape = [&](const QRectF& r, qreal inset) {
        return radius ? roundedRect(r, *radius - inset) : capsule(r);
    };
    fill(p, shape(rect, 0), QNColors::bg(view));
    const qreal h = 0.5;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QNColors::glassBorder(view), 1));
    p.drawPath(shape(rect.adjusted(h, h, -h, -h), h));
    p.restore();
}

QRegion shapeMask(const QPainterPath& shape, QSize size) {
    if (size.isEmpty()) return {};
    QImage coverage(size, QImage::Format_Alpha8);
    // A new QImage holds undefined pixels until it is filled.
    coverage.fill(0);
    {
        // The painter has to finish before the pixels are read, hence the scope.
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::black);
    }
    // One rectangle per run of covered pixels: a row of 0, 100, 200, 255, 90 gives a run at x 2 of
    // width 2. Going top to bottom and left to right, with a gap between runs in a row, yields the
    // sorted, non-overlapping list that QRegion::setRects requires.
    QList<QRect> runs;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = coverage.constScanLine(y);
        for (int x = 0; x < size.width();) {
            if (line[x] < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size.width() && line[x] >= 128) ++x;
            runs << QRect(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

void opaqueUnderShape(QPainter& p, const QWidget* view, const QColor& color) {
    // Without a mask nothing is filled, so the corners outside the shape stay as they are.
    if (view->window()->mask().isEmpty()) return;
    QColor opaque = color;
    opaque.setAlphaF(1);
    p.fillRect(view->rect(), opaque);
}

} // namespace QNPaint
