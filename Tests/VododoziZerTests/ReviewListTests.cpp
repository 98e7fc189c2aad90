/*
 * Drives the review list against a fake server and checks both what it shows and what it sends.
 * Each test queues the server's answers first, then builds the list with make, then loads it by
 * showing it or by calling load, and waits on the event loop until the state settles. Follow-ups
 * and opened links go into lists on the fixture instead of leaving the test. Ordering matters in
 * several tests: seen reports run one at a time, and a row is held while its request runs.
 */
#include "FeedbackTestSupport.h"

#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Support/FakeFeedbackServer.h"
#include "VododoziZer/ReviewList.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace VododoziZer;

namespace {

// With number 7 the result holds "pr":7 and "feedbackId":"f-7", since the first marker occurs
// twice. The additional text lands directly after the unseen value, so it has to begin with a
// comma; it is filled in last, so percent signs in it are left alone.
QByteArray pr(int number, const char* status, bool unseen, int round = 1, const QByteArray& extra = {}) {
    return QStringLiteral(R"({"pr":%1,"feedbackId":"f-%1","status":"%2","round":%3,"unseen":%4%5})")
        .arg(number)
        .arg(QLatin1String(status))
        .arg(round)
        .arg(unseen ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(QString::fromUtf8(extra))
        .toUtf8();
}

QByteArray items(const QList<QByteArray>& prs) { return "{\"items\":[" + prs.join(',') + "]}"; }

// The list is declared after the server and is therefore destroyed before it, which keeps the
// server alive for as long as the client can use its handler.
struct FeedbackReviewListTest : ::testing::Test {
    FakeFeedbackServer server;
    std::unique_ptr<FeedbackReviewList> list;
    QList<qint64> followUps;
    QList<QUrl> opened;

    // The client's second callback reports success and leaves the request as it is. Without an
    // address function the rows have no source for links.
    void make(FeedbackReviewList::PRURL prURL = {}) {
        list = std::make_unique<FeedbackReviewList>(
            FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), std::move(prURL));
        list->presentFollowUp = [this](qint64 n) { followUps.append(n); };
        list->openURL = [this](const QUrl& url) { opened.append(url); };
    }
    // For tests that need just the end state. The fatal assertion leaves this helper alone, so
    // after a timeout the calling test still goes on to its own checks.
    void loaded() {
        bool done = false;
        list->load([&] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
    }
    // Null while no question has been asked, which is why callers assert it before use.
    QMessageBox* confirmation() const { return list->findChild<QMessageBox*>(QStringLiteral("feedbackReviewConfirm")); }
};

} // namespace

TEST_F(FeedbackReviewListTest, WithoutTheReviewRoleOnlyTheNotice) {
    // The false flag is what withholds the review role here; the other tests pass true.
    server.answerConfig({{200, FakeFeedbackServer::config(true, false)}});
    make();
    list->show(); // showing it loads it
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->config().has_value() && !list->isLoading(); }, 20'000));
    EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("Feedback PRs"));
    EXPECT_TRUE(list->messageLabel()->isVisible());
    EXPECT_EQ(list->messageLabel()->text(), QStringLiteral("This needs the review role."));
    EXPECT_TRUE(list->rows().isEmpty());
    EXPECT_TRUE(server.requests("prs").isEmpty()) << "no list is asked for";
}

// A dot marks what was new when the list arrived, so it must survive the report that follows and
// disappear with the next load.
TEST_F(FeedbackReviewListTest, UnseenPullRequestsAreReportedOneAfterTheOther) {
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    server.answerPRs({{200, items({pr(1, "ready", true), pr(2, "working", true, 2), pr(3, "merged", false)})},
                      {200, items({pr(1, "ready", false), pr(2, "working", false, 2)})}});
    server.answer("POST", "prs/1/seen", {{200, "{}", "application/json", 400}});
    server.answer("POST", "prs/2/seen", {{500, "{}"}});
    // Gives an address to number 1 alone, so one row gets a link and the others get none.
    make([](qint64 n) { return n == 1 ? std::optional(QUrl(QStringLiteral("https://git.example/pr/1"))) : std::nullopt; });
    bool done = false;
    list->load([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests("prs/1/seen").size() == 1; }, 20'000));
    // Leaves time for a second report to arrive if the two were sent side by side; the load counts
    // as running until both reports are over.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests("prs/2/seen").isEmpty()) << "the second waits for the first";
    EXPECT_TRUE(list->isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
    EXPECT_EQ(server.requests("prs/2/seen").size(), 1);
    EXPECT_FALSE(list->error().has_value()) << "a failed seen report is not shown";

    ASSERT_EQ(list->rows().size(), 3);
    EXPECT_TRUE(list->rows()[0].newDot && list->rows()[1].newDot);
    EXPECT_FALSE(list->rows()[2].newDot);
    EXPECT_EQ(list->rows()[0].title->text(), QStringLiteral("PR #1"));
    EXPECT_FALSE(list->rows()[0].round) << "round 1 shows no round";
    ASSERT_TRUE(list->rows()[1].round);
    EXPECT_EQ(list->rows()[1].round->text(), QStringLiteral("Round 2"));
    ASSERT_TRUE(list->rows()[0].openLink);
    EXPECT_FALSE(list->rows()[1].openLink) << "no address, no link";
    // Emitting the label's signal stands in for a click on the link, and openURL records the
    // address.
    emit list->rows()[0].openLink->linkActivated(QStringLiteral("https://git.example/pr/1"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://git.example/pr/1"))});

    // Takes the second queued answer, in which number 3 is gone and nothing is unseen.
    loaded();
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_FALSE(list->rows()[0].newDot || list->rows()[1].newDot) << "reported seen: no dots after a reload";
}

TEST_F(FeedbackReviewListTest, StatesBadgesAndAcceptance) {
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    server.answerPRs({{200, items({pr(4, "needs-human", false), pr(5, "ready", false), pr(6, "queued", false)})}});
    make();
    loaded();
    ASSERT_EQ(list->rows().size(), 3);
    const auto& human = list->rows()[0];
    EXPECT_EQ(human.badge->text(), QStringLiteral("needs a human"));
    // Both states share one colour, while ready and queued must be told apart.
    EXPECT_EQ(FeedbackReviewList::stateColor(QStringLiteral("needs-human"), list.get()), FeedbackReviewList::stateColor(QStringLiteral("failed"), list.get()));
    EXPECT_NE(FeedbackReviewList::stateColor(QStringLiteral("ready"), list.get()), FeedbackReviewList::stateColor(QStringLiteral("queued"), list.get()));
    EXPECT_FALSE(human.accept->isEnabled()) << "only a ready pull request can be accepted";
    EXPECT_TRUE(human.reject->isEnabled());
    EXPECT_TRUE(human.more->isEnabled());
    EXPECT_TRUE(list->rows()[1].accept->isEnabled());
}

TEST_F(FeedbackReviewListTest, AcceptAsksFirstAndHoldsTheRowWhileItRuns) {
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    server.answerPRs({{200, items({pr(5, "ready", false), pr(6, "ready", false)})}});
    server.answer("POST", "prs/5/accept", {{200, "{}", "application/json", 400}});
    make();
    list->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 2 && !list->isLoading(); }, 20'000));
    // The click returns with the question still open, so the box must not block; a modal exec
    // would leave the test stuck here.
    list->rows()[0].accept->click();
    QMessageBox* box = confirmation();
    ASSERT_TRUE(box) << "asks first";
    EXPECT_EQ(box->text(), QStringLiteral("Accept?"));
    EXPECT_TRUE(server.requests("prs/5/accept").isEmpty());
    // Found by its label, because a message box may order its buttons differently on each
    // platform.
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Accept")) yes = b;
    ASSERT_TRUE(yes);
    yes->click();
    // Checked before the event loop runs again, so the hold has to begin within the click itself;
    // otherwise a quick second click could send another request.
    EXPECT_EQ(list->busy(), 5);
    EXPECT_FALSE(list->rows()[0].more->isEnabled()) << "the row is held during the request";
    EXPECT_TRUE(list->rows()[1].more->isEnabled()) << "the other rows stay usable";
    // The row stays busy until the reload has at least been requested, which is why the count of
    // two list requests can be checked right after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->busy(); }, 20'000));
    EXPECT_EQ(server.requests("prs/5/accept").size(), 1);
    EXPECT_EQ(server.requests("prs").size(), 2) << "reloaded after the success";
    EXPECT_TRUE(list->rows()[0].more->isEnabled());

    // A refusal with an error text in its body is shown as that text followed by the status code.
    server.answer("POST", "prs/6/reject", {{409, R"({"error":"Already merged"})"}});
    list->rows()[1].reject->click();
    box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Reject?"));
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Reject")) yes = b;
    yes->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->busy(); }, 20'000));
    EXPECT_EQ(list->error(), QStringLiteral("Already merged (409)"));
    EXPECT_FALSE(list->errorLabel()->isHidden());
    EXPECT_TRUE(list->rows()[1].reject->isEnabled()) << "a failure frees the buttons";
}

TEST_F(FeedbackReviewListTest, MoreFeedbackClosesTheListThenPresentsAFollowUp) {
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    server.answerPRs({{200, items({pr(8, "ready", false)})}});
    make();
    int dismissed = 0;
    // Replaces the sheet's dismissal with a counter, as no real sheet is open.
    qnSetSheetDismiss(list.get(), {[&] { ++dismissed; }});
    loaded();
    QElapsedTimer clock;
    clock.start();
    list->rows()[0].more->click();
    EXPECT_EQ(dismissed, 1);
    // The list is dismissed within the click, but the follow-up has to wait: the check below wants
    // at least 490 ms between them, so that the two do not overlap.
    EXPECT_TRUE(followUps.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return followUps == QList<qint64>{8}; }, 5000));
    EXPECT_GE(clock.elapsed(), 490);
}

TEST_F(FeedbackReviewListTest, EmptyListsAndErrors) {
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    server.answerPRs({{200, items({}), "application/json", 300}});
    make();
    bool done = false;
    list->load([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->config().has_value(); }, 20'000));
    // The config is known here but the list is not, so saying that nothing is open would be
    // premature. The list was never shown, so isHidden is used: it reads the label's own flag,
    // while isVisible would be false whatever the label's state.
    EXPECT_TRUE(list->messageLabel()->isHidden()) << "not while the list loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
    EXPECT_EQ(list->messageLabel()->text(), QStringLiteral("No open feedback PRs."));
    EXPECT_FALSE(list->messageLabel()->isHidden());

    // With no body to quote, the message falls back to the standard phrase for the status.
    server.answerPRs({{502, ""}});
    loaded();
    EXPECT_EQ(list->error(), QStringLiteral("Bad Gateway (502)"));
    EXPECT_TRUE(list->messageLabel()->isHidden()) << "not while an error shows";
}
