/*
 * Drives the overlay in real windows under openbox: which window is marked, where canvas and
 * toolbar sit, who gets a key, what a gesture draws and what is left after closing. SetUp brings
 * up the window manager, an active window and the configuration, in that order. The fixture's
 * tests call present() before they use canvas() or toolbar(), because both come from the overlay's
 * host. Input is sent as Qt test events, and most results are read back from the session. The last
 * test runs without the fixture, on the shared controller.
 */
#include "OverlayDesk.h"
#include "X11TestSupport.h"

#include "Halden/Feedback/FeedbackService.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Support/FakeSecretStore.h"
#include "VododoziZer/CanvasView.h"
#include "VododoziZer/OverlayHost.h"
#include "VododoziZer/TextEntry.h"
#include "VododoziZer/ToolbarButtons.h"
#include "VododoziZer/ToolbarView.h"
#include "VododoziZer/ToolbarButtons.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

class OverlayX11 : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can count on an active
    // window and a loaded configuration.
    void SetUp() override {
        ASSERT_TRUE(desk.startWindowManager()) << "openbox is needed";
        ASSERT_TRUE(OverlayDesk::showActive(desk.window));
        ASSERT_TRUE(desk.configured());
    }
    // Waits for two separate things, the captured screen in the session and the visible canvas,
    // since neither need be there when present() returns. A failed assertion leaves only this
    // helper, not the test that called it.
    void present() {
        ASSERT_TRUE(desk.controller.present(std::nullopt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().screen().has_value(); }, 10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas() && canvas()->isVisible(); }, 5000));
    }
    FeedbackSession& session() { return desk.controller.session(); }
    // The cast is unchecked, so the controller's overlay has to be an OverlayHost. The result is
    // null when there is no overlay, which the closing test relies on.
    OverlayHost* host() { return static_cast<OverlayHost*>(desk.controller.overlay()); }
    CanvasView* canvas() { return host() ? host()->canvas() : nullptr; }
    // Call this only while the overlay is up: unlike canvas(), it does not check host() for null.
    ToolbarView* toolbar() { return host()->toolbar()->view(); }
    // A key typed into the marked window, which is made active first (as a person clicks it).
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        if (QApplication::activeWindow() != &desk.window) {
            desk.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window));
        }
        // Sent to the native window and not to a chosen widget, so that Qt delivers the key to
        // whatever has the focus. The tests of key order depend on this.
        QTest::keyClick(desk.window.windowHandle(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    // Takes points in canvas coordinates. It moves twice, to the middle and to the end, so the
    // gesture sees a movement under way: from (100, 100) to (140, 106) the first move goes to
    // (120, 103).
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }

    OverlayDesk desk;
};

} // namespace

TEST_F(OverlayX11, TargetChoiceSkipsWhatCannotBeMarked) {
    QWidget narrow;
    narrow.resize(59, 300);
    // The narrow window is now the active one, so simply taking the active window would give the
    // wrong answer below.
    ASSERT_TRUE(OverlayDesk::showActive(narrow));
    EXPECT_EQ(OverlayHost::pickTarget(), &desk.window) << "59 px wide: the last active eligible window instead";
    // At 300 × 200 the popup and the bypass window are both large enough, so it is their window
    // type that rules them out.
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(300, 200);
    popup.show();
    EXPECT_FALSE(OverlayHost::isEligible(&popup));
    popup.hide();
    QWidget bypass(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    bypass.resize(300, 200);
    bypass.show();
    EXPECT_FALSE(OverlayHost::isEligible(&bypass)) << "the HUD and other overlays";

    present();
    EXPECT_EQ(host()->target(), &desk.window);
    host()->toolbar()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host()->toolbar()));
    EXPECT_EQ(OverlayHost::pickTarget(), &desk.window) << "the toolbar itself is never the target";
}

TEST_F(OverlayX11, CanvasAndToolbarFollowTheWindow) {
    present();
    EXPECT_EQ(canvas()->parentWidget(), &desk.window);
    EXPECT_EQ(canvas()->geometry(), desk.window.rect());
    ToolbarPanel* panel = host()->toolbar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->width() > 0; }, 5000));
    // A visible panel may still be moved by the window manager; the pause lets positions settle
    // before they are compared.
    QTest::qWait(100);
    // This is the origin of the content, below the title bar that openbox may draw, so the frame's
    // height plays no part in the 4 px.
    const QPoint content = desk.window.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel->y(), content.y() - 4) << "4 px above the content's top";

    desk.window.resize(760, 480);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas()->geometry() == desk.window.rect(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().screen() && session().screen()->size == QSizeF(760, 480); }, 5000))
        << "a resize captures the window again";

    const QPoint before = panel->pos();
    desk.window.move(desk.window.pos() + QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->pos() == before + QPoint(40, 30); }, 5000)) << "moved by the window's delta";

    // The send panel opening makes the toolbar taller: its top-left corner stays put.
    const QPoint corner = panel->pos();
    // The closed height tells both states apart: taller means that the send panel is open, equal
    // means that it is closed again.
    const int height = panel->height();
    toolbar()->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->height() > height; }, 5000));
    // The wait above ends as soon as the panel has grown at all. The pause gives a late move time
    // to show before the corner is compared.
    QTest::qWait(300);
    EXPECT_EQ(panel->pos(), corner);
    toolbar()->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->height() == height; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(panel->pos(), corner);

    // Moving the panel by hand changes the rule: up to here it went along with the window, from
    // here on it stays.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(panel, QPoint(103, 53));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(103, 53));
    // The place is read back and not calculated, because the test is about staying there and not
    // about the length of the drag.
    const QPoint dragged = panel->pos();
    desk.window.move(desk.window.pos() + QPoint(-30, -20));
    // Nothing should happen here, so there is no condition to wait for; the 300 ms give an
    // unwanted move time to arrive.
    QTest::qWait(300);
    EXPECT_EQ(panel->pos(), dragged) << "a dragged toolbar keeps its place";
}

TEST_F(OverlayX11, ClosingTheWindowEndsTheToolAndKeepsTheWork) {
    present();
    desk.controller.add(DrawnMark{QStringLiteral("m"), MarkColor::red, DrawnMark::Rect{{20, 20}, {200, 100}}, {}});
    desk.window.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.controller.isPresented(); }, 5000));
    // Marks are held by the session, which stays with the controller when the overlay goes.
    EXPECT_EQ(session().totalMarks(), 1);
    EXPECT_FALSE(host());
}

TEST_F(OverlayX11, KeysInTheirOrder) {
    auto* button = new QPushButton(QStringLiteral("Plain"), &desk.window);
    button->show();
    int escapes = 0;
    // Counts the Escape presses that get as far as the button. It returns false, so the button
    // still handles the key, and an Escape that the overlay takes earlier is not counted.
    struct Counter : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++*n;
            return false;
        }
    } counter;
    counter.n = &escapes;
    button->installEventFilter(&counter);
    present();
    desk.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window));
    session().setPanelOpen(true);
    // The panel's note takes the focus when it opens (typing there passes Escape on); the user is in the window.
    QTest::qWait(200);
    desk.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window));
    // With the focus on the button, an Escape that nobody takes ends at the counter.
    button->setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(session().panelOpen()) << "first Escape: the send panel";
    EXPECT_EQ(session().tool(), Tool::arrow);
    key(Qt::Key_Escape);
    EXPECT_EQ(session().tool(), Tool::navigate) << "second Escape: navigate";
    EXPECT_EQ(escapes, 0);
    button->setFocus(); // the canvas had the focus while a screen was frozen
    key(Qt::Key_Escape);
    EXPECT_EQ(escapes, 1) << "third Escape reaches the window";

    key(Qt::Key_G, Qt::ShiftModifier);
    EXPECT_EQ(session().color(), MarkColor::green) << "Shift+G reaches the tool as g";
    // The colour is green already, so a chord taken as another g would change it.
    key(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(session().color(), MarkColor::green) << "Ctrl+Alt+G passes";
    // Leaving navigate for a drawing tool needs a screen to draw on, so the test waits until one
    // is there.
    key(Qt::Key_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().screen().has_value(); }, 5000));
    EXPECT_EQ(session().tool(), Tool::arrow);

    // D takes the tool from arrow back to navigate. The same key typed into the field below has to
    // arrive as a letter.
    key(Qt::Key_D);
    desk.field->setFocus();
    for (int k : {Qt::Key_D, Qt::Key_G, Qt::Key_X}) key(k);
    EXPECT_EQ(desk.field->text(), QStringLiteral("dgx")) << "typing in a field passes every key";
    EXPECT_EQ(session().tool(), Tool::navigate);
    EXPECT_EQ(session().color(), MarkColor::green);
}

TEST_F(OverlayX11, GesturesOnTheCanvas) {
    present();
    desk.controller.setTool(Tool::rect);
    // This drag and the next differ by one pixel in height only. Both are 40 wide, so the shorter
    // side decides, and the limit lies between 6 and 7.
    drag({100, 100}, {140, 106});
    EXPECT_EQ(session().totalMarks(), 0) << "40 × 6 is dropped";
    drag({100, 100}, {140, 107});
    ASSERT_EQ(session().totalMarks(), 1) << "40 × 7 is kept";
    desk.controller.setTool(Tool::arrow);
    // For an arrow the length counts: 300 to 308 is 8 and too short, 300 to 309 is 9 and enough.
    drag({300, 300}, {308, 300});
    EXPECT_EQ(session().totalMarks(), 1) << "an arrow of exactly 8 is dropped";
    drag({300, 300}, {309, 300});
    ASSERT_EQ(session().totalMarks(), 2);

    // Grabbed on its top edge, away from the corner handles.
    const DrawnMark rect = session().currentMarks().first();
    // The arrow tool is still set, yet a press on an existing mark grabs it instead of starting a
    // new arrow.
    drag({120, 103}, {123, 103});
    EXPECT_EQ(session().currentMarks().first(), rect) << "a move of 3 px snaps back";
    // Holds the whole list, so the undo below is checked against all the marks and not just the
    // moved one.
    const QList<DrawnMark> before = session().currentMarks();
    // From 4 px on the full distance counts, not just the part beyond 3: corner a goes from (100,
    // 100) to (104, 100).
    drag({120, 103}, {124, 103});
    const auto* moved = std::get_if<DrawnMark::Rect>(&session().currentMarks().first().shape);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->a, QPointF(104, 100));
    session().undo();
    EXPECT_EQ(session().currentMarks(), before) << "the move was one undo step";

    // Makes the current colour differ from the rectangle's red, so that the press below has
    // something to change.
    desk.controller.toggleColor();
    ASSERT_EQ(session().color(), MarkColor::green);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(120, 103));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(120, 103));
    EXPECT_EQ(session().color(), MarkColor::red) << "the colour follows a grabbed mark";
    EXPECT_EQ(session().selection(), rect.id);

    // The selected rectangle's corner handle lies on the arrow drawn over it: the handle wins.
    desk.controller.setTool(Tool::arrow);
    // Starts 20 px left of the rectangle, on empty canvas, so a new arrow is drawn. Its line runs
    // over (100, 100), the rectangle's corner.
    drag({80, 100}, {120, 100});
    ASSERT_EQ(session().totalMarks(), 3);
    // The point is 3 px below the arrow's line and also within the rectangle, so this shows which
    // of the two is hit first.
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(100, 103));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(100, 103));
    ASSERT_EQ(session().selection(), session().currentMarks().last().id) << "the newest arrow is on top";
    // The click above selected the arrow. The rectangle has to be selected again, as only then
    // does its corner handle win.
    session().setSelection(rect.id);
    drag({100, 100}, {90, 90});
    const auto* reshaped = std::get_if<DrawnMark::Rect>(&session().currentMarks().first().shape);
    ASSERT_TRUE(reshaped);
    // The rectangle is stored from the fixed corner to the dragged one, so the dragged point ends
    // up in b although it began as a.
    EXPECT_EQ(reshaped->b, QPointF(90, 90)) << "corner 0 dragged: the rectangle from the opposite corner";

    desk.controller.setTool(Tool::text);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(400, 200));
    QTest::mouseMove(canvas(), QPoint(420, 230));
    // The release is 20 px right and 30 px below the press, to show that a movement does not shift
    // the text.
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(420, 230));
    ASSERT_TRUE(session().editing().has_value());
    EXPECT_EQ(session().editing()->at, QPointF(400, 200)) << "at the press point";
    TextEntry* entry = canvas()->textEntry();
    ASSERT_TRUE(entry);
    QTest::keyClicks(entry, QStringLiteral("Bigger"));
    // Return finishes the entry and turns it into the fourth mark, after the rectangle and two
    // arrows.
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(session().totalMarks(), 4);
    const DrawnMark text = session().currentMarks().last();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(410, 200));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(410, 200));
    ASSERT_TRUE(session().editing().has_value()) << "a click on a text mark with the text tool edits it";
    // The entry is fetched anew, because the earlier pointer belongs to an edit that has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas()->textEntry() != nullptr; }, 2000));
    QTest::keyClicks(canvas()->textEntry(), QStringLiteral(" text"));
    QTest::keyClick(canvas()->textEntry(), Qt::Key_Escape);
    EXPECT_FALSE(session().editing().has_value());
    EXPECT_EQ(std::get<DrawnMark::Text>(session().currentMarks().last().shape).text, QStringLiteral("Bigger"))
        << "Escape keeps the old text";
}

TEST_F(OverlayX11, ToolbarFollowsTheSession) {
    present();
    ToolbarView* view = toolbar();
    EXPECT_FALSE(view->countLabel()->isVisible());
    desk.controller.add(DrawnMark{QStringLiteral("a"), MarkColor::red, DrawnMark::Rect{{20, 20}, {200, 100}}, {}});
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("1 mark"));
    EXPECT_TRUE(view->undoButton()->isEnabled());
    EXPECT_FALSE(view->redoButton()->isEnabled());
    EXPECT_TRUE(view->deleteButton()->isHidden()) << "nothing selected";
    session().setSelection(QStringLiteral("a"));
    EXPECT_FALSE(view->deleteButton()->isHidden());
    EXPECT_EQ(view->toolButton(1)->toolTip(), QStringLiteral("Arrow (A)"));
    EXPECT_EQ(view->undoButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    EXPECT_EQ(view->redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    EXPECT_EQ(view->deleteButton()->toolTip(), QStringLiteral("Delete (Backspace)"));
    EXPECT_EQ(view->colorButton()->toolTip(), QStringLiteral("Red: change or remove (G)"));

    // There is a step to undo and a mark was selected, so it is the mode alone that disables one
    // button and hides the other.
    desk.controller.setTool(Tool::navigate);
    EXPECT_FALSE(view->undoButton()->isEnabled()) << "navigate mode";
    EXPECT_TRUE(view->deleteButton()->isHidden());
    // A second screen, frozen by hand, takes the next mark. The label still counts both: one on
    // each screen makes 2.
    session().freeze(Screen{QStringLiteral("Other"), QStringLiteral("Other"), {400, 300}, {}, 1});
    desk.controller.setTool(Tool::rect);
    desk.controller.add(DrawnMark{QStringLiteral("b"), MarkColor::red, DrawnMark::Rect{{20, 20}, {200, 100}}, {}});
    EXPECT_EQ(view->countLabel()->text(), QStringLiteral("2 marks")) << "over every screen";

    // With marks present, closing asks first and the tool stays up. Keep then ends it and leaves
    // both marks in the session.
    view->closeButton()->click();
    EXPECT_TRUE(session().closeAsk());
    EXPECT_TRUE(view->closeQuestion()->isVisible());
    EXPECT_EQ(view->discardButton()->labelColor(), OverlayColors::errorRed()) << "Discard in red";
    EXPECT_EQ(view->keepButton()->style(), FeedbackTextButton::Style::primary);
    view->keepButton()->click();
    EXPECT_FALSE(desk.controller.isPresented());
    EXPECT_EQ(session().totalMarks(), 2);
}

TEST_F(OverlayX11, NothingStaysBehindAfterClosing) {
    present();
    QPointer<CanvasView> shown = canvas();
    // A QPointer turns null when its object is deleted, so the check below holds whether the panel
    // was deleted or just hidden.
    QPointer<ToolbarPanel> panel = host()->toolbar();
    desk.controller.close(false);
    EXPECT_TRUE(desk.window.findChildren<CanvasView*>().isEmpty()) << "no child left in the window";
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_EQ(desk.window.cursor().shape(), Qt::ArrowCursor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.window)) << "the window has its focus back";
    desk.field->setFocus();
    key(Qt::Key_D);
    EXPECT_EQ(desk.field->text(), QStringLiteral("d"));
    // Sets a known tool by hand, so a key that the overlay still caught would show up as a change.
    session().setTool(Tool::arrow);
    // Takes the focus from the field, which would otherwise receive the key as text.
    desk.window.setFocus();
    key(Qt::Key_R);
    EXPECT_EQ(session().tool(), Tool::arrow) << "no key monitor any more";
}

// "Send Feedback" with no Quorlin window open: the settings window opens and becomes the marked window.
TEST(FeedbackEntriesX11, WithoutAWindowTheSettingsWindowIsMarked) {
    OverlayDesk desk; // its own window stays hidden
    ASSERT_TRUE(desk.startWindowManager());
    QTemporaryDir folder;
    ConfigManager config(folder.path());
    config.updateConfig([&](HaldenConfig& c) { c.feedback.baseURL = desk.server.host().toString(); });
    auto store = std::make_shared<FakeSecretStore>();
    // The token is stored together with the origin of the server it is for. Both this and the base
    // URL are in place before the service starts.
    store->items.insert({KeychainManager::serviceName, FeedbackConfig::credentialKey()},
                        FeedbackConfig::Credential{*FeedbackConfig::origin(desk.server.host()), QStringLiteral("t")}.keychainValue());
    KeychainManager keychain(store);
    // The environment holds plain pointers, so config and keychain must outlive the service. Being
    // declared before it, they are destroyed after it.
    FeedbackService::Environment environment;
    environment.config = &config;
    environment.keychain = &keychain;
    FeedbackService service(environment);
    service.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FeedbackController::shared().canSubmit(); }, 20'000));
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    // The callback is how the service gets a window to mark when none is open.
    service.present([&] { menu.showSettings(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return FeedbackController::shared().isPresented(); }, 10'000));
    auto* host = static_cast<OverlayHost*>(FeedbackController::shared().overlay());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->target(), menu.settingsWindow());
    // The shared controller outlives this test but the server does not, so its client is dropped
    // before the test returns.
    FeedbackController::shared().configure(std::nullopt, {});
}
