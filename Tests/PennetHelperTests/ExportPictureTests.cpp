#include "Pictures.h"

#include "pennet-helper/ExportPicture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace pennet;
using namespace pictures;

namespace {

// The frame at t composed from an RGB source, back in RGB.
QImage render(const QImage& source, const ExportPlan& plan, double t, int width, int height) {
    const Frame yuv = fromRGB(source);
    Frame out = yuvFrame(width, height);
    InkLayer ink;
    composeFrame(*yuv, plan, t, ink, *out);
    return toRGB(*out);
}

QImage grey(int width, int height) {
    QImage source(width, height, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(128, 128, 128));
    return source;
}

ExportPlan inkOnly(const ExportPlan::Ink& ink) {
    ExportPlan plan;
    plan.crop = {0, 0, 1, 1};
    plan.ink = ink;
    return plan;
}

TEST(HelperExportFrames, APinIsRedInsideAWhiteRim) {
    ExportPlan::Ink ink;
    ink.pinScale = 2;
    ink.pins = {{0.5, 0.5, 88, 0, 5000, 100}};
    const QImage frame = render(grey(400, 300), inkOnly(ink), 1000, 400, 300);
    // Disc radius 26 px, rim to 31 px; the label sits in the middle, so look beside it (and beside the chroma
    // that the label's edge shares).
    EXPECT_COLOR_NEAR(frame.pixelColor(200 - 22, 150), QColor(255, 59, 48), 3, "disc");
    EXPECT_COLOR_NEAR(frame.pixelColor(200 - 28, 150), QColor(255, 255, 255), 3, "rim");
    EXPECT_COLOR_NEAR(frame.pixelColor(200 - 40, 150), QColor(128, 128, 128), 3, "around");
    // The white label is in the centre.
    int white = 0;
    for (int x = 190; x < 210; ++x) white += frame.pixelColor(x, 150).lightness() > 240;
    EXPECT_GT(white, 0);
}

TEST(HelperExportFrames, TrailsLieOverStrokes) {
    ExportPlan::Ink ink;
    ink.k = 4;
    ink.strokes = {{{{0, {0.25, 0.4, 0.75, 0.4, 0.75, 0.6, 0.25, 0.6}}}, 5000, 100}};
    ink.trails = {{{0.5, 0.1, 0.5, 0.9}, 0, 0}};
    const QImage frame = render(grey(400, 300), inkOnly(ink), 50, 400, 300);
    const QColor crossing = frame.pixelColor(200, 150);
    EXPECT_GT(crossing.blue(), crossing.red()) << crossing.name().toStdString();
    EXPECT_COLOR_NEAR(frame.pixelColor(120, 150), QColor(255, 59, 48), 3, "stroke");
}

TEST(HelperExportFrames, TheCameraStretchesItsRectangleAndLeavesTheRestBlack) {
    ExportPlan plan;
    plan.crop = {0.5, 0, 1.5, 1}; // the right half lies outside the source
    QImage source(200, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    QPainter(&source).fillRect(0, 0, 100, 100, Qt::red);
    const QImage out = render(source, plan, 0, 100, 50);
    EXPECT_COLOR_NEAR(out.pixelColor(25, 25), QColor(Qt::white), 3, "source x 100..200 fills the left half");
    EXPECT_COLOR_NEAR(out.pixelColor(75, 25), QColor(Qt::black), 3, "outside the source");
}

// The export as it composed in RGB: the recording's frame converted to RGB, the camera and the ink painted over
// it with QPainter, the result converted to the encoder's YUV.
Frame rgbComposition(const AVFrame& source, const ExportPlan& plan, double t, int width, int height) {
    const QImage rgb = toRGB(source);
    QImage canvas = exportCanvas(width, height);
    const ExportView view = ExportView::make(rgb.width(), rgb.height(), cameraRect(plan, t), width, height);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(QTransform::fromScale(view.scaleX, view.scaleY).translate(-view.originX, -view.originY));
    painter.drawImage(QPointF(0, 0), rgb);
    painter.resetTransform();
    ExportInk::draw(painter, ExportInk::shapes(plan.ink, t, view));
    painter.end();
    return fromRGB(canvas);
}

// A recording's frame with edges and colours everywhere: bars over a gradient.
QImage recordingFrame(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 40, 90));
    gradient.setColorAt(1, QColor(230, 210, 120));
    painter.fillRect(image.rect(), gradient);
    const QColor bars[] = {QColor(200, 30, 30), QColor(30, 160, 60), QColor(40, 60, 220), QColor(250, 250, 250)};
    for (int i = 0; i < 4; ++i) painter.fillRect(width / 10 + i * width / 5, height / 3, width / 12, height / 3, bars[i]);
    return image;
}

// Every kind of ink at once, around the middle of the source, large enough to have an inside at every size.
ExportPlan::Ink everyInk() {
    ExportPlan::Ink ink;
    ink.k = 4;
    ink.pinScale = 2;
    ink.strokes = {{{{0, {0.30, 0.30, 0.42, 0.30, 0.42, 0.42, 0.30, 0.42}}}, 5000, 100}};
    ink.pins = {{0.62, 0.36, 7, 0, 5000, 100}};
    ink.lasers = {{{{0, {0.35, 0.62, 0.2, 0.45, 0.64, 0.6, 0.55, 0.62, 1}}, {2000, {}}}}};
    ink.ripples = {{0.70, 0.60, 900}};
    ink.trails = {{{0.30, 0.75, 0.50, 0.78, 0.70, 0.75}, 0, 900}};
    return ink;
}

// Composing on the encoder's YUV picture gives the frame that composing in RGB gave, through every camera.
TEST(HelperExportFrames, MatchTheRGBCompositionAtTheInkAndAround) {
    const Frame source = fromRGB(recordingFrame(640, 360));
    struct Case {
        const char* name;
        QList<double> crop;
        int width, height;
    };
    const Case cases[] = {
        {"the whole recording", {0, 0, 1, 1}, 640, 360},
        {"a zoom between pixels", {0.213, 0.171, 0.763, 0.721}, 640, 360},
        {"a camera half outside the recording", {0.5, -0.2, 1.3, 0.6}, 640, 360},
        {"a smaller output", {0.1, 0.1, 0.9, 0.9}, 320, 180},
        {"stretched", {0.25, 0.25, 0.75, 0.85}, 640, 360},
    };
    // Inside each kind of ink, in source coordinates: stroke, pin disc beside its label, pin rim, laser body,
    // laser head, ripple ring, trail.
    const QPointF inkPlaces[] = {{0.36, 0.36},  {0.62 - 0.031, 0.36}, {0.62 - 0.0445, 0.36}, {0.45, 0.6525},
                                 {0.55, 0.62},  {0.7647, 0.60},       {0.40, 0.765}};
    for (const Case& c : cases) {
        ExportPlan plan = inkOnly(everyInk());
        plan.crop = c.crop;
        const double t = 1000; // the ripple 100 ms old, the trail fully drawn and not yet fading
        const Frame before = rgbComposition(*source, plan, t, c.width, c.height);
        Frame now = yuvFrame(c.width, c.height);
        InkLayer ink;
        composeFrame(*source, plan, t, ink, *now);

        const ExportView view = ExportView::make(640, 360, cameraRect(plan, t), c.width, c.height);
        int inView = 0;
        for (const QPointF& place : inkPlaces) {
            const QPointF at = view.point(place.x(), place.y());
            const int x = int(at.x()), y = int(at.y());
            if (x < 0 || y < 0 || x >= c.width || y >= c.height) continue;
            ++inView;
            for (int plane = 0; plane < 3; ++plane)
                EXPECT_NEAR(sampleAt(*now, plane, x, y), sampleAt(*before, plane, x, y), 3)
                    << c.name << ", plane " << plane << " at " << x << "," << y;
        }
        EXPECT_GE(inView, 2) << c.name;
        // Everywhere: the same picture but for the rounding of the conversions through RGB (about one step of
        // luma on average) and the filters' edges; half a pixel of camera off doubles it.
        for (int plane = 0; plane < 3; ++plane) {
            double sum = 0;
            int count = 0;
            const int sub = plane == 0 ? 1 : 2;
            for (int y = 0; y < c.height; y += sub)
                for (int x = 0; x < c.width; x += sub, ++count)
                    sum += std::abs(sampleAt(*now, plane, x, y) - sampleAt(*before, plane, x, y));
            EXPECT_LT(sum / count, plane == 0 ? 1.25 : 0.5) << c.name << ", plane " << plane;
        }
    }
}

// Rows scaled eight samples a step give the samples that scaling one by one gives, whatever the camera: zooms
// in and out (down to pairs too far apart for one load), between pixels, partly off the source, odd sizes.
TEST(HelperExportFrames, RowsScaledEightAtATimeMatchOneByOne) {
    Frame source = yuvFrame(301, 173);
    uint32_t seed = 12345;
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? 87 : 173); ++y)
            for (int x = 0; x < (plane ? 151 : 301); ++x) {
                seed = seed * 1664525 + 1013904223;
                source->data[plane][y * source->linesize[plane] + x] = uint8_t(seed >> 24);
            }
    struct Case {
        const char* name;
        CameraRect rect;
        int width, height;
    };
    const Case cases[] = {
        {"the whole source", {0, 0, 1, 1}, 301, 173},
        {"a zoom in between pixels", {0.2131, 0.1717, 0.6013, 0.5211}, 640, 360},
        {"a small zoom in", {0.1, 0.1, 0.9, 0.9}, 302, 174},
        {"a zoom out to two thirds", {0, 0, 1, 1}, 200, 116},
        {"a zoom out to half", {0, 0, 1, 1}, 150, 86},
        {"a zoom out to a third", {0, 0, 1, 1}, 100, 58},
        {"partly off the source", {-0.3, 0.4, 0.5, 1.2}, 333, 191},
        {"a sliver at the right edge", {0.97, 0, 1.0, 1}, 64, 40},
    };
    for (const Case& c : cases) {
        const ExportView view = ExportView::make(301, 173, c.rect, c.width, c.height);
        Frame vectors = yuvFrame(c.width, c.height), single = yuvFrame(c.width, c.height);
        cameraPicture(*source, view, *vectors, RowScaling::fastest);
        cameraPicture(*source, view, *single, RowScaling::oneByOne);
        int differing = 0;
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < c.height; y += plane ? 2 : 1)
                for (int x = 0; x < c.width; x += plane ? 2 : 1)
                    differing += sampleAt(*vectors, plane, x, y) != sampleAt(*single, plane, x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST(HelperExportFrames, InkFarOutsideTheFrameLeavesThePictureAlone) {
    const Frame source = fromRGB(recordingFrame(64, 36));
    ExportPlan::Ink ink;
    ink.k = 1;
    ink.pinScale = 1;
    ink.pins = {{1e12, -1e12, 3, 0, 5000, 100}};
    ink.strokes = {{{{0, {2, 2, 3, 2, 3, 3}}}, 5000, 100}};
    Frame bare = yuvFrame(64, 36), inked = yuvFrame(64, 36);
    InkLayer layer;
    composeFrame(*source, inkOnly({}), 0, layer, *bare);
    composeFrame(*source, inkOnly(ink), 0, layer, *inked);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(sampleAt(*inked, plane, x, y), sampleAt(*bare, plane, x, y)) << plane << " " << x << "," << y;
}

TEST(HelperExportFrames, InkBoundsAreWholeBlocksInsideTheFrame) {
    InkShape ring;
    ring.kind = InkShape::Kind::ring;
    ring.center = QPointF(10.3, 7.6);
    ring.radius = 4;
    ring.lineWidth = 2;
    EXPECT_EQ(InkLayer::bounds({ring}, 100, 50), QRect(2, 0, 16, 16)); // 10.3 ± 5 and a margin of 2, in even steps
    ring.center = QPointF(99, 49);
    EXPECT_EQ(InkLayer::bounds({ring}, 100, 50), QRect(92, 42, 8, 8));
    EXPECT_TRUE(InkLayer::bounds({}, 100, 50).isEmpty());
}

// One layer serves every frame: what an earlier frame drew never shows through a later one's ink.
TEST(HelperExportFrames, ALaterFrameShowsNoneOfAnEarlierFramesInk) {
    const Frame source = fromRGB(recordingFrame(200, 100));
    InkShape pin;
    pin.kind = InkShape::Kind::disc;
    pin.color = QColor(255, 59, 48);
    pin.center = QPointF(50, 50);
    pin.radius = 8;
    InkShape far = pin;
    far.center = QPointF(170, 20);
    InkShape ring = pin; // around where the pin was, its inside not drawn
    ring.kind = InkShape::Kind::ring;
    ring.color = QColor(255, 255, 255, 200);
    ring.radius = 20;
    ring.lineWidth = 3;
    InkShape label;
    label.kind = InkShape::Kind::label;
    label.color = Qt::white;
    label.center = QPointF(160, 70);
    label.text = QStringLiteral("12");
    label.fontSize = 14;

    const auto composed = [&](InkLayer& layer, const QList<InkShape>& shapes) {
        Frame out = yuvFrame(200, 100);
        cameraPicture(*source, ExportView::make(200, 100, {0, 0, 1, 1}, 200, 100), *out);
        layer.apply(shapes, *out);
        return out;
    };
    InkLayer reused;
    composed(reused, {pin, far});
    const Frame later = composed(reused, {ring, label});
    InkLayer fresh;
    const Frame alone = composed(fresh, {ring, label});
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(sampleAt(*later, plane, x, y), sampleAt(*alone, plane, x, y)) << plane << " " << x << "," << y;
}

TEST(HelperExportFrames, InkAreaIsEachShapesBlocksWithoutTheSpaceBetween) {
    InkShape pin;
    pin.kind = InkShape::Kind::disc;
    pin.center = QPointF(20.5, 20.5);
    pin.radius = 5;
    InkShape click = pin;
    click.kind = InkShape::Kind::ring;
    click.center = QPointF(171.2, 83.7);
    click.lineWidth = 3;
    InkShape outside = pin;
    outside.center = QPointF(-500, 40);
    const QRegion area = InkLayer::area({pin, click, outside}, 200, 100);
    EXPECT_EQ(area, QRegion(InkLayer::bounds({pin}, 200, 100)) + InkLayer::bounds({click}, 200, 100));
    EXPECT_TRUE(area.contains(QPoint(20, 20)));
    EXPECT_TRUE(area.contains(QPoint(171, 83)));
    EXPECT_FALSE(area.contains(QPoint(95, 50))); // between the two
    for (const QRect& r : area) // each piece whole 2 × 2 blocks, as the chroma is laid over
        EXPECT_TRUE(r.left() % 2 == 0 && r.top() % 2 == 0 && r.width() % 2 == 0 && r.height() % 2 == 0)
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

} // namespace
