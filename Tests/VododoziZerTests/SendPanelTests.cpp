/*
 * Drives the send panel and the menu command through real widgets, key presses and clicks, against
 * a fake server and a fake overlay. Input in the panel lands in the controller's session, and
 * changes made to the session show up in the panel, so the tests act on one side and check the
 * other. Configuration, screen capture and submission finish asynchronously, so a test waits for
 * the session to show the result before it goes on. The menu test needs no panel and watches an
 * action follow the permission the server sends.
 */
#include "FakeOverlay.h"
#include "FeedbackTestSupport.h"

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "Support/FakeFeedbackServer.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/MenuAvailability.h"
#include "VododoziZer/MenuCommand.h"
#include "VododoziZer/SendPanel.h"
#include "VododoziZer/ToolbarButtons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

// Gives each test a shown panel on a configured controller. The panel is declared last, so it is
// destroyed before the controller it was built on.
struct FeedbackSendPanel : ::testing::Test {
    FakeFeedbackServer server;
    FeedbackController controller;
    FakeOverlayLog log;
    // Bound from the controller, so it has to be declared after it.
    FeedbackSession& session = controller.session();
    std::unique_ptr<SendPanel> panel;

    void SetUp() override {
        controller.setOverlayFactory([this](FeedbackController&) { return std::make_unique<FakeOverlay>(log); });
        // The answer must be scripted before configure() asks for it. The extra JSON offers three
        // models with sonnet as the default, which the model row needs.
        server.answerConfig({{200, FakeFeedbackServer::config(true, false, false, R"(,"models":{"default":"sonnet","choices":["haiku","sonnet","opus"]})")}});
        controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
        // The panel is built once the configuration has arrived. If the wait fails, the fatal
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.config().has_value(); }, 20'000));
        panel = std::make_unique<SendPanel>(controller);
        panel->show();
    }
};

} // namespace

TEST_F(FeedbackSendPanel, PlaceholderModelFollowUpAndScreens) {
    EXPECT_TRUE(panel->notePlaceholder()->isVisible());
    EXPECT_EQ(panel->notePlaceholder()->text(), QStringLiteral("What should change?"));
    QTest::keyClicks(panel->noteEditor(), QStringLiteral("  "));
    EXPECT_FALSE(panel->notePlaceholder()->isVisible()) << "spaces are a note";
    EXPECT_EQ(session.note(), QStringLiteral("  "));
    panel->noteEditor()->clear();
    EXPECT_TRUE(panel->notePlaceholder()->isVisible());
    EXPECT_TRUE(panel->notePlaceholder()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the note";

    EXPECT_TRUE(panel->modelRow()->isVisible());
    // With no model set, the picker shows the configuration's default while the session itself
    // holds none.
    session.setModel(std::nullopt);
    EXPECT_EQ(panel->modelPicker()->selectedLabel(), QStringLiteral("sonnet")) << "the default until one is chosen";
    // The argument is an index into the choices: 0 is haiku, 1 is sonnet, 2 is opus.
    panel->modelPicker()->choose(2);
    EXPECT_EQ(session.model(), QStringLiteral("opus"));
    QAccessibleInterface* model = QAccessible::queryAccessibleInterface(panel->modelPicker());
    EXPECT_EQ(model->text(QAccessible::Name), QStringLiteral("Model"));
    ASSERT_TRUE(model->textInterface()) << "a screen reader reads the choice as the combo box's text";
    EXPECT_EQ(model->textInterface()->text(0, model->textInterface()->characterCount()), QStringLiteral("opus"));

    EXPECT_FALSE(panel->followUpLine()->isVisible());
    session.setFollowUpOf(42);
    EXPECT_TRUE(panel->followUpLine()->isVisible());
    EXPECT_EQ(panel->followUpLine()->text(), QStringLiteral("More feedback on PR #42"));

    EXPECT_FALSE(panel->screensHeading()->isVisible());
    // A route of about a hundred characters, to show that shownRoutes() gives it back uncut.
    const QString longRoute = QStringLiteral("Settings > AI Processing > Providers > ") + QString(60, QLatin1Char('x'));
    // Freezing a screen and adding a mark makes the route a marked one. The routes are then listed
    // in the order they were frozen.
    for (const QString& route : {QStringLiteral("Web Search pane"), longRoute, QStringLiteral("Palette")}) {
        session.freeze(Screen{route, route, {400, 300}, {}, 1});
        session.edit([&](QList<DrawnMark>& marks) { marks.append(rectMark(session.newId(), {0, 0}, {20, 20})); });
    }
    EXPECT_EQ(panel->screensHeading()->text(), QStringLiteral("MARKED SCREENS"));
    EXPECT_EQ(panel->shownRoutes(), (QStringList{"Web Search pane", longRoute, "Palette"}));
}

// The panel from the keyboard: Tab from the note goes through every control of the panel and back to the note,
// Shift+Tab the other way (a tab character has no use in a note); Ctrl+Tab leaves the note too.
TEST_F(FeedbackSendPanel, TabFromTheNoteReachesEveryControl) {
    // QApplication::focusWidget() is null unless a window of the application is active, so the
    // focus checks below need this wait.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QPlainTextEdit* note = panel->noteEditor();
    // What a person can operate, in the panel's order, by what it reads.
    QList<QWidget*> controls;
    // findChildren follows the object tree and not the tab order, so the names are asserted below
    // before this list serves as the expected order.
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled()) controls << button;
    // Compares widgets by their accessible names, so a failure prints readable words instead of
    // pointers. The note gets a fixed word of its own.
    const auto named = [&](const QList<QWidget*>& widgets) {
        QStringList out;
        for (QWidget* w : widgets) out << (w == note ? QStringLiteral("note") : QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name));
        return out;
    };
    ASSERT_EQ(named(controls), QStringList({"Model", "Cancel", "Send"}));
    const QList<QWidget*> backwards(controls.rbegin(), controls.rend());

    struct Case {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<QWidget*> order;
    };
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the simulated key press has
    // to look the same.
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, controls},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, backwards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        note->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), note);
        QList<QWidget*> reached;
        // One press more than there are controls: with three, the fourth must return to the note.
        // The bound also ends the loop if focus gets stuck somewhere.
        for (int i = 0; i <= controls.size(); ++i) {
            // The key goes to the widget that has the focus now, as it would from a real keyboard,
            // so each control has to pass the focus on itself.
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            if (QApplication::focusWidget() == note) break;
            reached << QApplication::focusWidget();
        }
        EXPECT_EQ(named(reached), named(c.order));
        EXPECT_EQ(QApplication::focusWidget(), note) << "and back to the note";
    }

    // With Ctrl a single step is checked: forwards to the first control after the note, backwards
    // to the last one.
    const Case leaving[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, {panel->modelPicker()}},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, {panel->sendButton()}},
    };
    for (const Case& c : leaving) {
        SCOPED_TRACE(c.keys);
        note->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(note, c.key, c.modifiers);
        EXPECT_EQ(named({QApplication::focusWidget()}), named(c.order));
    }
    EXPECT_EQ(note->toPlainText(), QString()) << "no tab character went into the note";
    EXPECT_EQ(session.note(), QString());
}

TEST_F(FeedbackSendPanel, NoteIsCutAtTenThousandUnits) {
    const QString emoji = QString::fromUtf8("😀");
    // The emoji takes two UTF-16 units, so it would fill units 10,000 and 10,001. Cutting at
    // 10,000 would leave half a surrogate pair, so the note ends at 9,999 and the tail goes too.
    panel->noteEditor()->setPlainText(QString(9999, QLatin1Char('a')) + emoji + QStringLiteral("tail"));
    EXPECT_EQ(session.note(), QString(9999, QLatin1Char('a'))) << "an emoji across the limit goes whole";
    // Here a unit is a whole character, so the cut falls exactly on the limit, and the editor's
    // own text is shortened along with the session's note.
    panel->noteEditor()->setPlainText(QString(12'000, QLatin1Char('p')));
    EXPECT_EQ(session.note().size(), 10'000);
    EXPECT_EQ(panel->noteEditor()->toPlainText().size(), 10'000);
}

TEST_F(FeedbackSendPanel, SendStatesAndKeys) {
    ASSERT_TRUE(controller.present(std::nullopt));
    // present() returns before the capture is done; the screen reaches the session later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.screen().has_value(); }, 10'000));
    EXPECT_TRUE(panel->sendButton()->isEnabled());
    EXPECT_FALSE(panel->statusLine()->isVisible());
    // Nothing is marked and the note is empty, so the click ends in an error message, which must
    // not leave the button disabled.
    panel->sendButton()->click();
    EXPECT_EQ(panel->statusLine()->text(), QStringLiteral("Mark something or write a note."));
    EXPECT_EQ(panel->statusLine()->palette().color(QPalette::WindowText), OverlayColors::errorRed());
    EXPECT_TRUE(panel->sendButton()->isEnabled()) << "after an error Send works again";

    server.answerSubmissions({{200, R"({"id":"f-2"})", "application/json", 400}});
    panel->noteEditor()->setFocus();
    QTest::keyClicks(panel->noteEditor(), QStringLiteral("line one"));
    QTest::keyClick(panel->noteEditor(), Qt::Key_Return);
    EXPECT_TRUE(session.note().contains(QLatin1Char('\n'))) << "Enter is a line break";
    EXPECT_FALSE(session.status().has_value() && session.status()->kind == FeedbackSession::Status::Kind::sending);
    QTest::keyClick(panel->noteEditor(), Qt::Key_Return, Qt::ControlModifier);
    // Read directly after the key press, so the status has to change within the key handling and
    // not when the answer comes.
    ASSERT_EQ(session.status(), FeedbackSession::Status::sending()) << "Ctrl+Enter sends";
    EXPECT_EQ(panel->statusLine()->text(), QStringLiteral("Sending …"));
    EXPECT_FALSE(panel->sendButton()->isEnabled()) << "disabled while sending";
    // Pressed while the first request is still under way; the request count below shows that it
    // was ignored.
    QTest::keyClick(panel->noteEditor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.status() == FeedbackSession::Status::sent(); }, 10'000));
    EXPECT_EQ(server.requests(QByteArray()).size(), 1) << "Ctrl+Enter while sending sent nothing more";
    EXPECT_EQ(panel->statusLine()->text(), QStringLiteral("Thanks, received."));
    EXPECT_FALSE(panel->sendButton()->isEnabled()) << "and after it was sent";

    // Opens the panel explicitly, so the check on Cancel does not depend on what the send left
    // behind.
    session.setPanelOpen(true);
    panel->cancelButton()->click();
    EXPECT_FALSE(session.panelOpen());
}

TEST(FeedbackMenuCommand, FollowsTheServersPermissionWithoutRestart) {
    FakeFeedbackServer server;
    FeedbackController controller;
    controller.configure(std::nullopt, {}); // the process-wide mirror starts from "not allowed"
    QMainWindow window;
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Help"));
    // The action is made before any configuration allows feedback, so it has to start hidden and
    // follow later changes by itself. Its text uses the system's language until the server names a
    // locale.
    QAction* action = FeedbackCommands::makeAction(&window, controller);
    help->addAction(action);
    EXPECT_FALSE(action->isVisible()) << "hidden before the first allowing configuration";
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_F));
    EXPECT_EQ(action->text(), Strings::of(systemFeedbackLocale()).menuItem);

    server.answerConfig({{200, FakeFeedbackServer::config(true, false, false, R"(,"locale":"de")")}});
    controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return action->isVisible(); }, 20'000)) << "appears once the server allows it";
    EXPECT_EQ(action->text(), QStringLiteral("Feedback senden \u2026")) << "German, with the space before the ellipsis";
    // Configuring without a client withdraws the permission. It also leaves the process-wide
    // mirror at "not allowed" for tests that run later in the same process.
    controller.configure(std::nullopt, {});
    EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(MenuAvailability::shared().canSubmit());
}
