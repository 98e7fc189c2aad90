/*
 * Tests the controller without an overlay. The first group configures it with clients of fake
 * servers and follows the fetched configuration into the session, the submit switch, the menu
 * mirror, the model and the texts. The second group needs no server: it freezes screens by hand
 * and adds, edits, recolours and replaces marks through the controller, then reads the result from
 * the session. Marks can be added only while a screen is frozen, so freeze comes first there.
 */
#include "FeedbackTestSupport.h"

#include "VododoziZer/Controller.h"
#include "VododoziZer/MenuAvailability.h"

#include "Support/FakeFeedbackServer.h"

#include <QSignalSpy>
#include <QTest>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

FeedbackClient clientOf(const FakeFeedbackServer& server) {
    return FeedbackClient(server.handler(), [](FeedbackClient::Request& r) -> Result<void, FeedbackError> {
        r.setHeader("Authorization", "Bearer t");
        return {};
    });
}

// Turns refresh into a plain call by running the event loop until its callback fires. False means
// a failed fetch, a server that forbids submitting or no client at all; a timeout also fails the
// test.
bool refreshNow(FeedbackController& controller) {
    std::optional<bool> answer;
    controller.refresh([&](bool ok) { answer = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20'000));
    return answer.value_or(false);
}

// The route tells screens apart: marks belong to it, and freezing the same route again brings its
// marks back.
Screen screenOf(const QString& route) { return {route, route, {800, 600}, {}, 1}; }

} // namespace

TEST(FeedbackControllerConfiguration, FetchesAndFollowsTheServer) {
    FakeFeedbackServer server;
    FeedbackController controller;
    // Counts changes of the submit switch; the move from false to true below must be signalled
    // once, not once per step of the fetch.
    QSignalSpy availability(&controller, &FeedbackController::canSubmitChanged);
    EXPECT_FALSE(refreshNow(controller)) << "no client";
    EXPECT_EQ(server.requests().size(), 0);

    controller.configure(clientOf(server), {});
    // configure returns before its fetch has ended, so submitting is still off here.
    EXPECT_FALSE(controller.canSubmit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.canSubmit(); }, 20'000)) << "the fetch configure starts";
    EXPECT_TRUE(MenuAvailability::shared().canSubmit()) << "the menu mirror follows";
    EXPECT_EQ(availability.size(), 1);
    EXPECT_EQ(server.requests("config").size(), 1);

    // A failed fetch turns submitting off although the stored configuration still allows it.
    // Whoever needs the switch must therefore ask canSubmit and not read the configuration.
    server.answerConfig({{500, R"({"error":"down"})"}});
    EXPECT_FALSE(refreshNow(controller));
    EXPECT_FALSE(controller.canSubmit());
    EXPECT_FALSE(MenuAvailability::shared().canSubmit());
    EXPECT_EQ(controller.session().configError(), QStringLiteral("down (500)"));
    EXPECT_TRUE(controller.session().config().has_value()) << "the earlier configuration stays";

    // This fetch succeeds, which clears the earlier error, yet refresh answers false, because its
    // answer says whether submitting is possible.
    server.answerConfig({{200, FakeFeedbackServer::config(false)}});
    EXPECT_FALSE(refreshNow(controller)) << "the server does not allow submitting";
    EXPECT_EQ(controller.session().configError(), std::nullopt);

    controller.configure(std::nullopt, {});
    EXPECT_FALSE(controller.client().has_value());
    EXPECT_FALSE(refreshNow(controller));
}

TEST(FeedbackControllerConfiguration, ALateAnswerForAnOldClientChangesNothing) {
    FakeFeedbackServer slow, fast;
    // The old server holds its answer for 1.5 seconds and would allow submitting, while the new
    // one forbids it. If the late answer were applied, canSubmit would turn true.
    slow.answerConfig({{200, FakeFeedbackServer::config(true), "application/json", 1500}});
    fast.answerConfig({{200, FakeFeedbackServer::config(false)}});
    FeedbackController controller;
    controller.configure(clientOf(slow), {});
    // Makes sure the old client's fetch is really under way before the client is replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requests("config").size() == 1; }, 10'000));
    std::optional<bool> oldAnswer;
    controller.refresh([&](bool ok) { oldAnswer = ok; });
    controller.configure(clientOf(fast), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldAnswer.has_value(); }, 20'000));
    EXPECT_FALSE(*oldAnswer) << "configure ran while the fetch was under way";
    // Leaves room for anything that still arrives to change the session before the state is
    // checked.
    QTest::qWait(200);
    EXPECT_FALSE(controller.canSubmit());
    ASSERT_TRUE(controller.session().config().has_value());
    EXPECT_FALSE(controller.session().config()->can.submit) << "only the new client's answer was applied";
}

TEST(FeedbackControllerConfiguration, ModelsAndTexts) {
    FakeFeedbackServer server;
    // Scripted once but used for all the fetches in this test, including those after the second
    // configure.
    server.answerConfig({{200, FakeFeedbackServer::config(true, false, false,
                                                         R"(,"locale":"de","models":{"default":"sonnet","choices":["haiku","sonnet"]})")}});
    FeedbackController controller;
    controller.configure(clientOf(server), {});
    // Compares addresses: choose hands out shared tables, so the same choice gives the same
    // object.
    EXPECT_EQ(&controller.strings(), &Strings::choose(std::nullopt, std::nullopt, systemFeedbackLocale())) << "before any answer";
    ASSERT_TRUE(refreshNow(controller));
    EXPECT_EQ(controller.strings().locale, FeedbackLocale::de) << "the server's locale";
    EXPECT_EQ(controller.session().model(), QStringLiteral("sonnet"));
    controller.session().setModel(QStringLiteral("haiku"));
    ASSERT_TRUE(refreshNow(controller));
    EXPECT_EQ(controller.session().model(), QStringLiteral("haiku")) << "a listed choice stays";
    // A model missing from the server's choices is replaced by the default on the next fetch,
    // where the listed "haiku" was left alone.
    controller.session().setModel(QStringLiteral("gone"));
    ASSERT_TRUE(refreshNow(controller));
    EXPECT_EQ(controller.session().model(), QStringLiteral("sonnet"));

    FeedbackOptions english;
    // The server still says "de", so the two sources disagree and the test shows which one
    // decides.
    english.locale = FeedbackLocale::en;
    controller.configure(clientOf(server), english);
    EXPECT_EQ(controller.session().model(), std::nullopt) << "configure drops the model";
    ASSERT_TRUE(refreshNow(controller));
    EXPECT_EQ(controller.strings().locale, FeedbackLocale::en) << "the host's option wins";
}

TEST(FeedbackControllerMarks, LimitsAndNotices) {
    FeedbackController controller;
    FeedbackSession& session = controller.session();
    controller.add(rectMark("nowhere", {0, 0}, {20, 20}));
    EXPECT_EQ(session.totalMarks(), 0) << "no frozen screen";

    // Puts one mark on each of r0 to r29, which uses up the limit of 30 marked screens. The next
    // route can still be frozen, but its first mark is refused.
    for (int route = 0; route < 30; ++route) {
        session.freeze(screenOf(QStringLiteral("r%1").arg(route)));
        controller.add(rectMark(QStringLiteral("m%1").arg(route), {0, 0}, {20, 20}));
    }
    session.freeze(screenOf(QStringLiteral("r31")));
    controller.add(rectMark("new", {0, 0}, {20, 20}));
    EXPECT_EQ(session.notice(), QStringLiteral("At most 30 marked screens."));
    EXPECT_EQ(session.markedRoutes().size(), 30);

    // r0 already has a mark, so it does not count as a new screen. Its one mark and the 99 added
    // here make exactly 100, the last number allowed.
    session.freeze(screenOf(QStringLiteral("r0")));
    for (int i = 1; i < 100; ++i) controller.add(rectMark(QStringLiteral("x%1").arg(i), {0, 0}, {20, 20}));
    EXPECT_EQ(session.notice(), std::nullopt) << "a later add on a marked screen clears the notice";
    EXPECT_EQ(session.currentMarks().size(), 100);
    controller.add(rectMark("x101", {0, 0}, {20, 20}));
    EXPECT_EQ(session.currentMarks().size(), 100);
    EXPECT_EQ(session.notice(), QStringLiteral("At most 100 marks per screen."));
}

TEST(FeedbackControllerMarks, TextCommitsReplacesAndColours) {
    FeedbackController controller;
    FeedbackSession& session = controller.session();
    session.freeze(screenOf(QStringLiteral("A")));
    struct Commit {
        const char* name;
        QString text;
        qsizetype marksAfter;
        QString stored;
    };
    // Two UTF-16 units long. After 499 letters it would take units 500 and 501, so a plain cut at
    // 500 would leave half a character; the text must end at 499 instead.
    const QString emoji = QString::fromUtf8("😀");
    // The session is not reset between cases, so marksAfter is a running total: the blank text
    // leaves it at 0 and the others raise it one at a time.
    const Commit commits[] = {
        {"blank text makes no mark", QStringLiteral("  \n "), 0, {}},
        {"trimmed", QStringLiteral("  Too small \n"), 1, QStringLiteral("Too small")},
        {"600 units cut to 500", QString(600, QLatin1Char('w')), 2, QString(500, QLatin1Char('w'))},
        {"no broken character at the end", QString(499, QLatin1Char('w')) + emoji, 3, QString(499, QLatin1Char('w'))},
    };
    for (const auto& c : commits) {
        SCOPED_TRACE(c.name);
        // Without an id the commit makes a new mark; with the id of an existing one, as further
        // down, it changes or removes that mark.
        session.setEditing(FeedbackSession::TextEdit{{40, 50}, c.text, std::nullopt});
        controller.commitEditing();
        EXPECT_EQ(session.editing(), std::nullopt);
        ASSERT_EQ(session.currentMarks().size(), c.marksAfter);
        if (c.marksAfter) {
            const auto& text = std::get<DrawnMark::Text>(session.currentMarks().last().shape);
            EXPECT_EQ(text.text, c.stored);
            EXPECT_EQ(text.at, QPointF(40, 50));
            EXPECT_EQ(text.offset, QSizeF(0, 0));
        }
    }

    const DrawnMark first = session.currentMarks().first();
    session.setEditing(FeedbackSession::TextEdit{{40, 50}, QStringLiteral("Changed"), first.id});
    controller.commitEditing();
    EXPECT_EQ(std::get<DrawnMark::Text>(session.currentMarks().first().shape).text, QStringLiteral("Changed")) << "in place";
    // Takes the three marks down to two. Blank text with an id means removal, where without an id
    // it does nothing.
    session.setEditing(FeedbackSession::TextEdit{{40, 50}, QStringLiteral("   "), first.id});
    controller.commitEditing();
    EXPECT_EQ(session.currentMarks().size(), 2) << "an emptied text mark is removed";

    const DrawnMark target = session.currentMarks().first();
    // With a selection, toggling changes the drawing colour and the mark. Without one, as below,
    // the drawing colour alone goes back to red.
    session.setSelection(target.id);
    controller.toggleColor();
    EXPECT_EQ(session.color(), MarkColor::green);
    EXPECT_EQ(session.currentMarks().first().color, MarkColor::green) << "the selected mark takes the colour";
    session.setSelection(std::nullopt);
    controller.toggleColor();
    EXPECT_EQ(session.color(), MarkColor::red);
    EXPECT_EQ(session.currentMarks().first().color, MarkColor::green);

    controller.replace(rectMark("unknown", {0, 0}, {9, 9}));
    EXPECT_EQ(session.currentMarks().size(), 2) << "a mark that is not there is not added";
    // Had the failed replace left an undo step, this undo would use it up and the mark would still
    // be green.
    session.undo();
    EXPECT_EQ(session.currentMarks().first().color, MarkColor::red) << "no undo step for it: undo takes back the recolouring";
}
