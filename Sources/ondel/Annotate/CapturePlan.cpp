#include "ondel/Annotate/CapturePlan.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>

namespace ondel::CapturePlan {

namespace {

constexpr qint64 snapEveryMs = 33;
constexpr double strokeStepPx = 3;
constexpr qint64 laserFrameMs = 33;
constexpr qint64 laserMemoryMs = 500;
constexpr qint64 trailLeadMs = 600;
constexpr double trailShortestPx = 24;
constexpr int capPoints = 6;
constexpr int laserMostPoints = 40;

struct Frame {
    QRectF area;
    QPointF norm(QPointF p) const { return {(p.x() - area.x()) / area.width(), (p.y() - area.y()) / area.height()}; }
};

// The pointer's path while `hold` lasted: where it was when the keys went down, every sample until they came
// up, and where it was then. A sample of the same millisecond as a key may be from before or after it; the key's
// own place stands for it.
QList<PointerWatch::Sample> pathDuring(const CaptureLog& log, const CaptureLog::Hold& hold) {
    QList<PointerWatch::Sample> path{{hold.startMs, hold.at}};
    for (const auto& s : log.trail)
        if (s.ms > hold.startMs && (s.ms < hold.endMs || (!hold.endAt && s.ms == hold.endMs))) path.append(s);
    if (hold.endAt && path.constLast().at != *hold.endAt) path.append({hold.endMs, *hold.endAt});
    return path;
}

// Five decimals are a fiftieth of a pixel on a 4K screen, and keep the plan small.
double rounded(double v) { return std::round(v * 1e5) / 1e5; }

QJsonArray flat(const QList<QPointF>& points, const Frame& frame) {
    QJsonArray out;
    for (const QPointF& p : points) {
        const QPointF n = frame.norm(p);
        out.append(rounded(n.x()));
        out.append(rounded(n.y()));
    }
    return out;
}

QJsonArray strokes(const CaptureLog& log, const Frame& frame, double radius) {
    QJsonArray out;
    for (const auto& hold : log.strokes) {
        const auto path = pathDuring(log, hold);
        QJsonArray snaps;
        QList<QPointF> points;
        qint64 lastSnap = -snapEveryMs;
        for (qsizetype i = 0; i < path.size(); ++i) {
            const bool last = i + 1 == path.size();
            if (points.isEmpty() || last || QLineF(points.constLast(), path[i].at).length() >= strokeStepPx)
                points.append(path[i].at);
            // Each snapshot holds the whole outline: a long stroke is snapped less often, so the plan stays small.
            const qint64 every = std::max<qint64>(snapEveryMs, snapEveryMs * points.size() / 100);
            if (!last && path[i].ms - lastSnap < every) continue;
            lastSnap = path[i].ms;
            snaps.append(QJsonObject{{QStringLiteral("t"), double(path[i].ms)},
                                     {QStringLiteral("poly"), flat(outline(points, radius), frame)}});
        }
        out.append(QJsonObject{{QStringLiteral("snaps"), snaps},
                               {QStringLiteral("fadeAt"), double(hold.endMs + strokeStaysMs)},
                               {QStringLiteral("fadeMs"), double(strokeFadeMs)}});
    }
    return out;
}

QJsonArray pins(const CaptureLog& log, const Frame& frame) {
    QJsonArray out;
    qint64 n = 0;
    for (const auto& pin : log.pins) {
        const QPointF p = frame.norm(pin.at);
        out.append(QJsonObject{{QStringLiteral("x"), rounded(p.x())}, {QStringLiteral("y"), rounded(p.y())}, {QStringLiteral("n"), ++n},
                               {QStringLiteral("t"), double(pin.ms)}, {QStringLiteral("fadeAt"), double(pin.ms + pinStaysMs)},
                               {QStringLiteral("fadeMs"), double(pinFadeMs)}});
    }
    return out;
}

QJsonArray lasers(const CaptureLog& log, const Frame& frame) {
    QJsonArray out;
    for (const auto& hold : log.lasers) {
        const auto path = pathDuring(log, hold);
        QJsonArray frames;
        for (qint64 t = hold.startMs; t <= hold.endMs + laserTailMs; t += laserFrameMs) {
            QList<std::pair<QPointF, double>> visible;
            QPointF current = path.first().at;
            for (const auto& s : path) {
                if (s.ms > t) break;
                current = s.at;
                const qint64 age = t - s.ms;
                if (age < laserMemoryMs) visible.append({s.at, 1.0 - double(age) / laserMemoryMs});
            }
            // A pointer held still while the keys are down keeps its glowing head.
            if (t <= hold.endMs) visible.append({current, 1.0});
            const qsizetype step = std::max<qsizetype>(1, (visible.size() + laserMostPoints - 1) / laserMostPoints);
            QJsonArray pts;
            for (qsizetype i = 0; i < visible.size(); ++i) {
                if (i % step != 0 && i + 1 != visible.size()) continue;
                const QPointF n = frame.norm(visible[i].first);
                pts.append(rounded(n.x()));
                pts.append(rounded(n.y()));
                pts.append(rounded(visible[i].second));
            }
            frames.append(QJsonObject{{QStringLiteral("t"), double(t)}, {QStringLiteral("pts"), pts}});
        }
        out.append(QJsonObject{{QStringLiteral("frames"), frames}});
    }
    return out;
}

QJsonArray ripples(const CaptureLog& log, const Frame& frame) {
    QJsonArray out;
    for (const auto& click : log.clicks) {
        const QPointF p = frame.norm(click.at);
        out.append(QJsonObject{{QStringLiteral("x"), rounded(p.x())}, {QStringLiteral("y"), rounded(p.y())}, {QStringLiteral("t"), double(click.ms)}});
    }
    return out;
}

QJsonArray trails(const CaptureLog& log, const Frame& frame) {
    QJsonArray out;
    for (const auto& click : log.clicks) {
        QList<QPointF> points;
        qint64 first = click.ms;
        for (const auto& s : log.trail) {
            if (s.ms < click.ms - trailLeadMs || s.ms > click.ms) continue;
            if (points.isEmpty()) first = s.ms;
            points.append(s.at);
        }
        if (points.isEmpty() || points.constLast() != click.at) points.append(click.at);
        double length = 0;
        for (qsizetype i = 1; i < points.size(); ++i) length += QLineF(points[i - 1], points[i]).length();
        if (length < trailShortestPx) continue;
        out.append(QJsonObject{{QStringLiteral("pts"), flat(points, frame)},
                               {QStringLiteral("t"), double(first)},
                               {QStringLiteral("t1"), double(click.ms)}});
    }
    return out;
}

double smoothstep(double p) { return p * p * (3 - 2 * p); }

QRectF lerp(const QRectF& a, const QRectF& b, double f) {
    return QRectF(QPointF(a.left() + f * (b.left() - a.left()), a.top() + f * (b.top() - a.top())),
                  QPointF(a.right() + f * (b.right() - a.right()), a.bottom() + f * (b.bottom() - a.bottom())));
}

// The smallest rectangle holding both; unlike QRectF::united, a rectangle of no size (a point) counts.
QRectF unite(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

struct Key {
    qint64 t;
    QRectF view;
};

// Where the camera is at `t`: between two keys on the line between them, as the export reads them.
QRectF cameraAt(const QList<Key>& keys, qint64 t) {
    if (t <= keys.first().t) return keys.first().view;
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (keys[i].t >= t)
            return lerp(keys[i - 1].view, keys[i].view, double(t - keys[i - 1].t) / double(std::max<qint64>(keys[i].t - keys[i - 1].t, 1)));
    return keys.last().view;
}

// Eases to `to` from wherever the camera is at `start`, arriving `length` later, in keyframes 50 ms apart. A move
// under way at `start` is cut off there, so the camera turns instead of jumping; the new ease begins at the last
// key before then (at most a step earlier) when the camera was moving.
void easeTo(QList<Key>& keys, const QRectF& to, qint64 start, qint64 length) {
    constexpr qint64 stepMs = 50;
    const QRectF here = cameraAt(keys, start);
    while (keys.size() > 1 && keys.last().t > start) keys.removeLast();
    const bool moving = keys.last().view != here;
    if (!moving && keys.last().t < start) keys.append({start, here});
    const Key from = keys.last();
    const qint64 end = start + length;
    for (qint64 t = from.t + stepMs; t < end; t += stepMs)
        keys.append({t, lerp(from.view, to, smoothstep(double(t - from.t) / double(end - from.t)))});
    keys.append({end, to});
}

struct Moment {
    qint64 startMs;
    qint64 endMs;
    qint64 shownUntilMs; // when its ink is gone from the movie
    QRectF interest;
    bool stroke = false;
};

// How far apart in time two moments are; 0 when they overlap.
qint64 apart(const Moment& a, const Moment& b) { return std::max<qint64>(0, std::max(a.startMs, b.startMs) - std::min(a.endMs, b.endMs)); }

// What the camera shows for each moment: a stroke whole, together with the strokes, pins and clicks near it in time
// (before the camera would ease back between them), and those near them in turn, so that it stays on them all.
QList<QRectF> interests(const QList<Moment>& moments) {
    QList<qsizetype> group(moments.size());
    std::iota(group.begin(), group.end(), 0);
    const auto root = [&](qsizetype i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (qsizetype i = 0; i < moments.size(); ++i)
        for (qsizetype j = i + 1; j < moments.size(); ++j)
            if ((moments[i].stroke || moments[j].stroke) && apart(moments[i], moments[j]) <= pauseMs) group[root(j)] = root(i);
    QList<std::optional<QRectF>> box(moments.size());
    for (qsizetype i = 0; i < moments.size(); ++i) {
        std::optional<QRectF>& b = box[root(i)];
        b = b ? unite(*b, moments[i].interest) : moments[i].interest;
    }
    QList<QRectF> out;
    for (qsizetype i = 0; i < moments.size(); ++i) out.append(*box[root(i)]);
    return out;
}

// One zoom of the camera: it sets off `easeMs` before its first moment, arrives with it and holds until the next
// zoom or the ease back sets off. What it shows holds its moments and every mark on screen while it moves or holds.
struct Zoom {
    qint64 moveMs;
    qint64 arriveMs;
    QRectF need;
    qint64 holdsUntilMs = 0;
    bool easesBackAfter = false;
};

QList<Zoom> zooms(const QList<Moment>& moments, const QList<QRectF>& shows) {
    QList<Zoom> out;
    qint64 busyUntil = -1; // end of the latest moment
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        const qint64 move = std::max<qint64>(0, m.startMs - easeMs);
        // A moment that would set the camera off before it has arrived for the last one joins that zoom: a move
        // cut short would leave what appears meanwhile between two views.
        if (!out.isEmpty() && move < out.last().arriveMs) {
            out.last().need = unite(out.last().need, shows[i]);
        } else {
            if (!out.isEmpty()) {
                out.last().easesBackAfter = move > busyUntil + pauseMs;
                out.last().holdsUntilMs = out.last().easesBackAfter ? busyUntil + pauseMs : move;
            }
            out.append({move, m.startMs, shows[i]});
        }
        busyUntil = std::max(busyUntil, m.endMs);
    }
    if (!out.isEmpty()) {
        out.last().holdsUntilMs = busyUntil + pauseMs;
        out.last().easesBackAfter = true;
    }
    // The whole view eased back to shows everything; a zoom shows what is on screen from its setting off (and the
    // key before, where a move under way turns) until the camera sets off again.
    constexpr qint64 turnMs = 50;
    for (Zoom& z : out)
        for (const Moment& m : moments)
            if (m.startMs <= z.holdsUntilMs && m.shownUntilMs >= z.moveMs - turnMs) z.need = unite(z.need, m.interest);
    return out;
}

} // namespace

QList<QPointF> outline(const QList<QPointF>& given, double radius) {
    QList<QPointF> points;
    for (const QPointF& p : given)
        if (points.isEmpty() || QLineF(points.constLast(), p).length() >= 0.5) points.append(p);
    QList<QPointF> out;
    if (points.isEmpty()) return out;
    const double pi = std::numbers::pi;
    if (points.size() == 1) {
        for (int k = 0; k < 12; ++k)
            out.append(points[0] + radius * QPointF(std::cos(2 * pi * k / 12), std::sin(2 * pi * k / 12)));
        return out;
    }
    const qsizetype n = points.size();
    QList<QPointF> tangents;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = points[std::min(i + 1, n - 1)] - points[std::max<qsizetype>(i - 1, 0)];
        const double length = std::hypot(d.x(), d.y());
        tangents.append(length > 0 ? d / length : QPointF(1, 0));
    }
    const auto normal = [&](qsizetype i) { return QPointF(-tangents[i].y(), tangents[i].x()); };
    // Round start: from the right side around the back to the left side.
    for (int k = 0; k <= capPoints; ++k) {
        const double a = pi * k / capPoints;
        out.append(points[0] + radius * (-std::cos(a) * normal(0) - std::sin(a) * tangents[0]));
    }
    for (qsizetype i = 1; i < n - 1; ++i) out.append(points[i] + radius * normal(i));
    // Round end: from the left side around the front to the right side.
    for (int k = 0; k <= capPoints; ++k) {
        const double a = pi * k / capPoints;
        out.append(points[n - 1] + radius * (std::cos(a) * normal(n - 1) + std::sin(a) * tangents[n - 1]));
    }
    for (qsizetype i = n - 2; i >= 1; --i) out.append(points[i] - radius * normal(i));
    return out;
}

QRectF viewAround(const QRectF& interest) {
    const double size = std::min(1.0, std::max({zoomedSize, interest.width() + 0.1, interest.height() + 0.1}));
    const QPointF centre = interest.center();
    const double x0 = std::clamp(centre.x() - size / 2, 0.0, 1.0 - size);
    const double y0 = std::clamp(centre.y() - size / 2, 0.0, 1.0 - size);
    return QRectF(x0, y0, size, size);
}

QJsonArray camera(const CaptureLog& log) {
    if (!log.followCamera) return {};
    const Frame frame{QRectF(log.area)};
    QList<Moment> moments;
    const auto point = [&](QPointF p) { return QRectF(frame.norm(p), QSizeF(0, 0)); };
    for (const auto& c : log.clicks) moments.append({c.ms, c.ms, c.ms + rippleMs, point(c.at)});
    for (const auto& p : log.pins) moments.append({p.ms, p.ms, p.ms + pinStaysMs + pinFadeMs, point(p.at)});
    for (const auto& s : log.strokes) {
        QRectF box = point(s.at);
        for (const auto& sample : pathDuring(log, s)) box = unite(box, point(sample.at));
        moments.append({s.startMs, s.endMs, s.endMs + strokeStaysMs + strokeFadeMs, box, true});
    }
    if (moments.isEmpty()) return {};
    std::sort(moments.begin(), moments.end(), [](const Moment& a, const Moment& b) { return a.startMs < b.startMs; });

    const QRectF full(0, 0, 1, 1);
    QList<Key> keys{{0, full}};
    QRectF shown = full; // where the latest move goes
    for (const Zoom& z : zooms(moments, interests(moments))) {
        const QRectF target = viewAround(z.need);
        // Still easing back to the same view when the zoom's moment comes: it gets there in time.
        if (target != shown || keys.last().t > z.arriveMs) {
            easeTo(keys, target, z.moveMs, easeMs);
            shown = target;
        }
        if (z.easesBackAfter && shown != full) {
            easeTo(keys, full, std::max(keys.last().t, z.holdsUntilMs), easeBackMs);
            shown = full;
        }
    }
    QJsonArray out;
    for (const Key& k : keys)
        out.append(QJsonArray{double(k.t), rounded(k.view.left()), rounded(k.view.top()), rounded(k.view.right()), rounded(k.view.bottom())});
    return out;
}

QJsonObject build(const CaptureLog& log) {
    const Frame frame{QRectF(log.area)};
    const double h = log.area.height();
    QJsonObject ink{{QStringLiteral("k"), h / 540.0},
                    {QStringLiteral("pinScale"), h / 720.0},
                    {QStringLiteral("strokes"), strokes(log, frame, std::max(2.0, h / 270.0))},
                    {QStringLiteral("pins"), pins(log, frame)},
                    {QStringLiteral("lasers"), lasers(log, frame)},
                    {QStringLiteral("ripples"), ripples(log, frame)},
                    {QStringLiteral("trails"), trails(log, frame)}};
    QJsonObject plan{{QStringLiteral("video"), log.video},
                     {QStringLiteral("out"), log.out},
                     {QStringLiteral("audioStartMs"), 0},
                     {QStringLiteral("audioLengthMs"), log.sound ? log.durationMs : 0},
                     {QStringLiteral("width"), log.area.width()},
                     {QStringLiteral("height"), log.area.height()},
                     {QStringLiteral("fps"), log.fps},
                     {QStringLiteral("codec"), QStringLiteral("h264")},
                     {QStringLiteral("durationMs"), log.durationMs},
                     {QStringLiteral("crop"), QJsonArray{0, 0, 1, 1}},
                     {QStringLiteral("ink"), ink}};
    if (log.sound) plan.insert(QStringLiteral("audio"), log.video);
    const QJsonArray keys = camera(log);
    if (!keys.isEmpty()) plan.insert(QStringLiteral("camera"), keys);
    return plan;
}

} // namespace ondel::CapturePlan
