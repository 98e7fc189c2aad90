// The break overlay under openbox with two monitors: it covers both above a full-screen window, puts the controls
// under the pointer, keeps the keyboard while up and rebuilds for a new monitor.
#include "OpenboxDesk.h"
#include "X11Desktop.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "Platform/X11/X11Windows.h"
#include "RazidodOruzuvudi/BreakOverlayController.h"
#include "RazidodOruzuvudi/BreakOverlayView.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <thread>

namespace {

// A person's key stroke: down, a pause, up.
void press(std::initializer_list<unsigned long> keysyms) {
    // The whole list goes down before any of it comes up, so a modifier and a letter act as one
    // chord.
    X11Desktop::fakeKeys(keysyms, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    X11Desktop::fakeKeys(keysyms, false);
    // This wait runs the event loop, which the sleep above does not, so widgets in this process
    // get to handle the key events.
    QTest::qWait(30);
}

// For Latin-1 characters the X keysym equals the character code, so the QChar value can be sent as
// it is. Capitals are sent as shift with the small letter: 'I' becomes {0xffe1, 'i'}.
void type(const QString& text) {
    constexpr unsigned long shiftL = 0xffe1;
    for (const QChar c : text) {
        if (c.isUpper()) press({shiftL, c.toLower().unicode()});
        else press({c.unicode()});
    }
}

// Whether another client can take the keyboard now; it gives it back at once.
bool anotherClientCanGrab(OpenboxDesk& desk) {
    xcb_connection_t* c = desk.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The server refuses a grab while a different client holds one, but lets a client replace its
    // own. The answer therefore only means something on a connection other than the one the
    // overlay grabs with.
    auto* reply = xcb_grab_keyboard_reply(c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    // The ungrab has no reply to wait for. Without the flush it could stay in the buffer, and this
    // probe would itself keep the keyboard.
    xcb_flush(c);
    return ok;
}

// The top-level frame of a client window (its ancestor just below the root).
xcb_window_t frameOf(xcb_connection_t* c, xcb_window_t window) {
    // Climbs one parent at a time until the parent is the root. A window that was never put in a
    // frame is returned unchanged, and if a query fails on the way the last window reached is
    // returned. Callers need the frame because stacking order only compares siblings.
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree) return window;
        const xcb_window_t parent = tree->parent, root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) return window;
        window = parent;
    }
}

// Position of a frame in the root's stacking order, bottom first; -1 when absent.
int stackPosition(xcb_connection_t* c, xcb_window_t frame) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    int position = -1;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (children[i] == frame) position = i;
    free(tree);
    return position;
}

// Asks the window manager for the state, as EWMH wants for a window that is already mapped: the
// message names the window, 1 adds the state, and 2 marks the request as coming from a pager-like
// tool. The change happens later, so the caller has to wait for it.
void makeFullScreen(OpenboxDesk& desk, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = desk.atom("_NET_WM_STATE");
    event.data.data32[0] = 1;
    event.data.data32[1] = desk.atom("_NET_WM_STATE_FULLSCREEN");
    event.data.data32[3] = 2;
    xcb_connection_t* c = desk.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The event goes to the root with the substructure masks because that is where the window
    // manager listens; sent to the window itself it would not reach it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Asks the X server and not Qt, as the two can differ: a widget can be visible to Qt while its
// window is unmapped. Viewable also requires every ancestor to be mapped, so a window in an
// unmapped frame counts as not mapped.
bool isMapped(xcb_connection_t* c, const QWidget& w) {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr);
    const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return mapped;
}

// A panel of ours as the heads-up messages and the AI error panel are: above everything, past the window manager.
std::unique_ptr<QWidget> bypassingPanel(const QRect& at) {
    // The panel is returned hidden and without a parent: the caller owns it and decides whether it
    // is shown before or during the break.
    auto w = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    w->setGeometry(at);
    return w;
}

// Writes each window's geometry in the same form as the fixture's monitor strings, for example
// "960x1080+960+0", so the two can be compared directly. Sorting makes the result independent of
// the order of the windows.
QStringList coveredScreens(const BreakOverlayController& overlay) {
    QStringList rects;
    for (BreakOverlayWindow* w : overlay.windows()) {
        const QRect g = w->geometry();
        rects << QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
    }
    rects.sort();
    return rects;
}

// Starts the window manager first and then sets up the monitors. GoogleTest calls TearDown even
// after a fatal failure, so the monitors are removed in that case too.
class BreakOverlayX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager());
        ASSERT_TRUE(desk.setMonitors(monitors));
    }
    void TearDown() override { desk.removeMonitors(); }

    OpenboxDesk desk;
    // Two monitors side by side that meet at x = 960. The list is a member so that a test can
    // append to it and apply it again.
    QStringList monitors{QStringLiteral("960x1080+0+0"), QStringLiteral("960x1080+960+0")};
};

TEST_F(BreakOverlayX11, CoversEveryMonitorAboveAFullScreenWindowWithControlsUnderThePointer) {
    const xcb_window_t other = desk.openWindow({QStringLiteral("--title"), QStringLiteral("Film"),
                                                QStringLiteral("--geometry"), QStringLiteral("400x300+100+100")});
    ASSERT_NE(other, 0u);
    makeFullScreen(desk, other);
    // The other window has to be full screen before the overlay opens, otherwise the stacking
    // check below would only compare with an ordinary window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.wmState(other).contains(desk.atom("_NET_WM_STATE_FULLSCREEN")); }, 3000));

    // x = 1400 lies between 960 and 1919, on the second monitor, so controls that simply went to
    // the first one would be noticed.
    QCursor::setPos(1400, 500);
    QTest::qWait(100);
    BreakOverlayController overlay(std::make_shared<X11Windows>());
    overlay.model().update(300, std::nullopt, 2, 5);
    overlay.show();
    ASSERT_EQ(overlay.windows().size(), 2);
    // The window manager sets the final geometry after show() has returned, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return coveredScreens(overlay) == QStringList({monitors[0], monitors[1]}); }, 3000))
        << coveredScreens(overlay).join(u' ').toStdString();
    BreakOverlayWindow* controls = overlay.controlsWindow();
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->targetScreen()->geometry(), QRect(960, 0, 960, 1080));
    int withControls = 0;
    for (BreakOverlayWindow* w : overlay.windows()) withControls += w->view()->showsControls() ? 1 : 0;
    EXPECT_EQ(withControls, 1);

    xcb_connection_t* c = desk.connection();
    for (BreakOverlayWindow* w : overlay.windows()) {
        const xcb_window_t id = xcb_window_t(w->winId());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QList<xcb_atom_t> state = desk.wmState(id);
            return state.contains(desk.atom("_NET_WM_STATE_FULLSCREEN")) && state.contains(desk.atom("_NET_WM_STATE_ABOVE"));
        }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return X11Desktop::windowDesktop(id) == 0xFFFFFFFFl; }, 3000)); // every desktop
        // The window manager restacks after it has set the states.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stackPosition(c, frameOf(c, id)) > stackPosition(c, frameOf(c, other)); }, 3000))
            << stackPosition(c, frameOf(c, id)) << " vs " << stackPosition(c, frameOf(c, other));
    }

    // A second show changes nothing.
    const QList<BreakOverlayWindow*> before = overlay.windows();
    overlay.show();
    EXPECT_EQ(overlay.windows(), before);
}

TEST_F(BreakOverlayX11, TheKeyboardStaysWithTheOverlayUntilItHides) {
    QCursor::setPos(300, 300);
    BreakOverlayController overlay(std::make_shared<X11Windows>());
    int skips = 0;
    overlay.model().onSkip = [&] { ++skips; };
    overlay.model().update(300, std::nullopt, 1, 5);
    overlay.show();
    // The grab may succeed only some time after show(). The check is fatal because keys pressed
    // without it would go elsewhere and the rest would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.holdsKeyboard(); }, 3000));
    EXPECT_FALSE(anotherClientCanGrab(desk));
    BreakOverlayView* view = overlay.controlsWindow()->view();

    // Escape and letters go nowhere.
    press({X11Desktop::escapeKey});
    press({'q'});
    EXPECT_TRUE(overlay.isShown());
    EXPECT_FALSE(view->isSkipping());

    // The phrase field still types.
    view->skipButton()->click();
    ASSERT_TRUE(view->isSkipping());
    // The phrase goes through the X server key by key instead of setText(), which shows that the
    // grab still lets typing through to the field.
    type(BreakOverlayModel::skipPhrase);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->phraseField()->text() == BreakOverlayModel::skipPhrase; }, 3000))
        << view->phraseField()->text().toStdString();
    // Checked before the click below, because click() on a disabled button does nothing and the
    // skip count would stay 0.
    EXPECT_TRUE(view->skipBreakButton()->isEnabled());
    press({X11Desktop::escapeKey});
    EXPECT_TRUE(view->isSkipping());
    view->skipBreakButton()->click();
    EXPECT_EQ(skips, 1);

    // The ids are collected while the windows are up, since hide() is expected to destroy them and
    // they could not be asked afterwards.
    const QList<xcb_window_t> ids = [&] {
        QList<xcb_window_t> list;
        for (BreakOverlayWindow* w : overlay.windows()) list << xcb_window_t(w->winId());
        return list;
    }();
    overlay.hide();
    EXPECT_FALSE(overlay.isShown());
    EXPECT_FALSE(overlay.holdsKeyboard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return anotherClientCanGrab(desk); }, 3000));
    X11Windows windows;
    // The windows must be gone from the server, not merely unmapped.
    for (xcb_window_t id : ids) EXPECT_FALSE(windows.windowExists(id));
    overlay.hide(); // harmless while hidden
}

TEST_F(BreakOverlayX11, OurOtherWindowsStayOffTheScreenDuringTheBreakAndThoseStillShownComeBack) {
    xcb_connection_t* c = desk.connection();
    QCursor::setPos(300, 300);
    // One panel goes past the window manager and the other is managed by it, so both kinds of
    // window are covered.
    auto errorPanel = bypassingPanel({100, 100, 360, 120});
    QWidget palette(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    palette.setGeometry(1100, 200, 500, 300);
    X11Windows windowing;
    errorPanel->show();
    palette.show();
    windowing.preparePanel(&palette);
    // Both must really be on the screen first, or the later check that they are unmapped would
    // pass without the overlay doing anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isMapped(c, *errorPanel) && isMapped(c, palette); }, 3000));

    BreakOverlayController overlay(std::make_shared<X11Windows>());
    overlay.model().update(300, std::nullopt, 1, 5);
    overlay.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isMapped(c, *errorPanel) && !isMapped(c, palette); }, 3000));
    EXPECT_TRUE(errorPanel->isVisible()); // as far as their owners can tell, still shown
    EXPECT_TRUE(palette.isVisible());
    for (BreakOverlayWindow* w : overlay.windows()) EXPECT_TRUE(QTest::qWaitFor([&] { return isMapped(c, *w); }, 3000));

    // A message shown during the break never reaches the screen; a panel its owner closes meanwhile stays closed.
    auto message = bypassingPanel({700, 40, 300, 60});
    message->show();
    EXPECT_FALSE(isMapped(c, *message));
    // Closed by its owner while it is kept off the screen, so hide() must not bring it back
    // although it was showing when the break began.
    palette.hide();

    overlay.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isMapped(c, *errorPanel) && isMapped(c, *message); }, 3000));
    // Looked at only after the other two are back, when the overlay has already restored its
    // windows.
    EXPECT_FALSE(palette.isVisible());
    EXPECT_FALSE(isMapped(c, palette));
    // Nothing may stay on the list after the break, including the palette that was not shown
    // again.
    EXPECT_TRUE(overlay.otherWindows().keptOff().isEmpty());
}

TEST_F(BreakOverlayX11, ANewMonitorRebuildsTheWindowsAndResetsThePhrase) {
    QCursor::setPos(300, 300);
    BreakOverlayController overlay(std::make_shared<X11Windows>());
    overlay.model().update(300, std::nullopt, 1, 5);
    overlay.show();
    // This view belongs to the windows from before the monitor change. After the rebuild the test
    // asks for the controls window again instead of using this pointer.
    BreakOverlayView* view = overlay.controlsWindow()->view();
    view->skipButton()->click();
    view->phraseField()->setText(QStringLiteral("I am skip"));

    // The pointer moves from the first monitor to the second before the third is added. The
    // controls must then open where the pointer is now, neither where they were nor on the new
    // monitor.
    QCursor::setPos(1500, 300);
    monitors << QStringLiteral("960x1080+1920+0");
    ASSERT_TRUE(desk.setMonitors(monitors));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.windows().size() == 3; }, 3000));
    BreakOverlayWindow* controls = overlay.controlsWindow();
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->targetScreen()->geometry(), QRect(960, 0, 960, 1080));
    EXPECT_FALSE(controls->view()->isSkipping());
    // The rebuilt windows have to take the keyboard again, which may need some time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.holdsKeyboard(); }, 3000));
    overlay.hide();
}

} // namespace
