/*
 * Tests how a capture's log of clicks, pins, strokes, laser use and pointer samples becomes the
 * export plan for the movie. Positions go in as desktop pixels and come out as shares of the
 * recorded area from 0 to 1; times stay in milliseconds. A plan is written as JSON and read with
 * the helper's own decoder, so both sides of the format are tested together. The later tests
 * follow the camera and the drawn shapes frame by frame to see that marks stay in view and that
 * the camera does not jump.
 */
#include "ondel/Annotate/CapturePlan.h"

#include "pennet-helper/ExportInk.h"
#include "pennet-helper/ExportPlan.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLineF>
#include <QPolygonF>

#include <cstdio>
#include <functional>
#include <numbers>

namespace {

using ondel::CaptureLog;
using Sample = ondel::PointerWatch::Sample;
namespace CapturePlan = ondel::CapturePlan;

// A capture of the right-hand monitor of two (1920 x 1080 at x = 1920), five seconds long.
CaptureLog rightMonitor() {
    CaptureLog log;
    log.video = QStringLiteral("/v/Capture.recording.mkv");
    log.out = QStringLiteral("/v/Capture.mp4");
    // The area starts at x = 1920, so points in the log carry that offset: 1920 + 960 is the
    // middle of the recorded width, 0.5 in the plan.
    log.area = QRect(1920, 0, 1920, 1080);
    log.durationMs = 5000;
    log.sound = true;
    return log;
}

// The helper's own reader and its checks take the plan.
pennet::ExportPlan readBack(const QJsonObject& plan) {
    // Problems are reported with EXPECT, since ASSERT cannot be used in a function that returns a
    // value. A plan that cannot be decoded comes back empty, and the calling test goes on with it.
    const auto decoded = pennet::ExportPlan::decode(QJsonDocument(plan).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().errorDescription.toStdString());
    if (!decoded) return {};
    const auto checked = decoded->check();
    EXPECT_TRUE(checked.has_value()) << (checked ? "" : checked.error().errorDescription.toStdString());
    return *decoded;
}

// Turns point i of a flat x, y, x, y list back into desktop pixels. On the right-hand monitor an x
// of 0.25 becomes 0.25 * 1920 + 1920 = 2400.
QPointF pixel(const QList<double>& flat, qsizetype i, const QRect& area) {
    return {flat[2 * i] * area.width() + area.x(), flat[2 * i + 1] * area.height() + area.y()};
}

TEST(CapturePlan, ThePlanIsOnTheRecordingsTimelineInPositionsOfTheRecordedScreen) {
    CaptureLog log = rightMonitor();
    // The second click is at (3840 - 192 - 1920) / 1920 = 0.9 and 108 / 1080 = 0.1.
    log.clicks = {{1200, QPointF(1920 + 960, 540)}, {3000, QPointF(3840 - 192, 108)}};
    // The second pin lies on the bottom edge, which gives exactly 1.0 and still has to pass the
    // helper's checks.
    log.pins = {{800, QPointF(1920 + 480, 270)}, {900, QPointF(1920, 1080)}};
    const auto plan = readBack(CapturePlan::build(log));

    EXPECT_EQ(plan.video, log.video);
    EXPECT_EQ(plan.out, log.out);
    EXPECT_EQ(plan.audio, log.video); // the recording's own microphone
    EXPECT_EQ(plan.audioStartMs, 0);
    EXPECT_EQ(plan.audioLengthMs, 5000);
    EXPECT_EQ(plan.width, 1920);
    EXPECT_EQ(plan.height, 1080);
    EXPECT_EQ(plan.fps, 30);
    EXPECT_EQ(plan.durationMs, 5000);
    EXPECT_EQ(plan.crop, (QList<double>{0, 0, 1, 1}));
    ASSERT_EQ(plan.ink.ripples.size(), 2);
    EXPECT_DOUBLE_EQ(plan.ink.ripples[0].x, 0.5);
    EXPECT_DOUBLE_EQ(plan.ink.ripples[0].y, 0.5);
    EXPECT_DOUBLE_EQ(plan.ink.ripples[0].t, 1200);
    EXPECT_DOUBLE_EQ(plan.ink.ripples[1].x, 0.9);
    EXPECT_DOUBLE_EQ(plan.ink.ripples[1].y, 0.1);
    ASSERT_EQ(plan.ink.pins.size(), 2);
    // Pins are numbered from 1 in the order of the log.
    EXPECT_EQ(plan.ink.pins[0].n, 1);
    EXPECT_EQ(plan.ink.pins[1].n, 2);
    EXPECT_DOUBLE_EQ(plan.ink.pins[0].x, 0.25);
    EXPECT_DOUBLE_EQ(plan.ink.pins[1].y, 1.0);
    EXPECT_DOUBLE_EQ(plan.ink.pins[0].t, 800);
    EXPECT_GT(plan.ink.pins[0].fadeAt, 800);
    // Sizes follow the screen: at 1080 lines the ink unit is 2 pixels.
    EXPECT_DOUBLE_EQ(plan.ink.k, 2);
}

TEST(CapturePlan, WithoutSoundTheMovieIsSilentAndWithoutTheCameraItStaysOnTheWholeScreen) {
    CaptureLog log = rightMonitor();
    log.sound = false;
    log.followCamera = false;
    log.clicks = {{1200, QPointF(2000, 500)}};
    // Looked at as JSON, where a missing key can be told from an empty value, and then read back
    // to see that the helper accepts a plan without those keys.
    const QJsonObject json = CapturePlan::build(log);
    EXPECT_FALSE(json.contains("audio"));
    EXPECT_EQ(json.value("audioLengthMs").toInteger(), 0);
    EXPECT_FALSE(json.contains("camera"));
    readBack(json);
}

TEST(CapturePlan, AStrokeGrowsInSnapshotsWhoseOutlineCoversThePenPathAndStaysAfterThePenIsLifted) {
    CaptureLog log = rightMonitor();
    log.followCamera = false;
    // The pen keys go down at (2000, 300); the pointer moves right, then down, and the keys come up at (2300, 600),
    // a place the trail's samples have not reached yet.
    for (int i = 1; i <= 55; ++i) log.trail.append({1000 + 10 * i, QPointF(2000 + std::min(i, 30) * 10, 300 + std::max(0, i - 30) * 10)});
    log.trail.append({1600, QPointF(3000, 900)}); // in the millisecond the keys came up: the keys' place stands
    // The last regular sample is i = 55: 1550 ms at (2300, 550). The stroke's own end position has
    // to supply the remaining 50 pixels.
    log.strokes = {{1000, 1600, QPointF(2000, 300), QPointF(2300, 600)}};
    const auto plan = readBack(CapturePlan::build(log));

    ASSERT_EQ(plan.ink.strokes.size(), 1);
    const auto& stroke = plan.ink.strokes[0];
    ASSERT_GE(stroke.snaps.size(), 10);
    EXPECT_DOUBLE_EQ(stroke.snaps.first().t, 1000);
    EXPECT_DOUBLE_EQ(stroke.snaps.last().t, 1600);
    for (qsizetype i = 1; i < stroke.snaps.size(); ++i) {
        // Times rise strictly, and an outline has at least as many coordinates as the one before
        // it: a snapshot holds the stroke up to its time, not just the new part.
        EXPECT_LT(stroke.snaps[i - 1].t, stroke.snaps[i].t);
        EXPECT_GE(stroke.snaps[i].poly.size(), stroke.snaps[i - 1].poly.size());
    }
    EXPECT_DOUBLE_EQ(stroke.fadeAt, 1600 + CapturePlan::strokeStaysMs);

    QPolygonF outline;
    // The list is flat, two numbers a point, so its size is halved to count the points.
    for (qsizetype i = 0; i < stroke.snaps.last().poly.size() / 2; ++i) outline.append(pixel(stroke.snaps.last().poly, i, log.area));
    const QRectF box = outline.boundingRect();
    // The pen's radius, 4 pixels at 1080 lines, which the outline adds on each side of the path.
    const double r = 1080 / 270.0;
    EXPECT_NEAR(box.left(), 2000 - r, 0.1);
    EXPECT_NEAR(box.top(), 300 - r, 0.1);
    EXPECT_NEAR(box.right(), 2300 + r, 0.1);
    EXPECT_NEAR(box.bottom(), 600 + r, 0.1);
    // The winding rule takes places that an outline covers twice, as can happen at a bend, as
    // inside; the odd-even rule would leave holes there.
    for (const QPointF& on : {QPointF(2000, 300), QPointF(2150, 300), QPointF(2300, 300), QPointF(2300, 450), QPointF(2300, 600)})
        EXPECT_TRUE(outline.containsPoint(on, Qt::WindingFill)) << on.x() << "," << on.y();
    // (2150, 310) is 10 pixels from the path, beyond the radius of 4. (2150, 450) lies halfway
    // between the two ends and would be inside if the outline were closed straight across the
    // bend. (3000, 900) is the late sample that must not be drawn.
    for (const QPointF& off : {QPointF(2150, 310), QPointF(2150, 450), QPointF(3000, 900)})
        EXPECT_FALSE(outline.containsPoint(off, Qt::WindingFill)) << off.x() << "," << off.y();
}

TEST(CapturePlan, TheOutlineOfOnePointIsACircleAndOfALineARoundedBand) {
    // A single point has no direction, so the outline is a full circle of radius 3 around it.
    const QPolygonF dot(CapturePlan::outline({QPointF(10, 10)}, 3));
    for (const QPointF& p : dot) EXPECT_NEAR(std::hypot(p.x() - 10, p.y() - 10), 3, 1e-9);
    EXPECT_GE(dot.size(), 8);

    // The point at 0.2 is much closer to the first than the radius and must not distort the band.
    // The box is 100 + 2 * 5 wide and 2 * 5 high.
    const QPolygonF band(CapturePlan::outline({QPointF(0, 0), QPointF(0.2, 0), QPointF(50, 0), QPointF(100, 0)}, 5));
    EXPECT_EQ(band.boundingRect(), QRectF(-5, -5, 110, 10));
    EXPECT_TRUE(band.containsPoint(QPointF(-4, 0), Qt::WindingFill));   // the round start
    // This point is about 5.66 from the start of the line: outside the radius of 5, though inside
    // the bounding box.
    EXPECT_FALSE(band.containsPoint(QPointF(-4, 4), Qt::WindingFill));  // ... is round, not square
    EXPECT_TRUE(CapturePlan::outline({}, 5).isEmpty());
}

TEST(CapturePlan, TheLaserGlowsAtThePointerWhileHeldAndItsTraceFadesAfter) {
    CaptureLog log = rightMonitor();
    log.followCamera = false;
    log.trail = {{1100, QPointF(2100, 500)}, {1200, QPointF(2200, 500)}};
    // Without an end position, the last sample, (2200, 500), stands until the release at 1500 ms.
    log.lasers = {{1000, 1500, QPointF(2000, 500), std::nullopt}};
    const auto plan = readBack(CapturePlan::build(log));
    ASSERT_EQ(plan.ink.lasers.size(), 1);
    const auto& frames = plan.ink.lasers[0].frames;
    EXPECT_DOUBLE_EQ(frames.first().t, 1000);
    // 33 ms is about one frame at 30 a second, so the frames may stop at most that much before the
    // tail ends.
    EXPECT_GE(frames.last().t, 1500 + CapturePlan::laserTailMs - 33);
    for (const auto& frame : frames) {
        // Three numbers a point: x, y and strength, with the newest point last.
        const auto& pts = frame.pts;
        if (frame.t <= 1500) {
            // The newest point is where the pointer is, at full strength: the head shows.
            ASSERT_GE(pts.size(), 3);
            // The shares of the width for 2000, 2100 and 2200, for example (2100 - 1920) / 1920 =
            // 0.09375. Each position holds from its sample's time until the next sample.
            const double x = frame.t < 1100 ? 0.04167 : frame.t < 1200 ? 0.09375 : 0.14583;
            EXPECT_NEAR(pts[pts.size() - 3], x, 1e-4) << frame.t;
            EXPECT_DOUBLE_EQ(pts.last(), 1.0);
        } else {
            for (qsizetype i = 2; i < pts.size(); i += 3) EXPECT_LT(pts[i], 1.0) << frame.t;
        }
        for (qsizetype i = 2; i + 3 < pts.size(); i += 3) EXPECT_LE(pts[i], pts[i + 3]) << "oldest first";
    }
    EXPECT_TRUE(frames.last().pts.isEmpty() || frames.last().pts.last() <= 0.2) << "no head at the end";
}

TEST(CapturePlan, AClickAfterAMoveGetsTheTrailLeadingToItAndAClickInPlaceNone) {
    CaptureLog log = rightMonitor();
    log.followCamera = false;
    // The window before the first click runs from 400 to 1000 ms, so the sample at 100 is left out
    // and the trail has three points, six numbers. There is no sample in the 600 ms before the
    // second click, so that one gets a ripple but no trail.
    log.trail = {{100, QPointF(2000, 100)}, {700, QPointF(2000, 100)}, {800, QPointF(2100, 100)}, {900, QPointF(2200, 200)}};
    log.clicks = {{1000, QPointF(2200, 200)}, {3000, QPointF(2200, 200)}};
    const auto plan = readBack(CapturePlan::build(log));
    ASSERT_EQ(plan.ink.trails.size(), 1);
    EXPECT_DOUBLE_EQ(plan.ink.trails[0].t, 700); // the 600 ms before the click
    EXPECT_DOUBLE_EQ(plan.ink.trails[0].t1, 1000);
    EXPECT_EQ(plan.ink.trails[0].pts.size(), 6);
    EXPECT_EQ(plan.ink.ripples.size(), 2);
}

// Works out the view at time t from keyframes of the form time, left, top, right, bottom, moving
// in a straight line between two of them: halfway between an edge at 0 and one at 0.4 is 0.2.
// Before the first key and after the last one the nearest key holds. The list must not be empty.
QRectF cameraAt(const pennet::ExportPlan& plan, double t) {
    const auto& keys = plan.camera;
    if (t <= keys.first()[0]) return QRectF(QPointF(keys.first()[1], keys.first()[2]), QPointF(keys.first()[3], keys.first()[4]));
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (keys[i][0] >= t) {
            // The lower bound keeps two keys at the same time from causing a division by zero.
            const double f = (t - keys[i - 1][0]) / std::max(keys[i][0] - keys[i - 1][0], 1e-6);
            const auto edge = [&](int e) { return keys[i - 1][e] + f * (keys[i][e] - keys[i - 1][e]); };
            return QRectF(QPointF(edge(1), edge(2)), QPointF(edge(3), edge(4)));
        }
    return QRectF(QPointF(keys.last()[1], keys.last()[2]), QPointF(keys.last()[3], keys.last()[4]));
}

// Compares the four edges rather than position and size, within 0.0001 of the frame, which is
// about 0.2 pixels of 1920.
bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.left() - b.left()) < 1e-4 && std::abs(a.top() - b.top()) < 1e-4 && std::abs(a.right() - b.right()) < 1e-4
           && std::abs(a.bottom() - b.bottom()) < 1e-4;
}

TEST(CapturePlan, TheCameraSnapsToAClickStaysThroughTheNextAndEasesBackAfterAPause) {
    CaptureLog log = rightMonitor();
    log.durationMs = 20000;
    // As shares, the clicks are at (0.9, 0.9) and (0.5, 0.5). A view of 0.6 around the first would
    // run from 0.6 to 1.2, so it is moved back to 0.4 to 1.0.
    log.clicks = {{2000, QPointF(1920 + 1728, 972)}, {3000, QPointF(1920 + 960, 540)}};
    const auto plan = readBack(CapturePlan::build(log));
    ASSERT_FALSE(plan.camera.isEmpty());
    for (qsizetype i = 1; i < plan.camera.size(); ++i) EXPECT_LE(plan.camera[i - 1][0], plan.camera[i][0]);

    const QRectF full(0, 0, 1, 1);
    const QRectF corner(0.4, 0.4, 0.6, 0.6); // (0.9, 0.9) zoomed, kept inside the frame
    const QRectF middle(0.2, 0.2, 0.6, 0.6);
    EXPECT_TRUE(near(cameraAt(plan, 0), full));
    // The move in takes place before the click, so that the zoom is complete when the click
    // happens.
    EXPECT_TRUE(near(cameraAt(plan, 2000 - CapturePlan::easeMs), full));
    EXPECT_TRUE(near(cameraAt(plan, 2000), corner));
    EXPECT_TRUE(near(cameraAt(plan, 2500), corner)) << "no easing back between clicks a second apart";
    EXPECT_TRUE(near(cameraAt(plan, 3000), middle));
    // The pause is counted from the last click. Only then does the way back begin, and it takes
    // easeBackMs.
    EXPECT_TRUE(near(cameraAt(plan, 3000 + CapturePlan::pauseMs), middle));
    EXPECT_TRUE(near(cameraAt(plan, 3000 + CapturePlan::pauseMs + CapturePlan::easeBackMs), full));
    EXPECT_TRUE(near(cameraAt(plan, 19000), full));
}

// A 1280 x 720 screen; a stroke drawn through `corners` from `startMs`, a sample every 10 ms at the hand's pace of
// 1.2 pixels a millisecond.
struct Drawing {
    CaptureLog log;
    QList<QPointF> points; // every point the pen went through

    Drawing() {
        log.video = QStringLiteral("/v/Capture.recording.mkv");
        log.out = QStringLiteral("/v/Capture.mp4");
        log.area = QRect(0, 0, 1280, 720);
        log.durationMs = 60000;
    }
    // Adds one stroke with its pointer samples. Strokes have to be added in order of time, since
    // the samples are appended. The pen comes up 10 ms after the last sample: from (100, 600) to
    // (1180, 600) is 1080 pixels, so 90 steps and 900 ms, and a stroke begun at 2000 ends at 2910.
    void stroke(qint64 startMs, const QList<QPointF>& corners) {
        qint64 t = startMs;
        points.append(corners.first());
        for (qsizetype i = 1; i < corners.size(); ++i) {
            const QLineF leg(corners[i - 1], corners[i]);
            // At least one step, so that a leg shorter than 12 pixels still reaches its corner.
            const int steps = std::max(1, int(leg.length() / 12));
            for (int k = 1; k <= steps; ++k) {
                t += 10;
                const QPointF at = leg.pointAt(double(k) / steps);
                log.trail.append({t, at});
                points.append(at);
            }
        }
        log.strokes.append({startMs, t + 10, corners.first(), corners.last()});
    }
    // The area starts at (0, 0), so dividing by its size is enough.
    QPointF norm(QPointF p) const { return {p.x() / 1280, p.y() / 720}; }
};

// Whether `view` shows the point with room around it (or the frame's edge beside it).
bool framed(const QRectF& view, QPointF p) {
    // A little less than the 0.05 that viewAround leaves on each side.
    const double room = 0.04;
    // A view edge on the frame's own edge passes at any distance, since the view cannot go further
    // out. That alone would let a point outside the view through, so contains is asked as well.
    const auto side = [&](double edge, double frameEdge, double distance) { return std::abs(edge - frameEdge) < 1e-6 || distance >= room; };
    return side(view.left(), 0, p.x() - view.left()) && side(view.right(), 1, view.right() - p.x()) && side(view.top(), 0, p.y() - view.top())
           && side(view.bottom(), 1, view.bottom() - p.y()) && view.contains(p);
}

TEST(CapturePlan, TheCameraShowsAWholeStrokeFromItsPenDownAndZoomsOutWhereItDoesNotFit) {
    // The margins decide the outcome: 1080 / 1280 = 0.844 plus 0.1 still fits and gives a view
    // slightly narrower than the frame, while 1240 / 1280 = 0.969 plus 0.1 does not, so the whole
    // screen is shown.
    struct Case {
        const char* label;
        QList<QPointF> corners;
        std::optional<QRectF> view; // when it is known
    } cases[] = {
        {"a long stroke across", {QPointF(100, 600), QPointF(1180, 600)}, std::nullopt},
        {"an L", {QPointF(300, 300), QPointF(700, 300), QPointF(700, 450)}, std::nullopt},
        {"a short tick in the corner", {QPointF(1200, 650), QPointF(1260, 700)}, QRectF(0.4, 0.4, 0.6, 0.6)},
        {"wider than the screen less its margins", {QPointF(20, 360), QPointF(1260, 360)}, QRectF(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Drawing d;
        d.stroke(2000, c.corners);
        const auto plan = readBack(CapturePlan::build(d.log));
        ASSERT_FALSE(plan.camera.isEmpty());
        const qint64 penUp = d.log.strokes.first().endMs;
        // All points of the stroke are asked for at the start, midway and at the end: the view has
        // to be right at the pen-down and does not follow the pen.
        for (const qint64 t : {qint64(2000), (2000 + penUp) / 2, penUp}) {
            const QRectF view = cameraAt(plan, double(t));
            for (const QPointF& p : d.points) EXPECT_TRUE(framed(view, d.norm(p))) << "at " << t << " ms: " << p.x() << ", " << p.y();
            if (c.view) {
                EXPECT_TRUE(near(view, *c.view)) << view.x() << " " << view.y() << " " << view.width() << " " << view.height();
            }
        }
        EXPECT_LT(cameraAt(plan, 2000).width(), c.view ? c.view->width() + 1e-4 : 1.0) << "zoomed in as far as the stroke allows";
    }
}

TEST(CapturePlan, PinsAndClicksNearAStrokeInTimeAreFramedWithItAndLaterOnesOnTheirOwn) {
    Drawing d;
    // Legs of 400 and 150 pixels make 33 and 12 steps, so the pen comes up at 2000 + 450 + 10 =
    // 2460 ms. The near pin is then at 3460, the click at 4260 and the late pin at 14460.
    d.stroke(2000, {QPointF(300, 300), QPointF(700, 300), QPointF(700, 450)});
    const qint64 penUp = d.log.strokes.first().endMs;
    d.log.pins = {{penUp + 1000, QPointF(900, 200)}, {penUp + 12000, QPointF(200, 600)}};
    d.log.clicks = {{penUp + 1800, QPointF(820, 420)}};
    const auto plan = readBack(CapturePlan::build(d.log));

    QList<QPointF> together = d.points;
    together << QPointF(900, 200) << QPointF(820, 420);
    // From the pen-down on the camera shows what comes with the stroke, and stays put when it comes.
    for (const qint64 t : {qint64(2000), penUp, penUp + 1000, penUp + 1800}) {
        const QRectF view = cameraAt(plan, double(t));
        for (const QPointF& p : together) EXPECT_TRUE(framed(view, d.norm(p))) << "at " << t << " ms: " << p.x() << ", " << p.y();
        EXPECT_TRUE(near(view, cameraAt(plan, 2000))) << t;
    }
    // A pin long after is shown on its own, zoomed in.
    EXPECT_TRUE(near(cameraAt(plan, double(penUp + 12000)), CapturePlan::viewAround(QRectF(d.norm(QPointF(200, 600)), QSizeF(0, 0)))));
}

// No two keyframes less than 50 ms apart differ by more than 0.05 in an edge: the camera moves, it does not cut.
void expectNoCut(const pennet::ExportPlan& plan) {
    const auto& keys = plan.camera;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(keys[i].size(), 5);
        if (i > 0) {
            EXPECT_GE(keys[i][0], keys[i - 1][0]) << "keys in order";
        }
        // Looks at every later key inside the 50 ms, not only the next one, so a jump split into
        // several small steps is found too. Keys at the same time have to agree as well.
        for (qsizetype j = i + 1; j < keys.size() && keys[j][0] - keys[i][0] < 50; ++j)
            for (int e = 1; e <= 4; ++e)
                EXPECT_LE(std::abs(keys[j][e] - keys[i][e]), 0.05) << "a cut between " << keys[i][0] << " and " << keys[j][0] << " ms";
    }
}

// How much of each mark the movie shows: at every output frame, through the export's own camera and ink shapes,
// the share of a mark's drawn edge (an outline's corners, a disc's or ring's rim) that lies inside the camera's
// rectangle, of the part that lies on the recording at all.
struct MarkFrames {
    QString mark;
    int drawn = 0; // output frames in which it is drawn
    int whole = 0; // ... and wholly in view
    // The smallest share in view over the frames in which the mark is drawn; it is used in the
    // failure messages.
    double least = 1;
};

// Collects points on the edge of a mark's shapes. A polygon whose corners all lie inside a
// rectangle lies inside it as a whole, so its corners are enough; discs and rings are sampled
// around the rim. Other kinds add nothing.
QList<QPointF> rimOf(const QList<pennet::InkShape>& shapes) {
    QList<QPointF> rim;
    for (const pennet::InkShape& s : shapes) {
        using Kind = pennet::InkShape::Kind;
        if (s.kind == Kind::polygon) rim << s.points.toList();
        if (s.kind != Kind::disc && s.kind != Kind::ring) continue;
        // The outer rim of a ring lies half a line width beyond its radius.
        const double r = s.radius + (s.kind == Kind::ring ? s.lineWidth / 2 : 0);
        // 32 steps of pi / 16 make one full turn.
        for (int k = 0; k < 32; ++k)
            rim.append(s.center + r * QPointF(std::cos(k * std::numbers::pi / 16), std::sin(k * std::numbers::pi / 16)));
    }
    return rim;
}

QList<MarkFrames> markFrames(const pennet::ExportPlan& plan) {
    // Shapes in source pixels: the identity view.
    const double w = double(plan.width), h = double(plan.height);
    const auto source = pennet::ExportView::make(w, h, {0, 0, 1, 1}, w, h);
    const auto& ink = plan.ink;
    QList<MarkFrames> out;
    // The order of strokes, pins and clicks has to match the order in which shapes is filled
    // below, because the index m pairs the two lists.
    for (qsizetype i = 0; i < ink.strokes.size(); ++i) out.append({QStringLiteral("stroke %1").arg(i + 1)});
    for (qsizetype i = 0; i < ink.pins.size(); ++i) out.append({QStringLiteral("pin %1").arg(i + 1)});
    for (qsizetype i = 0; i < ink.ripples.size(); ++i) out.append({QStringLiteral("click %1").arg(i + 1)});
    // Compared in whole numbers, without rounding: 20000 ms at 30 frames a second gives frames 0
    // to 599.
    for (qint64 frame = 0; frame * 1000 < plan.durationMs * plan.fps; ++frame) {
        const double t = double(frame) * 1000 / double(plan.fps);
        const pennet::CameraRect view = pennet::cameraRect(plan, t);
        QList<QList<pennet::InkShape>> shapes;
        for (const auto& s : ink.strokes) shapes.append(pennet::ExportInk::strokeShapes(s, t, source));
        for (const auto& p : ink.pins) shapes.append(pennet::ExportInk::pinShapes(p, t, source, ink.pinScale));
        for (const auto& r : ink.ripples) shapes.append(pennet::ExportInk::rippleShapes(r, t, source, ink.k));
        for (qsizetype m = 0; m < shapes.size(); ++m) {
            int onRecording = 0, inView = 0;
            for (const QPointF& p : rimOf(shapes[m])) {
                const double x = p.x() / w, y = p.y() / h;
                // No view can show a point outside the recording, so it does not count against the
                // camera. A mark that crosses the border is judged by the part inside.
                if (x < 0 || x > 1 || y < 0 || y > 1) continue;
                ++onRecording;
                if (x >= view[0] - 1e-6 && x <= view[2] + 1e-6 && y >= view[1] - 1e-6 && y <= view[3] + 1e-6) ++inView;
            }
            // The mark has no edge on the recording in this frame, so the frame counts neither as
            // drawn nor as a miss.
            if (onRecording == 0) continue;
            MarkFrames& f = out[m];
            ++f.drawn;
            const double share = double(inView) / onRecording;
            // An exact comparison works, because a whole number divided by itself is exactly 1.
            if (share == 1) ++f.whole;
            f.least = std::min(f.least, share);
        }
    }
    return out;
}

// The largest step of a camera edge from one output frame to the next, as a share of the frame.
double largestMovePerFrame(const pennet::ExportPlan& plan) {
    double largest = 0;
    pennet::CameraRect before = pennet::cameraRect(plan, 0);
    for (qint64 frame = 1; frame * 1000 < plan.durationMs * plan.fps; ++frame) {
        const pennet::CameraRect now = pennet::cameraRect(plan, double(frame) * 1000 / double(plan.fps));
        // The edges are measured one by one, so a zoom that keeps its centre counts just as a
        // sideways move does.
        for (int e = 0; e < 4; ++e) largest = std::max(largest, std::abs(now[e] - before[e]));
        before = now;
    }
    return largest;
}

// The furthest a camera edge goes in one move (a zoomed view is at least 0.6 of the frame, inside it), eased with a
// smoothstep over the shortest ease: its fastest frame.
const double fastestMove = (1 - CapturePlan::zoomedSize) * 1.5 * (1000.0 / 30) / double(CapturePlan::easeMs);

TEST(CapturePlan, ANewZoomStartsFromWhereTheCameraIsAndTakesItsTime) {
    // The pen lifted at 6,098 ms and a pin at 9,090 ms: the camera is easing back when the pin's zoom begins.
    Drawing d;
    d.stroke(5000, {QPointF(300, 300), QPointF(420, 300)});
    // The ten samples end at 5100 ms. Setting a later pen-up keeps the pen still until 6098, which
    // leaves 2992 ms before the pin.
    d.log.strokes.first().endMs = 6098;
    d.log.pins = {{9090, QPointF(1000, 500)}};
    auto plan = readBack(CapturePlan::build(d.log));
    expectNoCut(plan);
    // The stroke is still on screen: the pin's view holds it too.
    const QRectF pinView = CapturePlan::viewAround(QRectF(d.norm(QPointF(300, 300)), d.norm(QPointF(1000, 500))));
    EXPECT_TRUE(near(cameraAt(plan, 9090), pinView)) << "there when the pin appears";
    EXPECT_FALSE(near(cameraAt(plan, 9090 - CapturePlan::easeMs / 2), pinView)) << "on its way";

    // Strokes, pins and clicks 0.5 to 4 s apart all over the screen, for ten minutes.
    Drawing busy;
    // There are twelve gaps and three kinds of mark taken in turn, so a given gap follows the same
    // kind each time round.
    const qint64 gaps[] = {500, 3100, 800, 2600, 1200, 4000, 700, 2900, 1500, 3500, 2450, 2550};
    quint32 seed = 7;
    // A fixed seed repeats the same sequence on each run. The unsigned sum wraps at 32 bits, and
    // the shift leaves at most 65535, so the int is never negative.
    const auto next = [&](int below) { return int((seed = seed * 1103515245u + 12345u) >> 16) % below; };
    qint64 t = 1000;
    for (int i = 0; t < 600000; ++i) {
        const QPointF at(40 + next(1200), 40 + next(640));
        switch (i % 3) {
        // The offsets can take a corner past the screen's edge, for example from x = 40 to as low
        // as -160. markFrames leaves out what lies outside.
        case 0: busy.stroke(t, {at, at + QPointF(next(400) - 200, next(300) - 150), at + QPointF(next(400) - 200, 0)}); break;
        case 1: busy.log.pins.append({t, at}); break;
        default: busy.log.clicks.append({t, at}); break;
        }
        // After a stroke the gap is counted from its pen-up, after a pin or click from the mark
        // itself.
        t = (i % 3 == 0 ? busy.log.strokes.last().endMs : t) + gaps[i % std::size(gaps)];
    }
    busy.log.durationMs = t;
    plan = readBack(CapturePlan::build(busy.log));
    ASSERT_GT(plan.camera.size(), 100);
    expectNoCut(plan);
    const double move = largestMovePerFrame(plan);
    std::printf("ten minutes of marks: largest move %.4f a frame\n", move);
    // The 1.5 in this limit is the steepest slope of a smoothstep, 6 * 0.5 * 0.5, reached halfway.
    // An edge travels at most 0.4 of the frame, so the limit is 0.4 * 1.5 * 33.3 = 20, divided by
    // easeMs.
    EXPECT_LE(move, fastestMove + 1e-4);
    for (const MarkFrames& f : markFrames(plan)) EXPECT_EQ(f.whole, f.drawn) << f.mark.toStdString() << ": at least " << f.least << " of it in view";
}

TEST(CapturePlan, EveryMarkOnScreenStaysWhollyInViewWhileTheCameraMovesOnToTheNext) {
    struct Case {
        const char* label;
        std::function<void(Drawing&)> marks;
    } cases[] = {
        {"an L, and a pin across the screen 3.1 s after its pen-up",
         [](Drawing& d) {
             d.stroke(2000, {QPointF(300, 300), QPointF(700, 300), QPointF(700, 450)});
             d.log.pins = {{d.log.strokes.last().endMs + 3100, QPointF(1150, 100)}};
         }},
        {"a diagonal, and the next stroke 3 s after its pen-up",
         [](Drawing& d) {
             d.stroke(2000, {QPointF(150, 500), QPointF(550, 150)});
             d.stroke(d.log.strokes.last().endMs + 3000, {QPointF(800, 450), QPointF(1150, 650)});
         }},
        {"a click, a pin, a click and a pin 0.5 s apart in the four corners",
         [](Drawing& d) {
             // In order of time these are click, pin, click, pin at 2000, 2500, 3000 and 3500 ms,
             // although the log keeps the two kinds in separate lists.
             d.log.clicks = {{2000, QPointF(200, 150)}, {3000, QPointF(1100, 150)}};
             d.log.pins = {{2500, QPointF(1100, 600)}, {3500, QPointF(250, 620)}};
         }},
        {"two clicks 200 ms apart as the camera eases back from a third",
         [](Drawing& d) { d.log.clicks = {{2000, QPointF(100, 100)}, {5000, QPointF(1180, 650)}, {5200, QPointF(600, 100)}}; }},
        {"a pin in a corner, and a click in the opposite one as the camera eases back to the whole screen",
         [](Drawing& d) {
             d.log.pins = {{2000, QPointF(40, 40)}};
             d.log.clicks = {{2000 + CapturePlan::pauseMs + 400, QPointF(1240, 680)}};
         }},
        {"a pin at the screen's edge, and a click 1 s later",
         [](Drawing& d) {
             d.log.pins = {{2000, QPointF(1280, 360)}};
             d.log.clicks = {{3000, QPointF(300, 400)}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Drawing d;
        d.log.durationMs = 20000;
        c.marks(d);
        const auto plan = readBack(CapturePlan::build(d.log));
        ASSERT_FALSE(plan.camera.isEmpty());
        std::printf("%s:", c.label);
        for (const MarkFrames& f : markFrames(plan)) {
            std::printf(" %s whole in %d of %d frames;", qPrintable(f.mark), f.whole, f.drawn);
            // Without this, a mark that is never drawn would pass the next check, since 0 equals
            // 0.
            EXPECT_GT(f.drawn, 0) << f.mark.toStdString();
            EXPECT_EQ(f.whole, f.drawn) << f.mark.toStdString() << ": at least " << f.least << " of it in view";
        }
        const double move = largestMovePerFrame(plan);
        std::printf(" largest move %.4f a frame\n", move);
        EXPECT_LE(move, fastestMove + 1e-4);
    }
}

TEST(CapturePlan, TheViewAroundAStrokeHoldsAllOfIt) {
    // A view has equal shares of width and height, at least 0.6, with 0.05 to spare on each side
    // where the frame allows it. In the third case 0.7 + 0.1 = 0.8 around the centre (0.45, 0.4)
    // gives left 0.05 and top 0. In the fourth, 1.0 + 0.1 is more than the frame, so the view is
    // the whole frame.
    struct Case {
        QRectF interest;
        QRectF view;
    } cases[] = {
        {QRectF(0.5, 0.5, 0, 0), QRectF(0.2, 0.2, 0.6, 0.6)},
        {QRectF(0.0, 0.0, 0, 0), QRectF(0.0, 0.0, 0.6, 0.6)},
        {QRectF(0.1, 0.3, 0.7, 0.2), QRectF(0.05, 0.0, 0.8, 0.8)},
        {QRectF(0.0, 0.0, 1.0, 0.5), QRectF(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        const QRectF view = CapturePlan::viewAround(c.interest);
        EXPECT_TRUE(near(view, c.view)) << view.x() << " " << view.y() << " " << view.width() << " " << view.height();
        // Asked only where the width and its margins fit in the frame.
        if (c.interest.width() + 0.1 <= 1) {
            EXPECT_TRUE(view.contains(c.interest.topLeft()) && view.contains(c.interest.bottomRight()));
        }
    }
}

TEST(CapturePlan, ALongScribbleStaysWellWithinThePlanSizeTheHelperReads) {
    CaptureLog log = rightMonitor();
    log.durationMs = 60000;
    // Twenty seconds of drawing circles, a sample every 8 ms.
    for (qint64 t = 0; t <= 20000; t += 8)
        log.trail.append({t, QPointF(2880 + 400 * std::cos(t / 300.0), 540 + 400 * std::sin(t / 300.0))});
    // The circles have a radius of 400 around the middle of the monitor, so y stays between 140
    // and 940, inside the recorded area. No end position is given.
    log.strokes = {{0, 20000, log.trail.first().at, std::nullopt}};
    const QByteArray json = QJsonDocument(CapturePlan::build(log)).toJson(QJsonDocument::Compact);
    // A snapshot holds the whole stroke so far, so the plan grows faster than the drawing time.
    // Here 2501 samples make more than ten turns, and the plan still has to stay under half the
    // limit.
    EXPECT_LT(json.size(), pennet::ExportPlan::largestFile / 2);
    readBack(QJsonDocument::fromJson(json).object());
}

} // namespace
