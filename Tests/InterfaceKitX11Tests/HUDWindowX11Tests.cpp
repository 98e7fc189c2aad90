/*
 * Shows the HUD on a real X server and asks the server itself how the window behaves: where it
 * lies, whether it takes focus or clicks, and which colours its edge has. A full-screen backdrop
 * window lies below it, holds the focus and counts the clicks that reach it. The fixture joins the
 * HUD's state and its window, so a test only calls the HUD and then waits for the window. X
 * answers arrive late, which is why most checks poll with a time limit.
 */
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"

#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/ShapeEdges.h"
#include "Support/TestFolders.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

namespace {

// Qt's own connection to the X server, borrowed and not to be closed; null when the application
// doesn't run on X11.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// An ordinary window that records the clicks it gets.
class Backdrop : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class HUDOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
        backdrop.setWindowTitle("backdrop");
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
        backdrop.activateWindow();
        // The backdrop must hold the focus before a HUD appears, or the test couldn't tell that
        // showing the HUD left the focus alone.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == backdrop.windowHandle(); }));
        hud.setPresenter(&window);
    }
    // The window is declared after the HUD and so destroyed before it; unhooking it here keeps the
    // HUD from pointing at a window that is gone.
    void TearDown() override { hud.setPresenter(nullptr); }

    // Moves the real pointer and clicks through the XTEST extension, so the server picks the
    // target window as it does for a mouse. Detail 0 makes the motion absolute on the root window;
    // press and release then happen where the pointer stands. The requests wait in a buffer until
    // the flush, and the click comes back through the event loop, so callers have to wait for it.
    void clickAt(QPoint global) {
        xcb_connection_t* c = connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(global.x()), int16_t(global.y()), 0);
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }

    Backdrop backdrop;
    HaldenHUD hud;
    // Built from the HUD's state, so it has to stay declared after the HUD.
    HaldenHUDWindow window{hud.hudState()};
};

TEST_F(HUDOnX11, ShowsAboveTheMiddleWithoutFocusAndLetsClicksThrough) {
    hud.show("Working", true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(window.geometry().center().x(), screen.center().x(), 1);
    // The window's middle lies 100 above the screen's: on a screen 1080 high it is expected at
    // 440.
    EXPECT_NEAR(window.geometry().top() + window.height() / 2.0, screen.height() / 2.0 - 100, 1);

    xcb_connection_t* c = connection();
    const xcb_window_t id = xcb_window_t(window.winId());
    // The reply is allocated by xcb and belongs to the caller, hence the free() after each use.
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_TRUE(attributes->override_redirect) << "outside the window manager: on every desktop, never focused";
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
    free(attributes);

    auto* input = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, id, XCB_SHAPE_SK_INPUT), nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(xcb_shape_get_rectangles_rectangles_length(input), 0) << "an empty input shape lets clicks through";
    free(input);

    // Gives a late focus change time to arrive; checked at once, the focus could look untouched
    // too early.
    QTest::qWait(100);
    EXPECT_EQ(QGuiApplication::focusWindow(), backdrop.windowHandle()) << "focus stays where it was";
    // Qt's focus window covers this application's windows only, so the server is asked as well.
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus->focus, id);
    free(focus);

    const int before = backdrop.presses;
    clickAt(window.geometry().center());
    EXPECT_TRUE(waitUntil([&] { return backdrop.presses > before; }, 3000)) << "the click reached the window below";

    hud.dismiss();
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
}

TEST_F(HUDOnX11, ALongMessageStaysOnTheScreen) {
    // Forty copies of 44 characters make 1760, far more than fits on one line.
    hud.showError(QString("The export failed because the disk is full. ").repeated(40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(window.geometry())) << window.geometry().width();
    hud.dismiss();
}

// Without a compositor (none runs here) the capsule is cut out by a shape: over a white window its edge shows the
// HUD's own light colours, never the dark specks of half-transparent pixels.
TEST_F(HUDOnX11, TheCapsulesEdgeHasNoDarkPixelsWithoutACompositor) {
    AppearanceService::shared().setAppearanceSetting(QStringLiteral("light"));
    QPalette white = backdrop.palette();
    white.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(white);
    backdrop.setAutoFillBackground(true);
    backdrop.update();
    hud.show("Copied 4", false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.geometry();
    const QColor fill = QNColors::bg(&window);
    QImage grab;
    // Grabbed once the server shows the HUD over the white window.
    ASSERT_TRUE(waitUntil([&] {
        // The grab reaches two pixels past the HUD on each side, so (0, 0) shows the backdrop and
        // the HUD begins at (2, 2), where the capsule below starts too.
        grab = QGuiApplication::primaryScreen()->grabWindow(0, frame.x() - 2, frame.y() - 2, frame.width() + 4, frame.height() + 4).toImage();
        return ShapeEdges::isBackdrop(grab.pixelColor(0, 0), Qt::white) &&
               ShapeEdges::isBackdrop(grab.pixelColor(frame.width() / 2 + 2, 3), fill);
    }));
    const QRectF capsule(2, 2, frame.width(), frame.height());
    const QStringList dark = ShapeEdges::darkEdgePixels(grab, capsule, frame.height() / 2.0, Qt::white,
                                                         ShapeEdges::floorBelow(fill, QNColors::glassBorder(&window)));
    EXPECT_TRUE(dark.isEmpty()) << dark.join(' ').toStdString();
    hud.dismiss();
    // The setting is shared by the whole process, so it goes back to automatic for the tests that
    // follow.
    AppearanceService::shared().setAppearanceSetting(QStringLiteral("auto"));
}

} // namespace
