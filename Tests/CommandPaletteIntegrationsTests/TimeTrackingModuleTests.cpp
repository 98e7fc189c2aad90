/*
 * Drives a time tracking module against a scripted fake HTTP server and checks the palette rows,
 * the requests and the display messages that come out. A test builds a fixture, scripts the
 * replies before the module fetches, then asks for rows with searchItems and runs them by id with
 * handleShortcut. The query has to come first for a project row, because its id works only while
 * the latest query offers that project. Answers arrive asynchronously, so tests wait for the
 * change counter or the feedback list to grow before they check anything.
 */
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "HaldenCore/HUD/HaldenHUD.h"

#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The status check is case-sensitive: p2 with "Done" is still offered, while p3 with "done" is
// left out. These three entries therefore give two rows.
const QByteArray twoProjects =
    R"([{"id":"p1","name":"Project Alpha","status":"active"},{"id":"p2","name":"Review Board","status":"Done","customerName":"ACME"},)"
    R"({"id":"p3","name":"Old","status":"done"}])";

// A module against a fake dashboard, with a clock the test moves and a display of its own whose messages it
// records as (success, text).
struct DashboardFixture : HUDPresenter {
    FakeHTTPServer dashboard;
    HaldenHUD display;
    QString base;
    QDateTime clock = QDateTime(QDate(2026, 6, 15), QTime(12, 10, 37), Qt::UTC); // 14:10:37 in Vienna
    QList<QPair<bool, QString>> feedback;
    int changes = 0;
    // Declared last, so it is destroyed first, while the clock, display and server it was set up
    // with still exist.
    std::unique_ptr<TimeTrackingModule> module;

    // A time-out well beyond what a busy machine may leave between a request and its answer; a test of a stall
    // gives a shorter one, an endless answer a longer one.
    explicit DashboardFixture(int timeoutMs = 5000) {
        base = dashboard.url().toString();
        TimeTrackingModule::Dependencies d;
        // Reads the member on each call, so a test that moves the clock after construction changes
        // what the module takes as now.
        d.now = [this] { return clock; };
        display.setPresenter(this);
        d.hud = &display;
        d.timeoutMs = timeoutMs;
        module = std::make_unique<TimeTrackingModule>(d);
        module->onProjectsChanged = [this] { ++changes; };
        setBase(base);
    }
    // The display is told to forget this object before the members go, so it holds no pointer to a
    // presenter that is being torn down.
    ~DashboardFixture() override { display.setPresenter(nullptr); }
    void present(const HaldenHUDState& state) override { feedback.append({!state.isError(), state.message()}); }
    void hide() override {}
    void setBase(const QString& url) {
        base = url;
        TimeTrackingConfig section;
        section.baseURL = url;
        module->apply(section);
    }
    // Returns true once the project list has changed, which includes a change to the failed state;
    // a true result doesn't mean that projects were loaded. The counter is read before activate so
    // that a change reported during that call, without a round trip to the server, is counted too.
    bool load() {
        const int before = changes;
        module->activate();
        return waitUntil([&] { return changes > before; });
    }
    QStringList titles(const QString& query) {
        QStringList out;
        for (const CommandItem& item : module->searchItems(query)) out << item.title;
        return out;
    }
};

TEST(TimeTrackingModule, RowsFollowTheProjectsAndTheText) {
    DashboardFixture f;
    // The 150 ms delay keeps the answer away long enough for the first query to see the loading
    // row.
    f.dashboard.script("GET", "/api/projects", {{200, twoProjects, "application/json; charset=utf-8", 150}});
    // Idle: the first query starts the fetch and shows the loading row; the callback then asks again.
    EXPECT_EQ(f.titles("1h"), QStringList{"Loading projects…"});
    ASSERT_TRUE(waitUntil([&] { return f.changes == 1; }));
    // Without a project word both open projects get a row; "rev" below narrows them to the one
    // with a word starting that way.
    EXPECT_EQ(f.titles("1h"), (QStringList{"Log 1 h to Project Alpha", "Log 1 h to Review Board"}));
    EXPECT_EQ(f.titles("1h rev"), QStringList{"Log 1 h to Review Board"});
    EXPECT_EQ(f.titles(" \t"), QStringList{"Log time"});
    // The project word matches, but without a duration there is nothing to log, so a single hint
    // row replaces the project rows.
    EXPECT_EQ(f.titles("review"), QStringList{"Add a duration"});
    EXPECT_EQ(f.titles("25h"), QStringList{"A duration is 1 minute to 24 hours"});
    // Noon is the end of the entry, not its start: 12:00 less 90 minutes gives 10:30. "rev" is
    // used up in choosing Review Board, which leaves "notes" as the note.
    const CommandItem row = f.module->searchItems("1h30 at 12 rev notes").first();
    EXPECT_EQ(row.id, "timeTracking.log.p2");
    EXPECT_EQ(row.actionId, row.id);
    EXPECT_EQ(row.subtitle, "10:30–12:00 · notes");
    EXPECT_EQ(row.iconSystemName, "clock.badge.checkmark");
    EXPECT_EQ(row.category, CommandItem::Category::system);

    // A list that loaded but holds only done projects gets a row of its own, distinct from the
    // loading and failure rows.
    DashboardFixture allDone;
    allDone.dashboard.script("GET", "/api/projects", {{200, R"([{"id":"x","name":"X","status":"done"}])"}});
    ASSERT_TRUE(allDone.load());
    EXPECT_EQ(allDone.titles("1h"), QStringList{"No open projects"});
}

TEST(TimeTrackingModule, ExecutingARowPostsTheEntry) {
    struct Case {
        const char* query;
        QJsonObject body;
        const char* message;
    };
    // Times are sent as Vienna wall clock although the fixture's clock is in UTC: 12:10 UTC is
    // 14:10 there, and one hour back gives 13:10. In the second case 18:00 less 90 minutes is
    // 16:30 on the day before.
    const Case cases[] = {
        {"1h rev", {{"projectId", "p2"}, {"duration", 60}, {"date", "2026-06-15"}, {"start", "13:10"}}, "Logged 1 h · Review Board"},
        {"gestern 1h30 bis 18 rev code review",
         {{"projectId", "p2"}, {"duration", 90}, {"date", "2026-06-14"}, {"start", "16:30"}, {"note", "code review"}},
         "Logged 1 h 30 min · Review Board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        DashboardFixture f;
        f.dashboard.script("GET", "/api/projects", {{200, twoProjects}});
        f.dashboard.script("POST", "/api/time", {{201, "{}"}});
        ASSERT_TRUE(f.load());
        // The returned rows are ignored, but the call is needed: it makes the p2 row, with its
        // duration and note, available to handleShortcut.
        f.module->searchItems(QString::fromUtf8(c.query));
        f.module->handleShortcut("timeTracking.log.p2");
        ASSERT_TRUE(waitUntil([&] { return !f.feedback.isEmpty(); }));
        EXPECT_EQ(f.feedback.first(), qMakePair(true, QString::fromUtf8(c.message)));
        const auto posts = f.dashboard.requests("/api/time");
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].contentType, "application/json");
        // Whole objects are compared, so an extra key fails too. The first case has no note and
        // thereby checks that the key is left out rather than sent empty or null.
        EXPECT_EQ(QJsonDocument::fromJson(posts[0].body).object(), c.body);

        // Running the row again logs again; a new query without that project leaves nothing to run.
        f.module->handleShortcut("timeTracking.log.p2");
        ASSERT_TRUE(waitUntil([&] { return f.feedback.size() == 2; }));
        // "proj" selects only Project Alpha, so the p2 id from the earlier query no longer posts
        // anything, and neither does the info id.
        f.module->searchItems("1h proj");
        f.module->handleShortcut("timeTracking.log.p2");
        f.module->handleShortcut("timeTracking.info");
        // A request that must not happen gives no signal to wait for, so the test allows a fixed
        // time and then checks that the count is still the two from before.
        QTest::qWait(100);
        EXPECT_EQ(f.dashboard.requests("/api/time").size(), 2);
    }
}

TEST(TimeTrackingModule, FailuresShowTheirTexts) {
    const ExpectedLog loadingProjectsFailed(QStringLiteral("com.quorlin.app.TimeTrackingModule"),
                                            QStringLiteral("Loading projects failed"));
    const QUrl closed = FakeHTTPServer::unservedURL();
    struct Case {
        const char* label;
        // Empty when the server is not to answer at all; the case then fails because of its base
        // URL.
        std::optional<FakeHTTPServer::Reply> reply;
        QString base;
        QString text;
        bool prefixOnly = false; // the JSON decoder's own wording follows
    };
    // The cases fix which text wins. A 403 has its own text, whatever the body says. For other
    // error statuses a JSON error or message is shown, plain text is shown trimmed, and HTML or an
    // empty body falls back to the status number. With an empty "error", the "message" beside it
    // is not used and the raw body appears instead.
    const Case cases[] = {
        {"forbidden", FakeHTTPServer::Reply{403, R"({"error":"who?"})"}, "", "Brenmark doesn't know this Tailscale account"},
        {"HTML 502", FakeHTTPServer::Reply{502, "<html><body>Bad Gateway</body></html>", "text/html"}, "",
         "Brenmark answered with error 502"},
        {"JSON 500", FakeHTTPServer::Reply{500, R"({"message":"no such project"})"}, "", "no such project"},
        {"empty error text falls back", FakeHTTPServer::Reply{500, R"({"error":"","message":"later"})"}, "",
         R"({"error":"","message":"later"})"},
        {"plain text", FakeHTTPServer::Reply{503, "  maintenance until noon\n", "text/plain"}, "", "maintenance until noon"},
        {"empty 404", FakeHTTPServer::Reply{404, ""}, "", "Brenmark answered with error 404"},
        {"refused connection", std::nullopt, closed.toString(), "Can't reach Brenmark — is Tailscale on?"},
        {"stalled", FakeHTTPServer::Reply{200, "[]", "application/json; charset=utf-8", 2000}, "",
         "Can't reach Brenmark — is Tailscale on?"},
        {"endless answer", FakeHTTPServer::Reply{200, {}, "application/json; charset=utf-8", 0, {}, true}, "",
         "The answer is larger than 8 MiB."},
        {"ftp base", std::nullopt, "ftp://dashboard.example", "Set the dashboard URL in Settings"},
        {"bare host", std::nullopt, "dashboard.example", "Set the dashboard URL in Settings"},
        {"not a list", FakeHTTPServer::Reply{200, R"({"projects":[]})"}, "", "Expected an array", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The stalled reply takes 2000 ms, so a 500 ms time-out ends it first. The endless one
        // gets 15 seconds so that the size limit is reached before the time-out, which would show
        // a different text.
        DashboardFixture f(!c.reply ? 5000 : c.reply->endless ? 15000 : c.reply->delayMs > 0 ? 500 : 5000);
        if (c.reply) f.dashboard.script("GET", "/api/projects", {*c.reply});
        // Replaces the fake server's address that the fixture's constructor applied, and has to
        // happen before load starts the fetch.
        if (!c.base.isEmpty()) f.setBase(c.base);
        ASSERT_TRUE(f.load());
        const QList<CommandItem> rows = f.module->searchItems("1h");
        // A failure gives one row in place of the project rows, and that row carries the refresh
        // action.
        ASSERT_EQ(rows.size(), 1);
        if (c.prefixOnly) {
            EXPECT_TRUE(rows[0].title.startsWith(c.text)) << rows[0].title.toStdString();
        } else {
            EXPECT_EQ(rows[0].title, c.text);
        }
        EXPECT_EQ(rows[0].subtitle, "Press Return to try again");
        EXPECT_EQ(rows[0].actionId, TimeTrackingModule::refreshActionId);
    }
}

TEST(TimeTrackingModule, StaleListsAreFetchedAgain) {
    const ExpectedLog loadingProjectsFailed(QStringLiteral("com.quorlin.app.TimeTrackingModule"),
                                            QStringLiteral("Loading projects failed"));
    struct Case {
        const char* label;
        FakeHTTPServer::Reply reply;
        int notYet;
        int due;
    };
    // A failed list is due again after 10 seconds and a loaded one after 300. Each limit is tested
    // from both sides: at 9 or 299 seconds nothing is fetched, at exactly 10 or 300 it is.
    const Case cases[] = {{"failed", {500, "{}"}, 9, 10}, {"loaded", {200, twoProjects}, 299, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DashboardFixture f;
        f.dashboard.script("GET", "/api/projects", {c.reply});
        ASSERT_TRUE(f.load());
        f.clock = f.clock.addSecs(c.notYet);
        f.module->searchItems("1h");
        QTest::qWait(100);
        EXPECT_EQ(f.dashboard.requestCount(), 1);
        // Adds only the remaining second, since the clock has already moved by notYet.
        f.clock = f.clock.addSecs(c.due - c.notYet);
        f.module->searchItems("1h");
        ASSERT_TRUE(waitUntil([&] { return f.changes == 2; }));
        EXPECT_EQ(f.dashboard.requestCount(), 2);
    }
    // The failed row retries at once when executed.
    DashboardFixture f;
    // The replies are used in order, first the failure and then the list. The clock stays still
    // here, so the second fetch shows that the refresh action doesn't wait for the 10 seconds.
    f.dashboard.script("GET", "/api/projects", {{500, "{}"}, {200, twoProjects}});
    ASSERT_TRUE(f.load());
    f.module->handleShortcut(TimeTrackingModule::refreshActionId);
    ASSERT_TRUE(waitUntil([&] { return f.changes == 2; }));
    EXPECT_EQ(f.titles("1h").size(), 2);
}

TEST(TimeTrackingModule, DeactivatingDuringAFetchDropsItsResult) {
    DashboardFixture f;
    f.dashboard.script("GET", "/api/projects", {{200, twoProjects, "application/json; charset=utf-8", 200}});
    f.module->activate();
    f.module->deactivate();
    // Twice the reply's delay, so the dropped answer would have shown up by now if it still
    // counted.
    QTest::qWait(400);
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.module->projectsState().kind, TimeTrackingModule::ProjectsState::Kind::idle);
    // The next activation fetches afresh.
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.module->projectsState().kind, TimeTrackingModule::ProjectsState::Kind::loaded);
    // Both fetches reached the server; deactivating discarded the first one's result, not its
    // request.
    EXPECT_EQ(f.dashboard.requestCount(), 2);
}

TEST(TimeTrackingModule, ConnectedUserAndEndpoints) {
    struct Case {
        QByteArray body;
        std::optional<QString> name;
    };
    // The name is preferred and a null name falls back to the login, but an answer without a login
    // is an error even when it has a name.
    const Case cases[] = {{R"({"login":"ana@example","name":"Ana"})", QStringLiteral("Ana")},
                          {R"({"login":"ana@example","name":null})", QStringLiteral("ana@example")},
                          {R"({"name":"Ana"})", std::nullopt}};
    for (const Case& c : cases) {
        DashboardFixture f;
        f.dashboard.script("GET", "/api/me", {{200, c.body}});
        // Stays empty until the callback runs, which lets the wait tell "no answer yet" from an
        // answer that is an error.
        std::optional<Result<QString, TimeTrackingError>> outcome;
        f.module->connectedUser(f.base, [&](Result<QString, TimeTrackingError> r) { outcome = r; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->has_value(), c.name.has_value()) << c.body.toStdString();
        if (c.name && *outcome) {
            EXPECT_EQ(**outcome, *c.name);
        }
    }
    // Spaces around the base are trimmed, the scheme is lower-cased, and query and fragment are
    // dropped. Slashes are tidied only at the ends of the path: "//a//b//" becomes "/a//b" before
    // the endpoint is added. Other schemes, a bare host and empty text give no URL.
    const std::pair<const char*, const char*> endpoints[] = {
        {" HTTP://dash.example:8080/tools/ ", "http://dash.example:8080/tools/api/projects"},
        {"https://dash.example", "https://dash.example/api/projects"},
        {"https://dash.example//a//b//?x=1#f", "https://dash.example/a//b/api/projects"},
        {"ftp://dash.example", nullptr},
        {"dash.example", nullptr},
        {"", nullptr},
    };
    for (const auto& [base, expected] : endpoints) {
        const auto url = TimeTrackingModule::endpoint("/api/projects", QString::fromUtf8(base));
        // A null expectation means that no URL may come back. In the other branch value_or turns a
        // missing URL into an empty one, so the check fails with a message instead of reading an
        // empty optional.
        if (!expected) EXPECT_FALSE(url.has_value()) << base;
        else EXPECT_EQ(url.value_or(QUrl()).toString(), expected) << base;
    }
}

} // namespace
