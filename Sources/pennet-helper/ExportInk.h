#pragma once

#include "pennet-helper/ExportPlan.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>

#include <array>

class QPainter;

namespace pennet {

using CameraRect = std::array<double, 4>; // x0, y0, x1, y1, normalised to the source

// Normalised plan positions to output pixels for one camera rectangle.
struct ExportView {
    double sourceW = 0, sourceH = 0;
    double originX = 0, originY = 0;
    double scaleX = 1, scaleY = 1;

    static ExportView make(double sourceW, double sourceH, const CameraRect& rect, double outW, double outH);
    double scale() const { return (scaleX + scaleY) / 2; }
    QPointF point(double x, double y) const { return {(x * sourceW - originX) * scaleX, (y * sourceH - originY) * scaleY}; }
};

// The camera at a time: "crop" without keyframes, else the keyframes' rectangle eased linearly.
CameraRect cameraRect(const ExportPlan& plan, double t);

// One thing to paint, in output pixels; colours carry their own opacity.
struct InkShape {
    enum class Kind { polygon, disc, ring, polyline, label };
    Kind kind = Kind::polygon;
    QColor color;
    QPolygonF points;   // polygon, polyline
    QPointF center;     // disc, ring, label
    double radius = 0;  // disc, ring
    double lineWidth = 0; // ring, polyline
    QString text;       // label
    double fontSize = 0; // label, in pixels
};

namespace ExportInk {

inline constexpr int red[3] = {255, 59, 48};

// 1 until `at`, then a smoothstep down to 0 over `over` (at least 1 ms).
double fade(double t, double at, double over);

// The pin's size factor and opacity factor `t - appeared` ms after it appeared (160 ms cubic ease-out).
struct PinPop {
    double size = 0;
    double opacity = 0;
};
PinPop pinPop(double sinceMs);

// The bold label font at `pixels`, shrunk so that `text` is at most `widest` wide.
double labelFontSize(const QString& text, double pixels, double widest);
QFont labelFont(double pixels);

// The last element whose time is at most t (the list is in time order and its first time is at most t).
template <class T, class Time> qsizetype shownAt(const QList<T>& list, double t, Time time) {
    qsizetype lo = 0, hi = list.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (time(list.at(mid)) > t) hi = mid - 1;
        else lo = mid;
    }
    return lo;
}

QList<InkShape> strokeShapes(const ExportPlan::Stroke& stroke, double t, const ExportView& view);
QList<InkShape> pinShapes(const ExportPlan::Pin& pin, double t, const ExportView& view, double pinScale);
QList<InkShape> laserShapes(const QList<std::pair<QPointF, double>>& points, double unit);
QList<InkShape> laserShapes(const ExportPlan::Laser& laser, double t, const ExportView& view, double unit);
QList<InkShape> rippleShapes(const ExportPlan::Ripple& ripple, double t, const ExportView& view, double unit);
// The drawn part of a trail's points: by point index, with a point part of the way to the next.
QPolygonF trailPath(const QPolygonF& points, double progress);
double trailOpacity(const ExportPlan::Trail& trail, double t);
QList<InkShape> trailShapes(const ExportPlan::Trail& trail, double t, const ExportView& view, double unit);
// A tapered segment with round ends.
QList<InkShape> capsule(QPointF a, QPointF b, double r0, double r1, const QColor& color);

// Every shape of the ink visible at t, in drawing order: strokes, pins, lasers, ripples, trails.
QList<InkShape> shapes(const ExportPlan::Ink& ink, double t, const ExportView& view);
void draw(QPainter& painter, const QList<InkShape>& shapes);

} // namespace ExportInk

// 72 dots per inch, so that font points are output pixels.
QImage exportCanvas(int width, int height);

} // namespace pennet
