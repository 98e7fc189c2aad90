/*
 * Works out which annotations are visible at a moment of the film and paints them onto a frame.
 * cameraRect gives the visible part of the source, ExportView::make turns it into an origin and
 * scale, and `shapes` uses that view to convert strokes, pins, lasers, ripples and trails into a
 * flat list of simple shapes in output pixels. `draw` then paints the list in order, so later
 * shapes cover earlier ones. The shape builders keep no state between frames: the same plan, time
 * and view give the same list. Text is measured and drawn at the resolution that exportCanvas
 * sets.
 */
#include "pennet-helper/ExportInk.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pennet {

namespace {

// Strokes, pins and trails whose opacity is at or below this produce no shapes at all.
constexpr double hidden = 0.002;
// At 72 dots per inch one point is one pixel, which lets labelFont pass a pixel size as a point
// size.
constexpr double dotsPerMeterAt72 = 72.0 / 0.0254;

QColor rgb(int r, int g, int b, double opacity) { return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, std::clamp(opacity, 0.0, 1.0)); }
QColor inkRed(double opacity) { return rgb(ExportInk::red[0], ExportInk::red[1], ExportInk::red[2], opacity); }
QColor white(double opacity) { return rgb(255, 255, 255, opacity); }
QColor blue(double opacity) { return rgb(0, 136, 255, opacity); }

// Eases from 0 to 1 with a level start and end: 0.25 gives 0.15625 and 0.5 gives 0.5. The argument
// must already lie within 0 to 1, as the callers ensure with std::min.
double smoothstep(double p) { return p * p * (3 - 2 * p); }

InkShape disc(QPointF c, double radius, const QColor& color) {
    InkShape s;
    s.kind = InkShape::Kind::disc;
    s.center = c;
    s.radius = radius;
    s.color = color;
    return s;
}

// The values are a flat x, y, x, y list; an odd value at the end is dropped.
QList<QPointF> pairs(const ExportView& view, const QList<double>& values) {
    QList<QPointF> points;
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) points.append(view.point(values.at(i), values.at(i + 1)));
    return points;
}

struct LaserLayer {
    double width, opacity, exponent;
    int r, g, b;
};
// Ordered from the wide, faint glow to the narrow, bright core. laserShapes appends them in this
// order, so the core ends up on top.
constexpr LaserLayer laserLayers[] = {
    {7.5, 0.08, 1.1, 255, 22, 38},
    {4.2, 0.22, 1.2, 255, 36, 48},
    {2.1, 0.78, 1.3, 255, 59, 48},
    {0.95, 0.92, 1.5, 255, 245, 245},
};

struct HeadDisc {
    double radius, opacity;
    int r, g, b;
};
constexpr HeadDisc headDiscs[] = {
    {9.5, 0.14, 255, 20, 36},
    {5.5, 0.34, 255, 36, 48},
    {3, 0.88, 255, 59, 48},
    {1.5, 1.0, 255, 255, 255},
};

// Labels are measured against this tiny canvas before a frame is at hand. It comes from
// exportCanvas, so its resolution matches canvases made there and the widths agree.
const QImage& metricsDevice() {
    static const QImage device = exportCanvas(1, 1);
    return device;
}

} // namespace

// The rectangle holds left, top, right and bottom as fractions of the source. With a source 1000
// wide, edges 0.25 and 0.75 and an output 1000 wide, the origin is 250 and the scale 1000 / 500 =
// 2. The lower limit of one source pixel prevents a division by zero for an empty rectangle.
ExportView ExportView::make(double sourceW, double sourceH, const CameraRect& rect, double outW, double outH) {
    ExportView v;
    v.sourceW = sourceW;
    v.sourceH = sourceH;
    v.originX = sourceW * rect[0];
    v.originY = sourceH * rect[1];
    v.scaleX = outW / std::max(sourceW * (rect[2] - rect[0]), 1.0);
    v.scaleY = outH / std::max(sourceH * (rect[3] - rect[1]), 1.0);
    return v;
}

// Each key is a time followed by four edges, and the keys must be in ascending order of time for
// the search to work. Without keys the fixed crop applies; before the first and after the last key
// the nearest one holds. Missing numbers read as 0.
CameraRect cameraRect(const ExportPlan& plan, double t) {
    const auto edges = [](const QList<double>& k) { return CameraRect{k.value(1), k.value(2), k.value(3), k.value(4)}; };
    const QList<QList<double>>& keys = plan.camera;
    if (keys.isEmpty()) return {plan.crop.value(0), plan.crop.value(1), plan.crop.value(2), plan.crop.value(3)};
    if (t <= keys.front().value(0)) return edges(keys.front());
    if (t >= keys.back().value(0)) return edges(keys.back());
    qsizetype lo = 0, hi = keys.size() - 1;
    // Throughout, key `lo` is at or before t and key `hi` is after it; the loop ends when they are
    // neighbours.
    while (lo < hi - 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (keys.at(mid).value(0) <= t) lo = mid;
        else hi = mid;
    }
    // Linear between the two keys: with times 1000 and 2000, t = 1250 gives 0.25, so an edge going
    // from 0 to 0.4 stands at 0.1.
    const double f = (t - keys.at(lo).value(0)) / std::max(keys.at(hi).value(0) - keys.at(lo).value(0), 0.000001);
    const CameraRect a = edges(keys.at(lo));
    const CameraRect b = edges(keys.at(hi));
    return {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]), a[3] + f * (b[3] - a[3])};
}

namespace ExportInk {

// Full opacity up to `at`, then an eased fall to 0 over `over` milliseconds, taken as at least 1
// to avoid dividing by zero. With at = 100 and over = 200, t = 150 gives 1 - 0.15625 = 0.84375.
double fade(double t, double at, double over) {
    if (t <= at) return 1;
    const double p = std::min((t - at) / std::max(over, 1.0), 1.0);
    return 1 - smoothstep(p);
}

// A quick start that slows towards full size at 160 ms. After 80 ms, pop is 1 - 0.5³ = 0.875, so
// the size is 0.95 and the opacity 0.875. Negative times aren't handled here; pinShapes returns
// before a pin's start.
PinPop pinPop(double sinceMs) {
    const double p = std::min(sinceMs / 160.0, 1.0);
    const double pop = 1 - std::pow(1 - p, 3);
    return {0.6 + 0.4 * pop, pop};
}

QFont labelFont(double pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Unhinted, so that the label grows smoothly with the pin and its width follows its size.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt refuses point sizes of zero or less, hence the small lower limit.
    font.setPointSizeF(std::max(pixels, 0.01));
    return font;
}

// Shrinks the size in proportion when the text is too wide: at 16 pixels, a text 30 wide with
// 21.45 allowed gets 16 * 21.45 / 30 = 11.44. Text that fits keeps its size.
double labelFontSize(const QString& text, double pixels, double widest) {
    const double width = QFontMetricsF(labelFont(pixels), &metricsDevice()).horizontalAdvance(text);
    return width > widest && width > 0 ? pixels * widest / width : pixels;
}

QList<InkShape> strokeShapes(const ExportPlan::Stroke& stroke, double t, const ExportView& view) {
    if (stroke.snaps.isEmpty() || stroke.snaps.front().t > t) return {};
    const double a = fade(t, stroke.fadeAt, stroke.fadeMs);
    if (a <= hidden) return {};
    // A snap holds a complete outline, so one snap is drawn rather than all up to t. Fewer than
    // six numbers are fewer than three points and enclose no area.
    const ExportPlan::Snap& snap = stroke.snaps.at(shownAt(stroke.snaps, t, [](const ExportPlan::Snap& s) { return s.t; }));
    if (snap.poly.size() < 6) return {};
    InkShape s;
    s.kind = InkShape::Kind::polygon;
    s.points = QPolygonF(pairs(view, snap.poly));
    s.color = inkRed(a);
    return {s};
}

QList<InkShape> pinShapes(const ExportPlan::Pin& pin, double t, const ExportView& view, double pinScale) {
    if (pin.t > t) return {};
    const double a = fade(t, pin.fadeAt, pin.fadeMs);
    if (a <= hidden) return {};
    const PinPop pop = pinPop(t - pin.t);
    const double s = view.scale() * pinScale * pop.size;
    const double r = 13 * s;
    const double o = a * pop.opacity;
    const QPointF c = view.point(pin.x, pin.y);
    InkShape label;
    label.kind = InkShape::Kind::label;
    label.center = c;
    label.text = QString::number(pin.n);
    label.fontSize = labelFontSize(label.text, 16 * s, 1.65 * r);
    label.color = white(o);
    // The order matters: the white disc lies beneath and shows as a rim 2.5 * s wide around the
    // red one, with the number on top. At s = 2 the radii are 31 and 26, and the number may be at
    // most 1.65 * 26 = 42.9 wide.
    return {disc(c, r + 2.5 * s, white(o)), disc(c, r, inkRed(o)), label};
}

// A segment with round ends whose half-width runs from r0 at a to r1 at b. The normal n has length
// 1: from (0, 0) to (10, 0) it is (0, 1), giving corners (0, r0), (10, r1), (10, -r1) and (0,
// -r0). Nearly coincident points skip the quad, which would need a division by their distance, and
// leave just the two discs.
QList<InkShape> capsule(QPointF a, QPointF b, double r0, double r1, const QColor& color) {
    QList<InkShape> shapes;
    const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (d > 0.001) {
        const QPointF n(-(b.y() - a.y()) / d, (b.x() - a.x()) / d);
        InkShape quad;
        quad.kind = InkShape::Kind::polygon;
        quad.points = QPolygonF({a + r0 * n, b + r1 * n, b - r1 * n, a - r0 * n});
        quad.color = color;
        shapes.append(quad);
    }
    shapes.append(disc(a, r0, color));
    shapes.append(disc(b, r1, color));
    return shapes;
}

QList<InkShape> laserShapes(const QList<std::pair<QPointF, double>>& points, double unit) {
    QList<InkShape> shapes;
    if (points.isEmpty()) return shapes;
    // Layers form the outer loop so that the whole glow lies under the whole core; going segment
    // by segment would put the glow of one segment over the core of the previous one.
    for (const LaserLayer& layer : laserLayers) {
        const double b = unit * layer.width;
        if (points.size() == 1) {
            shapes.append(disc(points.front().first, b,
                               rgb(layer.r, layer.g, layer.b, layer.opacity * std::pow(points.front().second, layer.exponent))));
            continue;
        }
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const auto& [p0, w0] = points.at(i);
            const auto& [p1, w1] = points.at(i + 1);
            const QColor color = rgb(layer.r, layer.g, layer.b, layer.opacity * std::pow((w0 + w1) / 2, layer.exponent));
            // Each point's weight narrows the beam at that point, while the opacity uses the mean
            // weight of both ends. A weight of 0.5 leaves about 0.62 of the layer's width. Weights
            // must not be negative, since these powers have fractional exponents.
            shapes += capsule(p0, p1, b * std::pow(w0, 0.7), b * std::pow(w1, 0.7), color);
        }
    }
    const auto& [head, w] = points.back();
    // The last point is the head of the beam; its discs are dropped once its weight is 0.2 or
    // less.
    if (w > 0.2)
        for (const HeadDisc& d : headDiscs) shapes.append(disc(head, d.radius * unit, rgb(d.r, d.g, d.b, d.opacity * w)));
    return shapes;
}

QList<InkShape> laserShapes(const ExportPlan::Laser& laser, double t, const ExportView& view, double unit) {
    // A laser shows only from its first to its last frame time, both included, and has no separate
    // fade here.
    if (laser.frames.isEmpty() || t < laser.frames.front().t || t > laser.frames.back().t) return {};
    const ExportPlan::LaserFrame& frame =
        laser.frames.at(shownAt(laser.frames, t, [](const ExportPlan::LaserFrame& f) { return f.t; }));
    QList<std::pair<QPointF, double>> points;
    // Points are stored as x, y and weight; an incomplete triple at the end is ignored.
    for (qsizetype i = 0; i + 2 < frame.pts.size(); i += 3)
        points.append({view.point(frame.pts.at(i), frame.pts.at(i + 1)), frame.pts.at(i + 2)});
    return laserShapes(points, unit);
}

QList<InkShape> rippleShapes(const ExportPlan::Ripple& ripple, double t, const ExportView& view, double unit) {
    // A ripple lasts 350 ms, during which b falls from 1 to 0. The radius grows quickly and then
    // slows, while the opacity falls with b². At 175 ms, b is 0.5, the radius 4 + 10 * 0.875 =
    // 12.75 units and the blue opacity 0.75 * 0.25 = 0.1875.
    const double d = t - ripple.t;
    if (d < 0 || d >= 350) return {};
    const double b = 1 - d / 350;
    const double r = unit * (4 + 10 * (1 - b * b * b));
    const QPointF c = view.point(ripple.x, ripple.y);
    InkShape outer;
    outer.kind = InkShape::Kind::ring;
    outer.center = c;
    // The white ring begins where the blue one ends: 1.1 - 0.45 and 1.3 / 2 are both 0.65 units
    // beyond r. Change the widths and this offset together.
    outer.radius = r + 1.1 * unit;
    outer.lineWidth = 0.9 * unit;
    outer.color = white(0.35 * b * b);
    InkShape inner = outer;
    inner.radius = r;
    inner.lineWidth = 1.3 * unit;
    inner.color = blue(0.75 * b * b);
    return {outer, inner};
}

// Returns the part of the trail covered so far, measured in points and not in length. With five
// points and progress 0.6, f is 2.4: the first three points are kept and one is added 40 % of the
// way to the fourth. At progress 1 the whole trail comes back with nothing added. It needs at
// least one point and progress within 0 to 1.
QPolygonF trailPath(const QPolygonF& points, double progress) {
    const qsizetype n = points.size();
    const double f = progress * double(n - 1);
    const qsizetype i = qsizetype(std::floor(f));
    QPolygonF path(points.mid(0, i + 1));
    if (i + 1 < n) path.append(points.at(i) + (f - double(i)) * (points.at(i + 1) - points.at(i)));
    return path;
}

// The finished trail stays for 100 ms after t1 and then fades for 250 ms, so it is gone at t1 +
// 350.
double trailOpacity(const ExportPlan::Trail& trail, double t) {
    if (t <= trail.t1 + 100) return 1;
    return 1 - smoothstep(std::min((t - trail.t1 - 100) / 250, 1.0));
}

QList<InkShape> trailShapes(const ExportPlan::Trail& trail, double t, const ExportView& view, double unit) {
    if (trail.t > t) return {};
    const double a = trailOpacity(trail, t);
    if (a <= hidden) return {};
    // A trail whose end isn't after its start counts as complete at once, which also avoids
    // dividing by zero.
    const double g = trail.t < trail.t1 ? std::min((t - trail.t) / (trail.t1 - trail.t), 1.0) : 1.0;
    const QPolygonF points(pairs(view, trail.pts));
    if (points.size() < 2) return {};
    const QPolygonF path = trailPath(points, g);
    InkShape under;
    under.kind = InkShape::Kind::polyline;
    under.points = path;
    under.lineWidth = 3 * unit;
    under.color = white(0.22 * a);
    InkShape line = under;
    line.lineWidth = 1.6 * unit;
    line.color = blue(0.7 * a);
    return {under, line, disc(path.front(), 1.3 * unit, blue(0.9 * a)), disc(path.back(), 2 * unit, blue(0.8 * a))};
}

// The order of these loops is the stacking order: strokes lowest, trails on top. Lasers, ripples
// and trails scale with ink.k, pins with pinScale, and strokes only with the view, since their
// outlines already include their width.
QList<InkShape> shapes(const ExportPlan::Ink& ink, double t, const ExportView& view) {
    const double unit = view.scale() * ink.k;
    QList<InkShape> all;
    for (const auto& s : ink.strokes) all += strokeShapes(s, t, view);
    for (const auto& p : ink.pins) all += pinShapes(p, t, view, ink.pinScale);
    for (const auto& l : ink.lasers) all += laserShapes(l, t, view, unit);
    for (const auto& r : ink.ripples) all += rippleShapes(r, t, view, unit);
    for (const auto& tr : ink.trails) all += trailShapes(tr, t, view, unit);
    return all;
}

// Changes the painter's pen, brush, font and render hints and doesn't restore them.
void draw(QPainter& painter, const QList<InkShape>& shapes) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const InkShape& s : shapes) {
        switch (s.kind) {
        case InkShape::Kind::polygon:
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.color);
            // Winding fill keeps an outline solid where it crosses itself in the same direction;
            // the default odd-even rule would leave holes there.
            painter.drawPolygon(s.points, Qt::WindingFill);
            break;
        case InkShape::Kind::disc:
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.color);
            painter.drawEllipse(s.center, s.radius, s.radius);
            break;
        case InkShape::Kind::ring:
        case InkShape::Kind::polyline: {
            QPen pen(s.color, s.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (s.kind == InkShape::Kind::ring) painter.drawEllipse(s.center, s.radius, s.radius);
            else painter.drawPolyline(s.points);
            break;
        }
        case InkShape::Kind::label: {
            const QFont font = labelFont(s.fontSize);
            const QFontMetricsF metrics(font, painter.device());
            const double w = metrics.horizontalAdvance(s.text);
            const double h = metrics.height();
            painter.setFont(font);
            painter.setPen(s.color);
            // drawText takes the left end of the baseline. Half the height above the centre is the
            // top of the line, and adding the ascent leads down to the baseline.
            painter.drawText(QPointF(s.center.x() - w / 2, s.center.y() - h / 2 + metrics.ascent()), s.text);
            break;
        }
        }
    }
}

} // namespace ExportInk

// The new image's pixels are uninitialised, so a caller has to fill it before painting on it. The
// resolution is stored in whole dots per metre, 2834.65 becoming 2835.
QImage exportCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(dotsPerMeterAt72)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMeterAt72)));
    return image;
}

} // namespace pennet
