/*
 * Tests how the controller shows, drives and closes its overlay, with a fake overlay that writes
 * what is asked of it into a log. Each test configures a client first, because presenting is
 * refused without one, then presents and waits for the capture that runs on a later turn of the
 * event loop. The checks compare the log with the session, which holds the tool, the marks and the
 * frozen screen. Counts in the log run on through a whole test, across closing and presenting
 * again.
 */
#include "FeedbackTestSupport.h"

#include "FakeOverlay.h"
#include "VododoziZer/Controller.h"

#include "Support/FakeFeedbackServer.h"

#include <QTest>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

struct FeedbackOverlayController : ::testing::Test {
    FakeFeedbackServer server;
    FeedbackController controller;
    FakeOverlayLog log;
    // Refers into the controller, so it has to be declared after it.
    FeedbackSession& session = controller.session();

    void SetUp() override {
        // Overlays made by this factory share one log, so a second overlay adds to the counts of
        // the first.
        controller.setOverlayFactory([this](FeedbackController&) { return std::make_unique<FakeOverlay>(log); });
    }
    void configure() {
        // The fetch that configure starts is asynchronous. Waiting for the configuration here lets
        // the tests rely on it, for instance on its screenshot setting.
        controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.config().has_value(); }, 20'000));
    }
    // Waits for the capture that present and the tools start on the next turn of the event loop.
    void settle(int captures) { ASSERT_TRUE(QTest::qWaitFor([&] { return log.captures >= captures; }, 10'000)); }
    void addRect(const QString& id) { controller.add(rectMark(id, {10, 10}, {60, 60})); }
};

} // namespace

TEST_F(FeedbackOverlayController, PresentingNeedsAClientAndAttachesOnce) {
    EXPECT_FALSE(controller.present(std::nullopt));
    EXPECT_FALSE(controller.isPresented());
    EXPECT_EQ(log.attaches, 0);

    configure();
    log.attachSucceeds = false;
    EXPECT_FALSE(controller.present(std::nullopt)) << "no window to mark";
    EXPECT_FALSE(controller.isPresented());

    log.attachSucceeds = true;
    // Set to something other than the defaults, so that the checks below show that presenting
    // resets the tool and clears the old status.
    session.setTool(Tool::rect);
    session.setStatus(FeedbackSession::Status::error(QStringLiteral("old")));
    EXPECT_TRUE(controller.present(std::nullopt));
    EXPECT_TRUE(controller.present(std::nullopt));
    EXPECT_EQ(log.attaches, 2) << "one failed attempt, then one overlay";
    EXPECT_EQ(session.tool(), Tool::arrow);
    EXPECT_EQ(session.status(), std::nullopt);
    settle(1);
    ASSERT_TRUE(session.screen().has_value());
    EXPECT_EQ(session.screen()->route, QStringLiteral("Settings"));
    EXPECT_EQ(log.interactive, true);
    EXPECT_EQ(log.imageFlags.last(), false) << "the server's configuration turns screenshots off";
}

TEST_F(FeedbackOverlayController, ToolsCaptureOnlyWhenLeavingNavigate) {
    configure();
    ASSERT_TRUE(controller.present(std::nullopt));
    settle(1);
    addRect(QStringLiteral("a"));
    controller.setTool(Tool::rect);
    // A capture would run on a later turn of the loop, so its absence shows only after some
    // waiting.
    QTest::qWait(50);
    EXPECT_EQ(log.captures, 1) << "from one drawing tool to another with a frozen screen";

    // Navigate lets go of the frozen screen but not of the marks, which stay with their route.
    // That is why the total is still 1 while there is no screen.
    controller.setTool(Tool::navigate);
    EXPECT_FALSE(session.screen().has_value());
    EXPECT_EQ(log.interactive, false) << "clicks reach the window";
    EXPECT_EQ(session.totalMarks(), 1) << "navigate keeps the marks";
    EXPECT_FALSE(controller.handleKey(QStringLiteral("z"), true, false)) << "no undo in navigate mode";

    controller.setTool(Tool::text);
    settle(2);
    EXPECT_EQ(session.currentMarks().size(), 1) << "the route's marks show again on the new capture";

    struct Key {
        const char* character;
        bool command, shift, used;
    };
    // The keys act on one another, so the order counts: command-z takes back the last step and
    // shift-command-z restores it, which brings the number of marks back to 1. Keys without a
    // meaning, like x, must return false.
    for (const Key& k : {Key{"x", false, false, false}, Key{"g", false, false, true}, Key{"z", true, false, true},
                         Key{"z", true, true, true}, Key{"q", true, false, false}}) {
        SCOPED_TRACE(k.character);
        EXPECT_EQ(controller.handleKey(QString::fromLatin1(k.character), k.command, k.shift), k.used);
    }
    EXPECT_EQ(session.color(), MarkColor::green);
    EXPECT_EQ(session.totalMarks(), 1) << "undone and redone";
    EXPECT_TRUE(controller.handleKey(QStringLiteral("d"), false, false));
    EXPECT_EQ(session.tool(), Tool::navigate);
    EXPECT_TRUE(controller.handleKey(QStringLiteral("r"), false, false));
    EXPECT_EQ(session.tool(), Tool::rect);
}

TEST_F(FeedbackOverlayController, ClosingKeepsOrDiscardsTheWork) {
    configure();
    ASSERT_TRUE(controller.present(std::nullopt));
    settle(1);
    controller.requestClose();
    EXPECT_FALSE(controller.isPresented()) << "an empty session closes at once";
    EXPECT_EQ(log.detaches, 1);

    ASSERT_TRUE(controller.present(std::nullopt));
    settle(2);
    addRect(QStringLiteral("a"));
    session.setNote(QStringLiteral("note"));
    controller.requestClose();
    EXPECT_TRUE(controller.isPresented());
    EXPECT_TRUE(session.closeAsk());
    // Passing true keeps the work: the note and the mark are back when the same target is
    // presented again. The frozen screen goes all the same, so the next presentation captures
    // anew.
    controller.close(true);
    EXPECT_FALSE(controller.isPresented());
    EXPECT_FALSE(session.closeAsk());
    EXPECT_FALSE(session.screen().has_value());

    ASSERT_TRUE(controller.present(std::nullopt)) << "the same target again";
    settle(3);
    EXPECT_EQ(session.note(), QStringLiteral("note"));
    EXPECT_EQ(session.currentMarks().size(), 1);

    ASSERT_TRUE(controller.present(7)) << "a follow-up while shown: the marks go and the screen is captured again";
    EXPECT_EQ(session.totalMarks(), 0);
    EXPECT_EQ(session.followUpOf(), 7);
    settle(4);
    // Leaves the follow-up to 7, so that presenting without a number changes the target once more
    // and must clear followUpOf.
    controller.close(true);
    ASSERT_TRUE(controller.present(std::nullopt));
    EXPECT_EQ(session.followUpOf(), std::nullopt);
    settle(5);
    addRect(QStringLiteral("b"));
    controller.configure(std::nullopt, {});
    EXPECT_FALSE(controller.isPresented()) << "configure closes the overlay";
    EXPECT_EQ(session.totalMarks(), 0) << "and discards the marks";
}

TEST_F(FeedbackOverlayController, ACaptureForAClosedOverlayIsDropped) {
    configure();
    ASSERT_TRUE(controller.present(std::nullopt));
    controller.close(true); // before the queued capture runs
    // Turns the event loop, so the capture queued by present gets its chance to run and must find
    // the overlay closed.
    QTest::qWait(100);
    EXPECT_EQ(log.captures, 0);
    EXPECT_FALSE(session.screen().has_value());
}
