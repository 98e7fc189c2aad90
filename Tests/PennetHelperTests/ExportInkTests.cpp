/*
 * Checks the geometry and timing of what is drawn over an exported movie: the camera rectangle,
 * the mapping to output pixels, and the pins, strokes, laser, ripples and trails. cameraRect()
 * gives the visible part of the frame at a time, ExportView turns normalised points into pixels
 * for it, and the ExportInk functions return lists of shapes to draw. The tests compare those
 * lists and paint nothing. Times are in milliseconds, and an empty list means that nothing is
 * visible at that moment.
 */
#include "pennet-helper/ExportInk.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>

using namespace pennet;

namespace {

// The crop differs from every camera rectangle used below, so a result taken from it can be
// recognised. A camera row is a time followed by the left, top, right and bottom edges.
ExportPlan planWithCamera(const QList<QList<double>>& camera) {
    ExportPlan plan;
    plan.crop = {0.1, 0.2, 0.3, 0.4};
    plan.camera = camera;
    return plan;
}

void expectRect(const CameraRect& got, const CameraRect& want, const char* label) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << label << " edge " << i;
}

TEST(HelperExportCamera, EasesLinearlyBetweenKeyframes) {
    // At 500 of 1000 ms the edge is half way from 0 to 0.25, so 0.125. Times before the first row
    // or after the last keep that row's rectangle and are not extrapolated.
    const ExportPlan plan = planWithCamera({{0, 0, 0, 1, 1}, {1000, 0.25, 0.25, 0.75, 0.75}});
    expectRect(cameraRect(plan, 500), {0.125, 0.125, 0.875, 0.875}, "middle");
    expectRect(cameraRect(plan, -10), {0, 0, 1, 1}, "before");
    expectRect(cameraRect(plan, 2000), {0.25, 0.25, 0.75, 0.75}, "after");
    const ExportPlan three = planWithCamera({{0, 0, 0, 1, 1}, {100, 0, 0, 0.5, 0.5}, {300, 0.5, 0.5, 1, 1}});
    expectRect(cameraRect(three, 200), {0.25, 0.25, 0.75, 0.75}, "second pair");
    expectRect(cameraRect(three, 100), {0, 0, 0.5, 0.5}, "on a keyframe");
    // Two rows at 100 ms leave no time between them to divide by. From there on the later row
    // counts: at 150 ms the left edge is half way from 0.5 to 0, so 0.25.
    const ExportPlan same = planWithCamera({{100, 0, 0, 1, 1}, {100, 0.5, 0.5, 1, 1}, {200, 0, 0, 1, 1}});
    expectRect(cameraRect(same, 150), {0.25, 0.25, 1, 1}, "two keyframes at one time");
    expectRect(cameraRect(planWithCamera({}), 500), {0.1, 0.2, 0.3, 0.4}, "no camera stays on the crop");
}

TEST(HelperExportView, MapsNormalisedPointsToOutputPixels) {
    // The rectangle starts at 0.25 × 1920 = 480 and is 960 source pixels wide, so the scale is
    // 1920 / 960 = 2. The point 0.5 lies at source pixel 960, and (960 - 480) × 2 = 960 in the
    // output.
    const ExportView zoom = ExportView::make(1920, 1080, {0.25, 0.25, 0.75, 0.75}, 1920, 1080);
    EXPECT_DOUBLE_EQ(zoom.originX, 480);
    EXPECT_DOUBLE_EQ(zoom.originY, 270);
    EXPECT_DOUBLE_EQ(zoom.scaleX, 2);
    EXPECT_DOUBLE_EQ(zoom.scaleY, 2);
    EXPECT_EQ(zoom.point(0.5, 0.5), QPointF(960, 540));
    EXPECT_DOUBLE_EQ(zoom.scale() * 3, 6); // the ink unit of k = 3

    // The one-pixel minimum avoids a division by zero: 1280 / 1 gives the scale. The height is not
    // affected.
    const ExportView flat = ExportView::make(1920, 1080, {0.5, 0, 0.5, 1}, 1280, 720);
    EXPECT_DOUBLE_EQ(flat.scaleX, 1280); // a zero-width rectangle counts as one source pixel
    EXPECT_DOUBLE_EQ(flat.scaleY, 720.0 / 1080.0);
}

TEST(HelperExportInk, FadesWithASmoothstep) {
    // The arguments are the current time, the time the fade starts and its length. Up to the start
    // the value is 1; at 1200 the fade is half over, where a smoothstep is also at one half.
    EXPECT_DOUBLE_EQ(ExportInk::fade(900, 1000, 400), 1);
    EXPECT_DOUBLE_EQ(ExportInk::fade(1000, 1000, 400), 1);
    EXPECT_DOUBLE_EQ(ExportInk::fade(1200, 1000, 400), 0.5);
    EXPECT_DOUBLE_EQ(ExportInk::fade(1400, 1000, 400), 0);
    EXPECT_DOUBLE_EQ(ExportInk::fade(5000, 1000, 400), 0);
    EXPECT_DOUBLE_EQ(ExportInk::fade(1001, 1000, 0), 0); // no fade: gone a millisecond later
    EXPECT_GT(ExportInk::fade(1000.5, 1000, 0), 0);
}

TEST(HelperExportInk, PinsPopInAndLongLabelsShrink) {
    // Size and opacity move together here: 0.6 + 0.4 × 0.875 = 0.95. A pin starts at 0.6 of its
    // size, not at nothing.
    const ExportInk::PinPop pop = ExportInk::pinPop(80);
    EXPECT_DOUBLE_EQ(pop.size, 0.95);
    EXPECT_DOUBLE_EQ(pop.opacity, 0.875);
    EXPECT_DOUBLE_EQ(ExportInk::pinPop(0).size, 0.6);
    EXPECT_DOUBLE_EQ(ExportInk::pinPop(500).opacity, 1);

    const ExportView view = ExportView::make(1000, 1000, {0, 0, 1, 1}, 1000, 1000);
    const ExportPlan::Pin pin{0.5, 0.5, 7, 100, 1000, 100};
    // The pin appears at 100 ms, starts to fade at 1000 and takes 100 ms for it, so it is gone at
    // 1100. The shapes are an outer disc, a smaller one and the label, and all three grow with the
    // same factor s.
    const QList<InkShape> shapes = ExportInk::pinShapes(pin, 180, view, 2); // 80 ms after it appeared
    ASSERT_EQ(shapes.size(), 3);
    const double s = 2 * 0.95;
    EXPECT_NEAR(shapes[1].radius, 13 * s, 1e-9);
    EXPECT_NEAR(shapes[0].radius, 13 * s + 2.5 * s, 1e-9);
    EXPECT_NEAR(shapes[1].color.alphaF(), 0.875, 0.002);
    EXPECT_EQ(shapes[2].text, "7");
    EXPECT_DOUBLE_EQ(shapes[2].fontSize, 16 * s); // one digit fits
    EXPECT_TRUE(ExportInk::pinShapes(pin, 99, view, 2).isEmpty());
    EXPECT_TRUE(ExportInk::pinShapes(pin, 1100, view, 2).isEmpty()); // faded out

    // Four digits are too wide for the disc at the normal font size. At 500 ms the pop is over, so
    // the factor is just 2 and the radius 26.
    const ExportPlan::Pin wide{0.5, 0.5, 1234, 0, 1000, 100};
    const QList<InkShape> four = ExportInk::pinShapes(wide, 500, view, 2);
    const double r = 13 * 2;
    EXPECT_LT(four[2].fontSize, 16 * 2);
    const QImage device = exportCanvas(1, 1);
    // Measured against an export canvas, because text width depends on the resolution of the
    // device. The label should fill 1.65 × 26 = 42.9 pixels, give or take 3 percent.
    const double width = QFontMetricsF(ExportInk::labelFont(four[2].fontSize), &device).horizontalAdvance("1234");
    EXPECT_NEAR(width, 1.65 * r, 0.03 * 1.65 * r);
}

TEST(HelperExportInk, StrokesNeedThreePointsAndUseTheSnapShown) {
    const ExportView view = ExportView::make(100, 100, {0, 0, 1, 1}, 100, 100);
    // Each snap holds a time and the whole stroke so far as x, y pairs, not just the points added
    // since. The latest snap that has been reached is shown: at 150 ms the first with two points,
    // at 250 ms the second with seven values, so three points and one left over.
    ExportPlan::Stroke stroke{{{100, {0.1, 0.1, 0.2, 0.2}}, {200, {0.1, 0.1, 0.5, 0.1, 0.5, 0.5, 0.9}}}, 1000, 100};
    EXPECT_TRUE(ExportInk::strokeShapes(stroke, 50, view).isEmpty());  // before its first snap
    EXPECT_TRUE(ExportInk::strokeShapes(stroke, 150, view).isEmpty()); // two points only
    const QList<InkShape> later = ExportInk::strokeShapes(stroke, 250, view);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].points, QPolygonF({QPointF(10, 10), QPointF(50, 10), QPointF(50, 50)})); // the odd value is dropped
    EXPECT_EQ(later[0].color.red(), 255);
    EXPECT_EQ(later[0].color.green(), 59);
}

TEST(HelperExportInk, LasersDrawLayersAndAHeadAboveAFifth) {
    const QList<InkShape> one = ExportInk::laserShapes({{QPointF(10, 10), 0.2}}, 2);
    ASSERT_EQ(one.size(), 4); // four layers, no head at 0.2
    const double radii[] = {15, 8.4, 4.2, 1.9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(one[i].kind, InkShape::Kind::disc);
        EXPECT_NEAR(one[i].radius, radii[i], 1e-9);
    }
    // Just above 0.2 the head adds four more discs after the four layers. At exactly 0.2 there was
    // none, so the limit itself is excluded.
    const QList<InkShape> head = ExportInk::laserShapes({{QPointF(10, 10), 0.21}}, 2);
    ASSERT_EQ(head.size(), 8);
    EXPECT_NEAR(head[4].radius, 19, 1e-9);
    EXPECT_NEAR(head[7].radius, 3, 1e-9);
    EXPECT_NEAR(head[7].color.alphaF(), 0.21, 0.003);

    // Two points: a capsule (quad and two discs) per layer.
    const QList<InkShape> segment = ExportInk::laserShapes({{QPointF(0, 0), 1}, {QPointF(10, 0), 1}}, 1);
    // Four layers of one quad and two discs make 12 shapes, and the head adds 4. The quad reaches
    // 7.5 to each side of the line, half of the 15 measured above because the scale is 1 instead
    // of 2.
    EXPECT_EQ(segment.size(), 4 * 3 + 4);
    EXPECT_EQ(segment[0].kind, InkShape::Kind::polygon);
    EXPECT_EQ(segment[0].points, QPolygonF({QPointF(0, 7.5), QPointF(10, 7.5), QPointF(10, -7.5), QPointF(0, -7.5)}));
    EXPECT_TRUE(ExportInk::laserShapes({}, 1).isEmpty());

    // Intensity 0 everywhere: nothing visible.
    for (const InkShape& s : ExportInk::laserShapes({{QPointF(0, 0), 0}, {QPointF(5, 5), 0}}, 1))
        EXPECT_TRUE(s.radius == 0 || s.color.alphaF() == 0 || s.kind == InkShape::Kind::polygon);
}

TEST(HelperExportInk, RipplesExpandAndFade) {
    const ExportView view = ExportView::make(100, 100, {0, 0, 1, 1}, 100, 100);
    // Starts at 1000 and lasts 350 ms, so 1175 is half way. The last millisecond is excluded: at
    // 1350 nothing is left, just as at 999 nothing has begun.
    const ExportPlan::Ripple ripple{0.5, 0.5, 1000};
    const QList<InkShape> rings = ExportInk::rippleShapes(ripple, 1175, view, 2);
    ASSERT_EQ(rings.size(), 2);
    EXPECT_NEAR(rings[1].radius, 12.75 * 2, 1e-9);
    EXPECT_NEAR(rings[0].radius, 12.75 * 2 + 1.1 * 2, 1e-9);
    EXPECT_NEAR(rings[0].color.alphaF(), 0.0875, 0.003);
    EXPECT_NEAR(rings[1].color.alphaF(), 0.1875, 0.003);
    EXPECT_TRUE(ExportInk::rippleShapes(ripple, 1350, view, 2).isEmpty());
    EXPECT_TRUE(ExportInk::rippleShapes(ripple, 999, view, 2).isEmpty());
}

TEST(HelperExportInk, TrailsDrawThemselvesByPointIndex) {
    // Eleven points make ten steps, so progress is counted in points and not in distance or time
    // between them.
    QPolygonF points;
    for (int i = 0; i < 11; ++i) points.append(QPointF(i * 10, 0));
    const ExportPlan::Trail trail{{}, 1000, 2000};
    const double at1500 = (1500.0 - 1000) / 1000;
    // Progress 0.5 is index 5 exactly: points 0 to 5 are kept and the tip is added at the same
    // place, so 50 appears twice. At 0.55 the index is 5.5 and the tip lies between two points, at
    // 55. At 1 the path is complete and no tip is added.
    EXPECT_EQ(ExportInk::trailPath(points, at1500), points.mid(0, 6) + QPolygonF({QPointF(50, 0)}));
    EXPECT_EQ(ExportInk::trailPath(points, 0.55), points.mid(0, 6) + QPolygonF({QPointF(55, 0)}));
    EXPECT_EQ(ExportInk::trailPath(points, 1), points);
    // The trail ends at 2000 but stays fully visible until 2100. It then fades out by 2350, and
    // 2225 is the middle of those 250 ms.
    EXPECT_DOUBLE_EQ(ExportInk::trailOpacity(trail, 2100), 1);
    EXPECT_DOUBLE_EQ(ExportInk::trailOpacity(trail, 2225), 0.5);
    EXPECT_DOUBLE_EQ(ExportInk::trailOpacity(trail, 2350), 0);
    const ExportView view = ExportView::make(100, 100, {0, 0, 1, 1}, 100, 100);
    EXPECT_TRUE(ExportInk::trailShapes({{0.1, 0.1, 0.5, 0.5}, 1000, 2000}, 2350, view, 1).isEmpty());
    EXPECT_TRUE(ExportInk::trailShapes({{0.1, 0.1}, 1000, 2000}, 1500, view, 1).isEmpty()); // one point
    // Two points are enough for a trail, unlike a stroke, which needs three.
    EXPECT_EQ(ExportInk::trailShapes({{0.1, 0.1, 0.5, 0.5}, 1000, 2000}, 1500, view, 1).size(), 4);
}

} // namespace
