#include "DeskFixture.h"

#include "WindowManagement/ScreenGeometry.h"

using namespace ScreenGeometry;

namespace {

class ScreenGeometryTest : public DeskFixture {
protected:
    // Screens given in the window-system space (bottom-up), visible frame equal to the frame.
    void setScreens(std::initializer_list<QRectF> frames) {
        screens->screenList.clear();
        for (const QRectF& f : frames) screens->screenList.append({f, f});
    }
};

TEST_F(ScreenGeometryTest, WithoutScreensNothingIsFound) {
    EXPECT_EQ(primaryScreenHeight(), 0);
    EXPECT_EQ(usableFrame({10, 10}), QRectF());
    EXPECT_EQ(screenIndex({10, 10}), std::nullopt);
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::right), std::nullopt);
}

TEST_F(ScreenGeometryTest, FlipsUseThePrimaryScreenHeight) {
    oneScreen();
    EXPECT_EQ(primaryScreenHeight(), 900);
    EXPECT_EQ(axToCocoa({10, 25}), QPointF(10, 875));
    EXPECT_EQ(cocoaToAX(axToCocoa({10, 25})), QPointF(10, 25));
    EXPECT_EQ(cocoaVisibleFrameToAX({0, 0, 1440, 875}), QRectF(0, 25, 1440, 875));
    EXPECT_EQ(usableFrame({300, 300}), QRectF(0, 25, 1440, 875));
}

// A screen holds its top edge and not its bottom or right edge, seen from the window space: a window at y = 0
// (usual without a top panel) is on the screen, and the point just below the screen is not.
TEST_F(ScreenGeometryTest, PointsOnScreenEdges) {
    setScreens({{0, 0, 1440, 900}});
    const std::vector<std::pair<QPointF, std::optional<int>>> cases{
        {{0, 0}, 0},       // top-left corner
        {{500, 0}, 0},     // top edge
        {{500, 899.5}, 0}, // just above the bottom edge
        {{500, 900}, std::nullopt},
        {{1440, 10}, std::nullopt},
        {{-0.5, 10}, std::nullopt},
        {{500, -1}, std::nullopt},
    };
    for (const auto& [point, expected] : cases)
        EXPECT_EQ(screenIndex(point), expected) << point.x() << "," << point.y();
}

TEST_F(ScreenGeometryTest, SortsLeftToRightStably) {
    // Platform order: primary, a screen on its left, and one stacked on the primary (same x).
    setScreens({{0, 0, 1440, 900}, {-1920, 0, 1920, 1080}, {0, 900, 1440, 900}});
    const QList<ScreenFrame> sorted = sortedScreens();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].frame.x(), -1920);
    EXPECT_EQ(sorted[1].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(sorted[2].frame, QRectF(0, 900, 1440, 900));
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::left), std::nullopt);
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::right), 1);
    EXPECT_EQ(adjacentScreenIndex(2, ScreenDirection::right), std::nullopt);
    EXPECT_EQ(adjacentScreenIndex(3, ScreenDirection::left), std::nullopt);
    EXPECT_EQ(adjacentScreenIndex(-1, ScreenDirection::right), std::nullopt);
    // The secondary on the left, window-space point (-100, 300): its index in sorted order.
    EXPECT_EQ(screenIndex({-100, 300}), 0);
}

TEST_F(ScreenGeometryTest, UpAndDownNeedHorizontalOverlap) {
    // Primary, one above it shifted right but overlapping, and one above entirely to the right.
    setScreens({{0, 0, 1440, 900}, {1000, 900, 1440, 900}, {1440, 1800, 1000, 800}});
    // Sorted: primary (0), overlapping (1), far right (2).
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::up), 1);
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::down), std::nullopt);
    EXPECT_EQ(adjacentScreenIndex(1, ScreenDirection::down), 0);

    setScreens({{0, 0, 1440, 900}, {1440, 900, 1440, 900}}); // touching corners only: no overlap
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::up), std::nullopt);
}

TEST_F(ScreenGeometryTest, UpPicksNearestThenEarlierSorted) {
    // A wide source with two screens above it at equal heights, and a third further up.
    setScreens({{0, 0, 3840, 1080}, {1920, 1080, 1920, 1080}, {0, 1080, 1920, 1080}, {100, 2160, 1000, 1000}});
    // Sorted by x (stable): source (x 0), left-above (x 0), far-up (x 100), right-above (x 1920).
    EXPECT_EQ(adjacentScreenIndex(0, ScreenDirection::up), 1);
    EXPECT_EQ(adjacentScreenIndex(1, ScreenDirection::up), 2);
    EXPECT_EQ(adjacentScreenIndex(2, ScreenDirection::down), 1);
}

TEST_F(ScreenGeometryTest, UsableFrameOffEveryScreenFallsBackToTheMainScreen) {
    screens->screenList = {screenAt({0, 0, 1440, 900}, 900, 25), screenAt({1440, 0, 1920, 1080}, 900, 0)};
    const QPointF nowhere(5000, 5000);
    EXPECT_EQ(screenIndex(nowhere), std::nullopt);
    EXPECT_EQ(usableFrame(nowhere), QRectF(0, 25, 1440, 875)); // no main screen: the first one
    screens->mainIndex = 1;
    EXPECT_EQ(usableFrame(nowhere), QRectF(1440, 0, 1920, 1080));
    EXPECT_EQ(usableFrame({1500, 10}), QRectF(1440, 0, 1920, 1080));
}

TEST(FramesMatch, ToleranceIsInclusive) {
    const QRectF a(0, 0, 100, 100);
    EXPECT_TRUE(framesMatch(a, {10, 10, 110, 90}, 10));
    EXPECT_FALSE(framesMatch(a, {10.5, 0, 100, 100}, 10));
    EXPECT_FALSE(framesMatch(a, {0, -10.5, 100, 100}, 10));
    EXPECT_FALSE(framesMatch(a, {0, 0, 110.5, 100}, 10));
    EXPECT_FALSE(framesMatch(a, {0, 0, 100, 89.5}, 10));
}

} // namespace
