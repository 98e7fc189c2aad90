/*
 * Checks the flash that marks a screen edge on a window: first the stripe geometry as plain
 * arithmetic, then the real widget on the running Qt platform. flashBoundary creates the widget
 * and boundaryWindow returns the current one, or null once it has gone. That widget is shared
 * between calls, so a test must let it vanish before the next one starts.
 */
#include "DeskFixture.h"

#include "WindowManagement/SnapOverlayWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

using Edge = SnapOverlayWindow::ScreenEdge;
using Stripe = SnapOverlayWindow::Stripe;

// The depth is 0.35 of the shorter side: 800 gives 280 and 300 gives 105. A stripe holds its
// rectangle, then a point on the screen edge and a point one depth further in. For the right edge
// these are x 1000 and x 720.
TEST(SnapOverlayStripe, DepthIsAThirdOfTheShorterSideAndRunsFromTheEdgeInwards) {
    EXPECT_DOUBLE_EQ(SnapOverlayWindow::fadeDistance({1000, 800}), 280);
    EXPECT_DOUBLE_EQ(SnapOverlayWindow::fadeDistance({300, 900}), 105);
    const QSizeF size(1000, 800);
    const double d = 280;
    const std::vector<std::pair<Edge, Stripe>> cases{
        {Edge::left, {{0, 0, d, 800}, {0, 0}, {d, 0}}},
        {Edge::right, {{1000 - d, 0, d, 800}, {1000, 0}, {1000 - d, 0}}},
        {Edge::top, {{0, 0, 1000, d}, {0, 0}, {0, d}}},
        {Edge::bottom, {{0, 800 - d, 1000, d}, {0, 800}, {0, 800 - d}}},
    };
    for (const auto& [edge, expected] : cases) EXPECT_EQ(SnapOverlayWindow::edgeStripe(size, edge, d), expected);
}

class SnapOverlayTest : public DeskFixture {
protected:
    // Waits up to two seconds for the flash to go while the fakes are still registered, and only
    // then lets the base class remove them.
    void TearDown() override {
        EXPECT_TRUE(QTest::qWaitFor([] { return SnapOverlayWindow::boundaryWindow() == nullptr; }, 2000));
        DeskFixture::TearDown();
    }
};

TEST_F(SnapOverlayTest, FlashCoversTheWindowLetsClicksThroughAndFades) {
    // The requested frame counts from the primary screen's corner, so Qt's own origin for that
    // screen is added before comparing.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    SnapOverlayWindow::flashBoundary(Edge::left, {100, 50, 1000, 800});
    // QPointer turns null when the widget is deleted, which lets the test watch a window that
    // disposes of itself.
    QPointer<QWidget> flash = SnapOverlayWindow::boundaryWindow();
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->geometry(), QRect(QPoint(100, 50) + origin, QSize(1000, 800)));
    EXPECT_TRUE(flash->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flash->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // No compositing manager: the window is cut to the stripe so nothing covers the rest of the window.
    EXPECT_EQ(flash->mask(), QRegion(0, 0, 280, 800));

    QTest::qWait(SnapOverlayWindow::holdMs / 2);
    EXPECT_TRUE(flash && flash->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return flash.isNull(); }, 1500));
    EXPECT_EQ(SnapOverlayWindow::boundaryWindow(), nullptr);
}

TEST_F(SnapOverlayTest, ANewFlashReplacesTheOldOneAtOnce) {
    screens->compositing = true;
    SnapOverlayWindow::flashBoundary(Edge::top, {0, 0, 300, 900});
    QPointer<QWidget> first = SnapOverlayWindow::boundaryWindow();
    QTest::qWait(200);
    SnapOverlayWindow::flashBoundary(Edge::right, {0, 0, 300, 900});
    QPointer<QWidget> second = SnapOverlayWindow::boundaryWindow();
    // Either outcome will do, since the old widget may be hidden first and deleted later.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(second->mask().isEmpty()); // translucent under a compositing manager: no shape
    EXPECT_TRUE(second->testAttribute(Qt::WA_TranslucentBackground));
    // By the end of this wait 500 ms have passed since the first flash but only 300 ms since the
    // second, so a leftover timer of the first must not close the second.
    QTest::qWait(300);
    EXPECT_TRUE(second && second->isVisible()); // the second one fades on its own schedule
}

} // namespace
