/*
 * Tests drawn marks as plain values: their handles, hit areas, moving, dragging, equality and the
 * form in which they are sent. Moving and dragging return a new mark, so one starting mark serves
 * many cases. Points are screen points with y growing downwards, while an arrow's bend is kept as
 * fractions of its length and a label's place as an offset from its anchor. Most expectations
 * follow from these relative parts. The fixed text measure makes label boxes the same on any
 * machine.
 */
#include "FeedbackTestSupport.h"

#include "VododoziZer/DrawnMark.h"
#include "VododoziZer/Geometry.h"

#include <cmath>

using namespace VododoziZer;
using namespace FeedbackTest;
using K = DrawnMark::Handle::Kind;

namespace {

const TextMeasure measure = fixedMeasure;

// The default tolerance absorbs floating-point noise; callers pass a larger one where a bend has
// been rounded.
void expectPoint(QPointF actual, QPointF expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(FeedbackDrawnMark, HandlesInTheirOrder) {
    const auto rect = rectMark("r", {10, 20}, {30, 40}).handles();
    ASSERT_EQ(rect.size(), 4);
    // Goes round from the first corner: along x, then along y, then back. Dragging uses the same
    // indices, so the order cannot change in one place alone.
    const QPointF corners[] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect[i].handle, (DrawnMark::Handle{K::corner, i}));
        expectPoint(rect[i].point, corners[i]);
    }
    const auto straight = arrowMark("a", {0, 0}, {100, 40}).handles();
    ASSERT_EQ(straight.size(), 3);
    EXPECT_EQ(straight[0].handle.kind, K::from);
    EXPECT_EQ(straight[1].handle.kind, K::to);
    EXPECT_EQ(straight[2].handle.kind, K::bend);
    // A straight arrow offers its bend handle too, in the middle, so that it can be bent at all.
    expectPoint(straight[2].point, {50, 20});
    // A quarter of 100 along the arrow and half of 100 to the side, which is up for an arrow
    // pointing right: (25, −50).
    expectPoint(arrowMark("b", {0, 0}, {100, 0}, Bend{0.25, 0.5}).handles()[2].point, {25, -50});
    const auto text = textMark("t", {5, 6}, QStringLiteral("x"), {30, 0}).handles();
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].handle.kind, K::tip);
    // The handle sits on the anchor; the offset of 30 moves the label and not the handle.
    expectPoint(text[0].point, {5, 6});
    EXPECT_NE((DrawnMark::Handle{K::corner, 1}), (DrawnMark::Handle{K::corner, 2}));
}

TEST(FeedbackDrawnMark, HitBands) {
    struct Case {
        const char* name;
        DrawnMark mark;
        QPointF point;
        bool hits;
    };
    const DrawnMark small = rectMark("s", {100, 100}, {110, 110});
    const DrawnMark wide = rectMark("w", {100, 100}, {200, 150});
    const DrawnMark wideBackwards = rectMark("w", {200, 150}, {100, 100});
    const DrawnMark label = textMark("t", {100, 100}, QStringLiteral("Hi")); // box 31 × 24: x 100…131, y 88…112
    const DrawnMark farLabel = textMark("t", {100, 100}, QStringLiteral("Hi"), {40, 0}); // box from x 140, centre y 100
    const DrawnMark nearLabel = textMark("t", {100, 100}, QStringLiteral("Hi"), {5, 0});
    const DrawnMark straight = arrowMark("a", {0, 0}, {100, 0});
    const DrawnMark bent = arrowMark("a", {0, 0}, {100, 0}, Bend{0.5, 0.5}); // through (50, −50)
    // Many cases come in pairs around a limit. A rectangle is hit near its edges, not in its wide
    // middle, and the outer band ends before 7 points: 200 + 7 = 207 is out, 206.9 is in. The
    // small one is hit in its middle because that is just 5 points from the edges. An arrow's band
    // ends before 9 points, a tail's before 6.
    const Case cases[] = {
        {"small rectangle: its middle", small, {105, 105}, true},
        {"small rectangle: 7.5 outside", small, {117.5, 105}, false},
        {"wide rectangle: centre", wide, {150, 125}, false},
        {"wide rectangle: 3 inside an edge", wide, {103, 125}, true},
        {"wide rectangle: 6 outside an edge", wide, {94, 125}, true},
        {"wide rectangle: the grown right edge is out", wide, {207, 125}, false},
        {"wide rectangle: just inside the grown right edge", wide, {206.9, 125}, true},
        {"backwards rectangle: centre", wideBackwards, {150, 125}, false},
        {"backwards rectangle: 6 outside", wideBackwards, {94, 125}, true},
        {"label: inside", label, {120, 100}, true},
        {"label: 2 outside the box", label, {133, 100}, true},
        {"label: 4 outside the box", label, {135, 100}, false},
        {"far label: 5 off the tail", farLabel, {120, 105}, true},
        {"far label: 6 off the tail", farLabel, {120, 106}, false},
        {"near label: no tail", nearLabel, {99, 100}, false},
        {"straight arrow: 8.9 off the middle", straight, {50, 8.9}, true},
        {"straight arrow: 9 off the middle", straight, {50, 9}, false},
        {"straight arrow: 8 past the tip", straight, {108, 0}, true},
        {"straight arrow: 9.5 past the tip", straight, {109.5, 0}, false},
        {"bent arrow: its bend point", bent, {50, -50}, true},
        {"bent arrow: the straight line's middle", bent, {50, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mark.hit(c.point, measure), c.hits);
    }

    QStringList measured;
    // Notes what hit asks to have measured before passing it on, so the test sees the text used
    // and that it was measured once.
    const TextMeasure recording = [&](const QString& text) {
        measured.append(text);
        return fixedMeasure(text);
    };
    EXPECT_TRUE(textMark("e", {0, 0}, QString()).hit({10, 0}, recording));
    EXPECT_EQ(measured, QStringList{QStringLiteral(" ")}) << "an empty text is measured as one space";
    // The text is too long for one line, so the box is the wrapping width plus 17 of padding
    // across, and 48 for the text plus 8 down.
    const QRectF longBox = DrawnMark::textBox(std::get<DrawnMark::Text>(textMark("l", {0, 100}, QString(80, QLatin1Char('w'))).shape), measure);
    EXPECT_EQ(longBox.width(), 264 + 17) << "wraps at 264";
    EXPECT_EQ(longBox.height(), 48 + 8);
    EXPECT_EQ(longBox.center().y(), 100) << "grows around the label's middle line";
}

TEST(FeedbackDrawnMark, MovingKeepsRelativePartsAndAnchors) {
    const QList<AnchorPoint> anchors{anchor("a"), anchor("b")};
    // The points move, but the anchors stay as they were: moved does not work out new ones. The
    // arrow's bend and the label's offset below are relative, so they stay the same too.
    const DrawnMark rect = rectMark("r", {1, 2}, {3, 4}, anchors).moved({10, -1});
    EXPECT_EQ(rect, rectMark("r", {11, 1}, {13, 3}, anchors));
    const DrawnMark arrow = arrowMark("a", {0, 0}, {10, 0}, Bend{0.5, 0.2}, anchors).moved({5, 5});
    EXPECT_EQ(arrow, arrowMark("a", {5, 5}, {15, 5}, Bend{0.5, 0.2}, anchors));
    const DrawnMark text = textMark("t", {1, 1}, QStringLiteral("x"), {20, -3}).moved({2, 2});
    EXPECT_EQ(text, textMark("t", {3, 3}, QStringLiteral("x"), {20, -3}));
}

TEST(FeedbackDrawnMark, DraggingHandles) {
    const DrawnMark rect = rectMark("r", {10, 20}, {30, 40});
    const QPointF p(50, 5);
    // Dragging corner i keeps the corner across from it and builds the rectangle from there to the
    // pointer. Dragging corner 0 at (10, 20), for example, keeps (30, 40).
    const QPointF opposite[] = {{30, 40}, {10, 40}, {10, 20}, {30, 20}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rect.dragging({K::corner, i}, p), rectMark("r", opposite[i], p));
    }
    EXPECT_EQ(rect.dragging({K::corner, 4}, p), rect) << "only corners 0 to 3";
    EXPECT_EQ(rect.dragging({K::tip}, p), rect);

    const DrawnMark text = textMark("t", {100, 100}, QStringLiteral("x"), {30, 0});
    // The label hangs at 100 + 30 = 130, 100. With the anchor now at (110, 95), the offset must
    // become (20, 5) to leave it there.
    EXPECT_EQ(text.dragging({K::tip}, {110, 95}), textMark("t", {110, 95}, QStringLiteral("x"), {20, 5})) << "the label stays put";
    EXPECT_EQ(text.dragging({K::from}, {110, 95}), text);

    const DrawnMark straight = arrowMark("a", {0, 0}, {100, 0});
    struct Bending {
        const char* name;
        QPointF point;
        std::optional<Bend> bend;
    };
    // A point less than 4 from the line makes the arrow straight. Further out, the fraction along
    // is kept within −2 to 3 and the one to the side within −2 to 2: x 10000 would be 100 lengths
    // and becomes 3.
    const Bending bendings[] = {
        {"within 4 points of the line", {50, 3.9}, std::nullopt},
        {"above the middle", {50, -50}, Bend{0.5, 0.5}},
        {"far past the tip", {10000, -50}, Bend{3, 0.5}},
        {"far before the start", {-10000, -50}, Bend{-2, 0.5}},
        {"far to one side", {50, -10000}, Bend{0.5, 2}},
        {"far to the other side", {50, 10000}, Bend{0.5, -2}},
    };
    for (const auto& b : bendings) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(std::get<DrawnMark::Arrow>(straight.dragging({K::bend}, b.point).shape).bend, b.bend);
    }
    // The arrow is 3 long, so the point lies 1/3 along it and 5/3 to the side.
    EXPECT_EQ(Geometry::toBend({0, 0}, {3, 0}, {1, -5}), (Bend{0.3333, 1.6667})) << "four decimals";
    EXPECT_EQ(Geometry::toBend({0, 0}, {0.5, 0.5}, {100, 100}), std::nullopt) << "shorter than one point";

    EXPECT_EQ(straight.dragging({K::to}, {80, 30}), arrowMark("a", {0, 0}, {80, 30})) << "a straight arrow stays straight";
    const DrawnMark bent = arrowMark("a", {0, 0}, {100, 0}, Bend{0.5, 0.5});
    const auto moved = std::get<DrawnMark::Arrow>(bent.dragging({K::to}, {100, 20}).shape);
    ASSERT_TRUE(moved.bend.has_value());
    // The arrow must still pass through its old bend point when an end moves, so the fractions are
    // worked out again for the new line. Rounding them to four decimals shifts the point a little,
    // hence the tolerance.
    expectPoint(Geometry::bendPoint(moved.from, moved.to, moved.bend), {50, -50}, 0.02);
    const auto fromMoved = std::get<DrawnMark::Arrow>(bent.dragging({K::from}, {-20, 10}).shape);
    expectPoint(Geometry::bendPoint(fromMoved.from, fromMoved.to, fromMoved.bend), {50, -50}, 0.02);
    // The new line from (0, 0) to (100, −100) runs through (50, −50) itself, so nothing is left to
    // bend.
    EXPECT_EQ(std::get<DrawnMark::Arrow>(bent.dragging({K::to}, {100, -100}).shape).bend, std::nullopt)
        << "the old bend point on the new line";
    EXPECT_EQ(std::get<DrawnMark::Arrow>(bent.dragging({K::to}, {0.5, 0}).shape).bend, std::nullopt) << "too short";
}

TEST(FeedbackDrawnMark, WireFormNeedsTheRightAnchors) {
    const AnchorPoint a = anchor("#a", 0.1, 0.2), b = anchor("#b", 0.9, 1);
    // A rectangle or an arrow needs exactly two anchors and a text exactly one. With too few or
    // too many, wire returns nothing instead of a partly anchored mark.
    EXPECT_EQ(rectMark("r", {0, 0}, {1, 1}, {a}).wire(), std::nullopt);
    EXPECT_EQ(rectMark("r", {0, 0}, {1, 1}).wire(), std::nullopt);
    EXPECT_EQ(arrowMark("a", {0, 0}, {1, 1}, std::nullopt, {a, b, a}).wire(), std::nullopt);
    EXPECT_EQ(textMark("t", {0, 0}, QStringLiteral("x"), {}, {a, b}).wire(), std::nullopt);

    DrawnMark green = rectMark("r", {0, 0}, {1, 1}, {a, b});
    green.color = MarkColor::green;
    EXPECT_EQ(green.wire(), (Mark{QStringLiteral("r"), MarkColor::green, Mark::Rect{a, b}}));
    EXPECT_EQ(arrowMark("a", {0, 0}, {1, 1}, Bend{0.1234, -2}, {a, b}).wire(),
              (Mark{QStringLiteral("a"), MarkColor::red, Mark::Arrow{a, b, Bend{0.1234, -2}}}));

    struct Offset {
        QSizeF offset;
        double dx, dy;
    };
    // Offsets are sent with one decimal, and halves are rounded away from zero: 0.25 becomes 0.3
    // and −0.25 becomes −0.3.
    for (const Offset& o : {Offset{{0.25, -0.25}, 0.3, -0.3}, Offset{{12.34, -7.06}, 12.3, -7.1}, Offset{{0, 0}, 0, 0}}) {
        const auto wire = textMark("t", {0, 0}, QStringLiteral("note"), o.offset, {a}).wire();
        ASSERT_TRUE(wire.has_value());
        const auto& text = std::get<Mark::Text>(wire->shape);
        EXPECT_EQ(text.text, QStringLiteral("note"));
        ASSERT_TRUE(text.box.has_value());
        EXPECT_DOUBLE_EQ(text.box->dx, o.dx);
        EXPECT_DOUBLE_EQ(text.box->dy, o.dy);
        // The label's width is left out of what is sent.
        EXPECT_FALSE(text.box->w.has_value());
    }
}

TEST(FeedbackDrawnMark, EqualityCoversShapeAndAnchors) {
    const DrawnMark m = arrowMark("a", {0, 0}, {10, 0});
    EXPECT_EQ(m, arrowMark("a", {0, 0}, {10, 0}));
    EXPECT_NE(m, arrowMark("a", {0, 0}, {10, 0}, Bend{0.5, 0.5})) << "a missing bend never equals a present one";
    EXPECT_NE(m, arrowMark("a", {0, 0}, {10, 0}, std::nullopt, {anchor("x"), anchor("y")}));
    // There is no tolerance in the comparison: a difference of 1e-9 in one coordinate makes two
    // marks unequal. Tests that compare whole marks after a drag rely on exact results.
    EXPECT_NE(m, arrowMark("a", {0, 0}, {10, 1e-9})) << "points compare exactly";
    EXPECT_NE(m, rectMark("a", {0, 0}, {10, 0}));
}
