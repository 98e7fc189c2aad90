/*
 * Checks the pure calculations that place the task overlay: a 36 x 48 tab at a screen edge and the
 * 360-wide panel it expands into. A placement is an edge plus a fraction of the visible height;
 * frames are computed from it, and a dropped frame is turned back into one. These coordinates have
 * y growing upward, so an origin is a bottom-left corner, and the last geometry test covers the
 * flip to and from Qt's screen coordinates. The expected numbers follow from margins of 10 points
 * and a tab that reaches 8 points past its edge.
 */
#include "TaskIntegration/Panel/TaskOverlayGeometry.h"
#include "TaskIntegration/Panel/TaskOverlayShape.h"

#include <gtest/gtest.h>

namespace {

// The visible frame of a 1440 x 900 screen under a 25-point bar at the bottom.
const UpRect visible{0, 25, 1440, 875};

// One placement with the bottom-left corners expected for the tab and the panel; the sizes are
// checked in the test body.
struct FramesCase {
    const char* name;
    TaskOverlayPlacement placement;
    double expandedHeight;
    QPointF tab;
    QPointF expanded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FramesCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.name; }

class OverlayFrames : public testing::TestWithParam<FramesCase> {};

TEST_P(OverlayFrames, placesTabAndExpandedPanel) {
    const FramesCase& c = GetParam();
    const TaskOverlayFrames frames = overlayFrames(c.placement, visible, c.expandedHeight);
    EXPECT_DOUBLE_EQ(frames.tab.x, c.tab.x());
    EXPECT_DOUBLE_EQ(frames.tab.y, c.tab.y());
    EXPECT_DOUBLE_EQ(frames.tab.width, 36);
    EXPECT_DOUBLE_EQ(frames.tab.height, 48);
    EXPECT_DOUBLE_EQ(frames.expanded.x, c.expanded.x());
    EXPECT_DOUBLE_EQ(frames.expanded.y, c.expanded.y());
    EXPECT_DOUBLE_EQ(frames.expanded.width, 360);
    EXPECT_DOUBLE_EQ(frames.expanded.height, c.expandedHeight);
}

// For left09 the tab's centre is 25 + 0.9 * 875 = 812.5, so its bottom is 788.5, its top 836.5 and
// the panel's bottom 836.5 - 360 = 476.5. On the right, x is 1440 - 36 + 8 = 1412 for the tab and
// 1440 - 360 - 10 = 1070 for the panel. The name generator at the end needs unique names of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Placements, OverlayFrames,
    testing::Values(
        // Hangs from the tab: both tops at 836.5.
        FramesCase{"left09", {TaskOverlayEdge::left, 0.9}, 360, {-8, 788.5}, {10, 476.5}},
        FramesCase{"right09", {TaskOverlayEdge::right, 0.9}, 360, {1412, 788.5}, {1070, 476.5}},
        // Would end below 35: grows upward from the tab's bottom instead.
        FramesCase{"left01", {TaskOverlayEdge::left, 0.1}, 360, {-8, 88.5}, {10, 88.5}},
        FramesCase{"left00", {TaskOverlayEdge::left, 0.0}, 360, {-8, 35}, {10, 35}},
        FramesCase{"left10", {TaskOverlayEdge::left, 1.0}, 360, {-8, 842}, {10, 530}},
        FramesCase{"right00", {TaskOverlayEdge::right, 0.0}, 360, {1412, 35}, {1070, 35}},
        FramesCase{"right10", {TaskOverlayEdge::right, 1.0}, 360, {1412, 842}, {1070, 530}},
        // A tall panel keeps its top 10 points below the visible top.
        FramesCase{"tall", {TaskOverlayEdge::left, 0.9}, 855, {-8, 788.5}, {10, 35}},
        // A stored fraction outside [0, 1] is used as read; the clamp holds the tab inside the margins.
        FramesCase{"fraction5", {TaskOverlayEdge::left, 5}, 360, {-8, 842}, {10, 530}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fraction is the centre's height within the visible frame: (462.5 - 25) / 875 = 0.5. Centres
// outside the frame are clamped to 0 or 1.
TEST(OverlayNearest, picksEdgeWithTiesLeftAndClampsFraction) {
    struct Case {
        double midX, midY;
        TaskOverlayEdge edge;
        double fraction;
    };
    const Case cases[] = {
        {700, 462.5, TaskOverlayEdge::left, 0.5},
        {720, 462.5, TaskOverlayEdge::left, 0.5}, // equal distances
        {721, 462.5, TaskOverlayEdge::right, 0.5},
        {1430, 10, TaskOverlayEdge::right, 0.0}, // centre below the visible bottom
        {5, 1000, TaskOverlayEdge::left, 1.0},   // above the top
    };
    for (const Case& c : cases) {
        const UpRect frame{c.midX - 18, c.midY - 24, 36, 48};
        const TaskOverlayPlacement p = TaskOverlayPlacement::nearest(frame, visible);
        EXPECT_EQ(p.edge, c.edge) << c.midX;
        EXPECT_DOUBLE_EQ(p.fraction, c.fraction) << c.midY;
    }
}

// The divisor is at least 1. The first centre is 0.3 above the bottom, and 0.3 / 1 gives 0.3,
// where dividing by the real height of 0.5 would give 0.6. The second centre is 15 above and is
// clamped to 1.
TEST(OverlayNearest, tinyVisibleHeightDividesByOne) {
    const UpRect flat{0, 100, 1000, 0.5};
    EXPECT_NEAR(TaskOverlayPlacement::nearest({0, 100.1, 10, 0.4}, flat).fraction, 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(TaskOverlayPlacement::nearest({0, 110, 10, 10}, flat).fraction, 1.0);
}

// Both keys are required with the right types, and extra keys are ignored. A fraction of 5 passes
// unchanged, because the limit is applied when frames are computed.
TEST(OverlayPlacementStorage, decodesOnlyTheStoredForm) {
    struct Case {
        const char* bytes;
        std::optional<TaskOverlayPlacement> expected;
    };
    const Case cases[] = {
        {R"({"edge":"right","fraction":0.25})", TaskOverlayPlacement{TaskOverlayEdge::right, 0.25}},
        {R"({"edge":"left","fraction":5,"extra":true})", TaskOverlayPlacement{TaskOverlayEdge::left, 5}},
        {R"({"edge":"right"})", std::nullopt},
        {R"({"fraction":0.5})", std::nullopt},
        {R"({"edge":"top","fraction":0.5})", std::nullopt},
        {R"({"edge":"left","fraction":"0.5"})", std::nullopt},
        {R"(["left",0.5])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TaskOverlayPlacement::decoded(c.bytes), c.expected) << c.bytes;
}

TEST(OverlayPlacementStorage, encodedRoundTrips) {
    // 0.375 has an exact binary form, so the comparison needs no tolerance.
    const TaskOverlayPlacement p{TaskOverlayEdge::right, 0.375};
    EXPECT_EQ(TaskOverlayPlacement::decoded(p.encoded()), p);
    EXPECT_EQ(TaskOverlayPlacement::decoded(TaskOverlayPlacement::defaultPlacement().encoded()),
              (TaskOverlayPlacement{TaskOverlayEdge::left, 0.9}));
}

// The upper limit is the visible height less 20, so 875 allows 855. The minimum of 360 wins over
// it: a height of 300 would allow 280, yet 360 comes out.
TEST(OverlayHeights, clampsWantedHeightToScreenAndMinimum) {
    struct Case {
        double wanted, visibleHeight, expected;
    };
    const Case cases[] = {
        {200, 875, 360}, {379, 875, 379}, {421, 875, 421}, {560, 875, 560},
        {1945, 875, 855}, {1365, 900, 880}, {1945, 300, 360}, {500, 300, 360},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(clampedExpandedHeight(c.wanted, c.visibleHeight), c.expected)
            << c.wanted << " on " << c.visibleHeight;
}

TEST(OverlayHeights, estimateFromTasksDueToday) {
    EXPECT_DOUBLE_EQ(estimatedExpandedHeight(0), 360);
    EXPECT_DOUBLE_EQ(estimatedExpandedHeight(4), 437);
    // The estimate knows nothing of the screen; the clamp brings it down to 900 - 20 = 880.
    EXPECT_DOUBLE_EQ(clampedExpandedHeight(estimatedExpandedHeight(20), 900), 880);
}

// The pointer's side of the middle decides x, whatever the start position; at exactly 720 it is
// the right side, unlike the tie in nearest. The y follows the pointer's movement: 400 + (520 -
// 500) = 420.
TEST(OverlayDrag, staysDockedAndJumpsSidesAtTheMiddle) {
    const QPointF start{100, 500};
    struct Case {
        double pointerX;
        bool expanded;
        double x;
    };
    const Case cases[] = {{719, false, -8}, {720, false, 1412}, {719, true, 10}, {720, true, 1070}};
    for (const Case& c : cases) {
        const QSizeF size = c.expanded ? QSizeF(360, 360) : QSizeF(36, 48);
        const QPointF o = dragOrigin({c.pointerX, 520}, start, {-8, 400}, size, visible, c.expanded);
        EXPECT_DOUBLE_EQ(o.x(), c.x) << c.pointerX;
        EXPECT_DOUBLE_EQ(o.y(), 420);
    }
    // Vertical movement is held inside the margins.
    EXPECT_DOUBLE_EQ(dragOrigin({100, -500}, start, {-8, 400}, {36, 48}, visible, false).y(), 35);
    // 400 + 1500 would be 1900; the highest origin allowed is 900 - 10 - 48 = 842.
    EXPECT_DOUBLE_EQ(dragOrigin({100, 2000}, start, {-8, 400}, {36, 48}, visible, false).y(), 842);
}

TEST(OverlayDrag, clickBelowFourPoints) {
    EXPECT_TRUE(releaseIsClick({0, 0}, {3.9, 0}));
    EXPECT_FALSE(releaseIsClick({0, 0}, {4, 0}));
    // The straight-line distance counts: 3 and 4 are each small, but together they make 5.
    EXPECT_FALSE(releaseIsClick({10, 10}, {13, 14})); // distance 5
}

// The flip negates y around the line y = 0, so a screen from 0 to 1024 downward becomes -1024 to 0
// upward.
TEST(OverlayCoordinates, flipRoundTripsAndPutsScreenTopOnTop) {
    const QRectF screen{1920, 0, 1280, 1024};
    const UpRect up = fromScreen(screen);
    EXPECT_DOUBLE_EQ(up.maxY(), 0);
    EXPECT_DOUBLE_EQ(up.minY(), -1024);
    EXPECT_EQ(toScreen(up), screen);
    // Fraction 0.9 lands near the screen's top in toolkit coordinates.
    const QPointF o = TaskOverlayPlacement{}.origin({36, 48}, up, false);
    // Fraction 0.9 from the bottom is 0.1 from the top, so the centre lies at 102.4 after the
    // flip. The x is 1920 - 8, relative to this screen and not to the desktop's origin.
    const QRectF tab = toScreen({o.x(), o.y(), 36, 48});
    EXPECT_NEAR(tab.center().y(), 1024 * 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(tab.x(), 1912);
}

} // namespace

namespace {

// Without a compositor the tab withdraws into its edge: what is left of it stays on the docked side.
TEST(TaskOverlayShape, tabWithdrawsTowardsItsDockedSide) {
    // The visible width is 36 times the shown share, kept between 1 and 36: 0.5 gives 18, while 0
    // and -0.2 give 1, so the rectangle does not become empty. On the right it starts at 36 less
    // that width, hence 18 and 35.
    const struct {
        TaskOverlayEdge edge;
        double shown;
        QRect rect;
    } cases[] = {
        {TaskOverlayEdge::left, 1.0, {0, 0, 36, 48}},  {TaskOverlayEdge::left, 0.5, {0, 0, 18, 48}},
        {TaskOverlayEdge::left, 0.0, {0, 0, 1, 48}},   {TaskOverlayEdge::left, -0.2, {0, 0, 1, 48}},
        {TaskOverlayEdge::right, 1.0, {0, 0, 36, 48}}, {TaskOverlayEdge::right, 0.5, {18, 0, 18, 48}},
        {TaskOverlayEdge::right, 0.0, {35, 0, 1, 48}}, {TaskOverlayEdge::right, 1.7, {0, 0, 36, 48}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tabWipeRect(QSize(36, 48), c.edge, c.shown), c.rect) << int(c.edge) << " " << c.shown;
}

} // namespace
