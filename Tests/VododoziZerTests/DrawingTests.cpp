/*
 * Checks the arrow's outline by its path elements and the painted marks by single pixels. The
 * pixel tests paint one mark on a white image and look at spots where a tail, an outline or a
 * handle must or must not be, often comparing two pictures that differ in one respect. Text is
 * measured by a fixed function, so label sizes do not depend on installed fonts.
 */
#include "FeedbackTestSupport.h"

#include "VododoziZer/Geometry.h"
#include "VododoziZer/MarksLayer.h"

#include <QPainter>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

QImage drawn(const DrawnMark& mark, bool selected, QSize size = {200, 140}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    MarksLayer::paint(painter, {mark}, selected ? std::optional(mark.id) : std::nullopt, fixedMeasure);
    return image;
}

// Leaves some room below pure white, so faint traces of smoothing do not count as paint.
bool isWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

} // namespace

TEST(FeedbackDrawing, ArrowHeads) {
    struct Case {
        QPointF to;
        double head, halfWidth;
    };
    // The head is 0.45 of the length at 10 points (4.5) and at 40 (18), and stays at 18 for 300.
    // Its half-width is 0.62 of the head, so 0.62 × 18 = 11.16.
    for (const Case& c : {Case{{10, 0}, 4.5, 0.62 * 4.5}, Case{{40, 0}, 18, 11.16}, Case{{300, 0}, 18, 11.16}}) {
        SCOPED_TRACE(c.to.x());
        const QPainterPath path = Geometry::arrowPath({0, 0}, c.to, std::nullopt);
        ASSERT_EQ(path.elementCount(), 8) << "seven points, closed";
        // The outline runs from one side of the tail (element 0) along the shaft to the head, out
        // to the wing and on to the tip.
        const QPointF baseLeft = path.elementAt(1), wing = path.elementAt(2), tip = path.elementAt(3);
        EXPECT_NEAR(tip.x(), c.to.x(), 1e-9);
        EXPECT_NEAR(c.to.x() - baseLeft.x(), c.head, 1e-9);
        EXPECT_NEAR(std::abs(wing.y()), c.halfWidth, 1e-9);
        EXPECT_NEAR(std::abs(path.elementAt(0).y), 1.2, 1e-9) << "the tail's half-width";
        EXPECT_NEAR(std::abs(baseLeft.y()), 3.2, 1e-9) << "the shaft's half-width at the head";
    }
    // Bend holds fractions of the arrow's length: half of 100 along it and 0.3 of 100 to the side,
    // here upwards, which gives (50, −30).
    const QPainterPath bent = Geometry::arrowPath({0, 0}, {100, 0}, Bend{0.5, 0.3});
    EXPECT_TRUE(bent.contains(QPointF(50, -30))) << "the curve passes the bend point";
    EXPECT_FALSE(bent.contains(QPointF(50, 0)));
}

TEST(FeedbackDrawing, TailsSelectionOutlinesAndHandles) {
    // The label 40 points below its anchor pulls a tail up to it; with the anchor inside the label, none.
    const QImage tailed = drawn(textMark("t", {40, 50}, QStringLiteral("Hi"), {-10, 40}), false);
    // This label starts at x 30 and is centred on y 50, so it covers the anchor at (40, 50).
    const QImage untailed = drawn(textMark("t", {40, 50}, QStringLiteral("Hi"), {-10, 0}), false);
    EXPECT_FALSE(isWhite(tailed.pixel(43, 70))) << "halfway along the tail";
    EXPECT_TRUE(isWhite(untailed.pixel(43, 70)));
    EXPECT_FALSE(isWhite(untailed.pixel(58, 50))) << "the label itself";

    const DrawnMark rect = rectMark("r", {50, 40}, {150, 100});
    const QImage plain = drawn(rect, false), selected = drawn(rect, true);
    // The rectangle's top edge is at y 40, so y 36 is where the selection outline would run.
    EXPECT_TRUE(isWhite(plain.pixel(100, 36)));
    EXPECT_FALSE(isWhite(selected.pixel(100, 36))) << "a dashed outline 4 points out when selected";
    EXPECT_GT(qGray(selected.pixel(48, 42)), 240) << "a white handle on the first corner";
    EXPECT_LT(qGray(plain.pixel(48, 42)), 240) << "where the outline runs without it";
    const DrawnMark arrow = arrowMark("a", {20, 70}, {180, 70});
    // The arrow starts at x 20; x 16 lies before it, where the handle alone can paint.
    EXPECT_GT(qGray(drawn(arrow, true).pixel(16, 70)), 240) << "arrows show their handles";
    EXPECT_TRUE(isWhite(drawn(arrow, false).pixel(16, 70)));
}
