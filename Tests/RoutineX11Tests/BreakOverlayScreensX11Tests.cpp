// The break overlay on a display with two separate X screens (each with its own root, both starting at 0,0):
// the controls open on the screen whose root holds the pointer. A child test runs on a display of its own.
#include "Platform/X11/X11Windows.h"
#include "RazidodOruzuvudi/BreakOverlayController.h"
#include "RazidodOruzuvudi/BreakOverlayView.h"

#include "Support/ChildTestRun.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <xcb/xcb.h>

namespace {

// The parent test hands this role to ChildTestRun::start and the child test compares it with
// ChildTestRun::role(). In a run with another role the child test skips itself, so it does not
// fail on an ordinary display with one X screen.
const QString childRole = QStringLiteral("two-x-screens");

// The roots come in the order of the connection setup, so the index in the list is the X screen
// number.
QList<xcb_window_t> roots(xcb_connection_t* c) {
    QList<xcb_window_t> list;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) list << it.data->root;
    return list;
}

// Gives XCB_WINDOW_NONE when the server does not answer for the window. That equals no screen's
// root, so the caller's comparison fails instead of reading a null reply.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    free(tree);
    return root;
}

// The coordinates count from the corner of the given root, and naming that root is what carries
// the pointer over to the other X screen.
void warpTo(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_warp_pointer(c, XCB_WINDOW_NONE, root, 0, 0, 0, 0, qint16(x), qint16(y));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: the warp is done
}

} // namespace

TEST(BreakOverlayScreens, TheControlsOpenOnTheXScreenThatHoldsThePointer) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not available";
    QProcess server;
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, so the test cannot collide with a display already in use.
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-screen", "1", "800x600x24", "-nolisten",
                          "tcp", "-noreset"});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QString display = ":" + QString::fromLatin1(server.readLine().trimmed());

    QProcess child;
    QProcessEnvironment env;
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    ChildTestRun::start(child, "BreakOverlayScreens.ChildOnTwoScreens", childRole, env);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a child whose test was skipped also exits with 0, but it
    // reports no passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    server.terminate();
    server.waitForFinished(5000);
}

TEST(BreakOverlayScreens, ChildOnTwoScreens) {
    if (ChildTestRun::role() != childRole) GTEST_SKIP() << "runs in the child of TheControlsOpenOnTheXScreenThatHoldsThePointer";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    xcb_connection_t* c = x11->connection();
    const QList<xcb_window_t> screenRoots = roots(c);
    ASSERT_EQ(screenRoots.size(), 2);

    BreakOverlayController overlay(std::make_shared<X11Windows>());
    overlay.model().update(300, std::nullopt, 2, 5);
    // Starting on screen 1 rules out an overlay that simply takes the first screen, and going back
    // to 1 shows that the choice is made anew at each show.
    for (const int screen : {1, 0, 1}) {
        // The same point is used on both screens, so only the root tells them apart. The warp has
        // to come before show().
        warpTo(c, screenRoots[screen], 400, 300);
        overlay.show();
        ASSERT_EQ(overlay.windows().size(), 2);
        BreakOverlayWindow* controls = overlay.controlsWindow();
        ASSERT_TRUE(controls);
        EXPECT_EQ(rootOf(c, xcb_window_t(controls->winId())), screenRoots[screen]) << "pointer on X screen " << screen;
        int withControls = 0;
        for (BreakOverlayWindow* w : overlay.windows()) withControls += w->view()->showsControls() ? 1 : 0;
        EXPECT_EQ(withControls, 1);
        // The next round needs a hidden overlay, since the controls are expected to be placed when
        // it opens.
        overlay.hide();
    }
}
