/*
 * Sends feedback through the controller to a fake server and checks what is refused, what goes
 * over the wire and what happens to the session afterwards. The usual path is to configure,
 * present, wait for a screen, mark it or write a note, send, and wait until the status is no
 * longer "sending". Results are read from the session's status and from the requests the server
 * recorded. The fixture's controller and session live through a whole test, so tests that loop
 * over cases close or reconfigure between rounds.
 */
#include "FakeOverlay.h"
#include "FeedbackTestSupport.h"

#include "Support/FakeFeedbackServer.h"
#include "Support/FeedbackPayloadSchema.h"
#include "VododoziZer/Controller.h"

#include <QTest>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

// The path comes from a macro that the build defines; the payload schema is looked up from there.
const QString testsFolder = QStringLiteral(QUORLIN_TESTS_FOLDER);

// The overlay factory is set in SetUp, before a test can present anything. Configuring is left to
// the tests, as they need different server answers.
struct FeedbackSend : ::testing::Test {
    FakeFeedbackServer server;
    FeedbackController controller;
    FakeOverlayLog log;
    FeedbackSession& session = controller.session();

    void SetUp() override {
        controller.setOverlayFactory([this](FeedbackController&) { return std::make_unique<FakeOverlay>(log); });
    }
    // Configured against the server with this configuration, presented, a screen frozen.
    void start(const QByteArray& config = FakeFeedbackServer::config()) {
        // The order matters: the answer is scripted first, because configure() leads to the fetch,
        // and present() follows once the configuration is there. A failed assertion in this helper
        // returns from the helper alone, not from the calling test.
        server.answerConfig({{200, config}});
        controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.config().has_value(); }, 20'000));
        ASSERT_TRUE(controller.present(std::nullopt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.screen().has_value(); }, 10'000));
    }
    void mark() {
        // The mark needs anchors because the session leaves marks without them out of the pages it
        // sends. One anchor serves for both corners.
        AnchorPoint a{QStringLiteral("#save"), 0.1, 0.2};
        session.edit([&](QList<DrawnMark>& marks) { marks.append(rectMark(session.newId(), {10, 10}, {60, 60}, {a, a})); });
    }
    // Waits for the end of a send, whatever its result: an error, a success and no status at all
    // count as settled. False means it was still sending after 20 seconds.
    bool settled() {
        return QTest::qWaitFor([&] {
            const auto& s = session.status();
            return !s || s->kind != FeedbackSession::Status::Kind::sending;
        }, 20'000);
    }
    // Gives nothing for a missing status as well as for sending or sent, so comparing with a text
    // also checks that the status is an error.
    std::optional<QString> errorText() const {
        const auto& s = session.status();
        if (!s || s->kind != FeedbackSession::Status::Kind::error) return std::nullopt;
        return s->message;
    }
    // Keeps the submissions apart from the other requests the server has recorded, so an empty
    // list means that nothing was submitted.
    QList<FakeHTTPServer::Request> posts() const {
        QList<FakeHTTPServer::Request> out;
        for (const auto& r : server.requests())
            if (r.method == "POST") out.append(r);
        return out;
    }
};

} // namespace

TEST_F(FeedbackSend, RefusalsInTheirOrder) {
    struct Case {
        const char* name;
        QByteArray config;
        std::optional<qint64> followUp;
        bool marked;
        const char* error;
    };
    // Each case fails for one reason while the rest would pass: the second and third are marked,
    // so they are not refused as empty, and the third may submit but lacks the review role.
    const Case cases[] = {
        {"an empty session", FakeFeedbackServer::config(), std::nullopt, false, "Mark something or write a note."},
        {"submitting not allowed", FakeFeedbackServer::config(false, true), std::nullopt, true, "You may not send feedback here. (403)"},
        {"a follow-up without the review role", FakeFeedbackServer::config(true, false), 5, true, "This needs the review role. (403)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.config);
        if (c.followUp) {
            ASSERT_TRUE(controller.present(c.followUp)); // discards the session and captures again
            ASSERT_TRUE(QTest::qWaitFor([&] { return session.screen().has_value(); }, 10'000));
        }
        // Marked after the second present(), which would have thrown an earlier mark away.
        if (c.marked) mark();
        controller.send();
        ASSERT_TRUE(settled());
        EXPECT_EQ(errorText(), QString::fromUtf8(c.error));
        EXPECT_TRUE(posts().isEmpty()) << "nothing is sent";
        // Ends the presentation, so the next case starts with a new one on the same controller.
        controller.close(false);
    }

    // A session with nothing but blanks in its note counts as empty.
    start();
    session.setNote(QStringLiteral("  \n "));
    controller.send();
    // Read straight after send() without a wait: this refusal is decided within the call.
    EXPECT_EQ(errorText(), QStringLiteral("Mark something or write a note."));
}

TEST_F(FeedbackSend, WithoutAConfigurationTheFetchErrorAlone) {
    server.answerConfig({{503, R"({"error":"maintenance"})"}});
    controller.configure(FeedbackClient(server.handler(), [](FeedbackClient::Request&) -> Result<void, FeedbackError> { return {}; }), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.configError().has_value(); }, 20'000));
    ASSERT_TRUE(controller.present(std::nullopt));
    // Waits for the overlay's capture to be counted, so the send does not overtake the
    // presentation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.captures > 0; }, 10'000));
    session.setNote(QStringLiteral("note"));
    controller.send();
    ASSERT_TRUE(settled());
    // The message joins the server's error text and the HTTP status: "maintenance" and 503 become
    // "maintenance (503)". Trying to send must not add another status to it.
    EXPECT_EQ(errorText(), QStringLiteral("maintenance (503)")) << "the fetch's own description, no second status";
    EXPECT_TRUE(session.panelOpen());
    EXPECT_TRUE(posts().isEmpty());
}

TEST_F(FeedbackSend, AServerFailureKeepsTheWork) {
    start();
    mark();
    server.answerSubmissions({{500, R"({"error":"boom"})"}});
    controller.send();
    ASSERT_TRUE(settled());
    EXPECT_EQ(errorText(), QStringLiteral("boom (500)"));
    EXPECT_TRUE(session.panelOpen());
    EXPECT_EQ(session.totalMarks(), 1) << "the marks stay for another attempt";
    EXPECT_TRUE(controller.isPresented());
}

TEST_F(FeedbackSend, SuccessClosesAMomentLaterAndOneSendAtATime) {
    start(FakeFeedbackServer::config(true, false, true, R"(,"models":{"default":"sonnet","choices":["haiku","sonnet"]})"));
    mark();
    log.route = QStringLiteral("Other");
    const QString emoji = QString::fromUtf8("😀");
    // 9,999 + 2 + 2,000 = 12,001 units, with the emoji lying across the limit of 10,000. The body
    // below has to end before it.
    session.setNote(QString(9999, QLatin1Char('n')) + emoji + QString(2000, QLatin1Char('x')));
    server.answerSubmissions({{200, R"({"id":"f-9"})", "application/json", 300}});
    controller.send();
    controller.send(); // while sending: nothing
    ASSERT_TRUE(settled());
    ASSERT_EQ(session.status(), FeedbackSession::Status::sent());
    EXPECT_TRUE(session.panelOpen());
    ASSERT_EQ(posts().size(), 1);
    EXPECT_TRUE(controller.isPresented()) << "not closed at once";
    // The delay leaves time to read the thanks. The session is cleared together with closing, so
    // the marks are checked only after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isPresented(); }, 5000)) << "closed 1.2 s later";
    EXPECT_EQ(session.totalMarks(), 0) << "and the session cleared";

    // Decodes the recorded request, so the checks cover what really left the client and not what
    // the session holds, which is empty by now.
    const auto body = Json::decode<FeedbackPayload>(posts().first().body);
    ASSERT_TRUE(body.has_value()) << body.error().description().toStdString();
    EXPECT_EQ(body->note, QString(9999, QLatin1Char('n'))) << "cut at 10,000 units without splitting the emoji, not trimmed";
    // The test chose no model, so this is the configuration's default.
    EXPECT_EQ(body->model, QStringLiteral("sonnet"));
    EXPECT_FALSE(body->platform.has_value()) << "no platform value names this system";
    EXPECT_FALSE(body->followUpOf.has_value());
    ASSERT_EQ(body->pages.size(), 1);
    EXPECT_EQ(body->pages[0].marks.size(), 1);
    EXPECT_FALSE(body->pages[0].screenshot.has_value()) << "the fake captures no picture";
    EXPECT_TRUE(body->context.userAgent.contains(QStringLiteral("VododoziZer/0.3.0")));
    // The schema check runs only where the schema can be used; elsewhere it is left out without
    // failing the test.
    if (FeedbackPayloadSchema::unavailable(testsFolder).isEmpty()) {
        EXPECT_EQ(FeedbackPayloadSchema::violations(testsFolder, {posts().first().body}), QString());
    }
}

TEST_F(FeedbackSend, FollowUpsAndModels) {
    start();
    ASSERT_TRUE(controller.present(12)); // a follow-up: posts to the pull request's feedback
    // Allows reviewing only after the follow-up was presented. The refresh has to take the new
    // permission over without discarding the session, or the follow-up number would be lost.
    server.answerConfig({{200, FakeFeedbackServer::config(true, true)}});
    // Empty until the callback has run, so a refresh that reports false is still told apart from
    // one that has not answered.
    std::optional<bool> refreshed;
    controller.refresh([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.has_value(); }, 10'000));
    server.answer("POST", "prs/12/feedback", {{200, R"({"id":"f-12"})"}});
    session.setNote(QStringLiteral("again"));
    // Set on purpose although the configuration lists no models; the choice must not reach the
    // body.
    session.setModel(QStringLiteral("haiku"));
    controller.send();
    ASSERT_TRUE(settled());
    ASSERT_EQ(server.requests("prs/12/feedback").size(), 1);
    const auto body = Json::decode<FeedbackPayload>(server.requests("prs/12/feedback").first().body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->followUpOf, FeedbackPayload::FollowUp{12});
    EXPECT_FALSE(body->model.has_value()) << "the configuration offers no models";
}

TEST_F(FeedbackSend, LateResultsChangeNothing) {
    struct Road {
        const char* name;
        std::function<void(FeedbackController&)> interrupt;
    };
    const Road roads[] = {
        {"dismissed while sending", [](FeedbackController& c) { c.close(true); }},
        {"closed while sending", [](FeedbackController& c) { c.close(false); }},
        {"reconfigured while sending", [](FeedbackController& c) { c.configure(std::nullopt, {}); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        start();
        mark();
        server.answerSubmissions({{500, R"({"error":"late"})", "application/json", 400}});
        controller.send();
        // Once the server has the request, the interruption falls between the request and its
        // answer, which is the moment under test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !posts().isEmpty(); }, 10'000));
        road.interrupt(controller);
        // Gives the late answer time to arrive, so a status wrongly set by it would be visible in
        // the next check.
        QTest::qWait(700);
        EXPECT_NE(errorText(), QStringLiteral("late (500)"));
        // Replaces the failing answer with a success, which the send after the loop relies on, as
        // it scripts none of its own.
        server.http().script("POST", "/api/feedback", {{200, R"({"id":"f-1"})"}});
        server.answerSubmissions({{200, R"({"id":"f-1"})"}});
        // Reset what the next road needs.
        controller.configure(std::nullopt, {});
    }

    // Dismissed during the 1.2 s after a success: the sent session is left alone.
    start();
    mark();
    controller.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.status() == FeedbackSession::Status::sent(); }, 10'000));
    controller.close(true);
    // Longer than the 1.2 s after which a success closes and clears, so a timer still running
    // would have removed the mark by now.
    QTest::qWait(1500);
    EXPECT_EQ(session.totalMarks(), 1);
    EXPECT_EQ(session.status(), FeedbackSession::Status::sent());
}
