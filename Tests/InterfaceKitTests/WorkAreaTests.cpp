/*
 * Checks that window frames end up inside the usable part of a screen, first on plain rectangles
 * and then on a real widget. The rectangle cases need no screen, while the widget test measures
 * against whatever primary screen is present. In both, a frame that fits is only moved, and one
 * that is too large is shrunk as well.
 */
#include "HaldenCore/UI/Windows/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct KeepInsideCase {
    const char* name;
    QRect frame;
    QRect area;
    QRect expected;
};

// The expected positions follow from the overlap. A frame at y 785 with height 480 ends at 1265,
// which is 185 past 1080, so it moves up to 600. On the second screen, which ends at x 3200, a
// frame 400 wide can start no further right than 2800.
TEST(WorkArea, FramesAreMovedAndShrunkIntoTheArea) {
    const QRect hd(0, 0, 1920, 1080);
    const QRect withPanel(0, 32, 1920, 1048); // a top panel of 32 px
    const QRect right(1920, 0, 1280, 1024);   // a second screen to the right
    const KeepInsideCase cases[] = {
        {"inside stays", QRect(100, 100, 640, 480), hd, QRect(100, 100, 640, 480)},
        {"185 px below the bottom", QRect(640, 785, 640, 480), hd, QRect(640, 600, 640, 480)},
        {"past the right edge", QRect(1500, 100, 640, 480), hd, QRect(1280, 100, 640, 480)},
        {"left of the area", QRect(-50, 100, 640, 480), hd, QRect(0, 100, 640, 480)},
        {"under the top panel", QRect(100, 0, 640, 480), withPanel, QRect(100, 32, 640, 480)},
        {"wider and taller than the area", QRect(-10, -10, 2000, 1200), withPanel, withPanel},
        {"on the second screen", QRect(3000, 900, 400, 300), right, QRect(2800, 724, 400, 300)},
        {"exactly filling", hd, hd, hd},
        {"no area: unchanged", QRect(5000, 5000, 10, 10), QRect(), QRect(5000, 5000, 10, 10)},
    };
    for (const KeepInsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect out = WorkArea::keepInside(c.frame, c.area);
        EXPECT_EQ(out, c.expected);
        // An empty rectangle contains nothing, so the case without an area is left out here.
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(out));
        }
    }
}

TEST(WorkArea, WindowsAreKeptOnTheirScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(WorkArea::at(area.center()), area);
    EXPECT_EQ(WorkArea::at(QPoint(-100000, -100000)), area); // off every screen: the primary one

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(300, 200);
    // Places the window about 200 px past the right edge and 150 past the bottom, so both
    // directions need correcting.
    window.move(area.right() - 100, area.bottom() - 50);
    WorkArea::keepOnScreen(&window);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << "," << window.frameGeometry().y();
    EXPECT_EQ(window.size(), QSize(300, 200));

    window.resize(area.width() + 50, 100); // wider than the screen: shrunk to it
    WorkArea::keepOnScreen(&window);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    EXPECT_EQ(window.width(), area.width());
}

} // namespace
