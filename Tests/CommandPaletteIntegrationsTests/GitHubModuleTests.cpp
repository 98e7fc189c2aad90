/*
 * Runs GitHubModule against a scripted local HTTP server and checks paging, failed fetches, the
 * JSON cache, refresh timing and token changes. GitHubFixture hands the module its clock, token,
 * server address and cache path as callbacks and settings, so a test steers the module by changing
 * a fixture field. Refreshes finish asynchronously: each completion is appended to outcomes, and
 * the tests wait for that list to grow before they check the module, the server's request log or
 * the cache file. Tests that need something not to happen wait a fixed time and then count again.
 */
#include "CommandPalette/Integrations/GitHubModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "IntegrationTestSupport.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QTest>

#include <atomic>

// Gives a compact JSON array with consecutive ids: repoPage(101, 50) holds ids 101 to 150, and a
// count of 0 gives an empty array. The null description and the extra owner object are there so
// that ordinary pages also prove that the decoder accepts both.
QByteArray repoPage(int first, int count) {
    QJsonArray array;
    for (int i = first; i < first + count; ++i)
        array.append(QJsonObject{{"id", i}, {"full_name", QStringLiteral("me/repo-%1").arg(i)}, {"description", QJsonValue::Null},
                                 {"html_url", QStringLiteral("https://github.com/me/repo-%1").arg(i)}, {"private", false},
                                 {"language", "C++"}, {"stargazers_count", 0}, {"fork", false}, {"owner", QJsonObject{}}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

// A module wired to a fake GitHub, a fake clock, a token variable and a temporary cache and project folder.
struct GitHubFixture {
    // Members are destroyed in reverse order, so the module goes first, while the server, folder,
    // clock and token that its callbacks use still exist. Keep module as the last member.
    FakeHTTPServer server;
    QTemporaryDir folder;
    // Time moves only when a test advances this value, which makes the refresh interval exact to
    // the second.
    QDateTime clock = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    std::optional<QString> token = QStringLiteral("pat-123");
    // Gets one entry per finished refresh: the number of repositories on success, or the error on
    // failure.
    QList<GitHubModule::FetchOutcome> outcomes;
    // Read when a fetch starts, so a test may shorten it after the fixture is built.
    int pageTimeoutMs = 3000;
    std::unique_ptr<GitHubModule> module;

    GitHubFixture() {
        GitHubModule::Dependencies d;
        // The callbacks hold the fixture's address and read its fields at call time. Later changes
        // to clock or token therefore take effect, and the fixture must not move.
        d.now = [this] { return clock; };
        d.tokenProvider = [this] { return token; };
        // Only the host and the time limit are replaced here; the module's own fetchAllRepos still
        // does the paging, so the tests exercise the real request code.
        d.repoFetcher = [this](const QString& t, QObject* context, std::function<void(GitHubModule::FetchResult)> done) {
            GitHubModule::fetchAllRepos(t, server.url(), pageTimeoutMs, context, std::move(done));
        };
        d.cacheFile = cacheFile();
        module = std::make_unique<GitHubModule>(d);
        GitHubConfig section;
        // The fixture never creates this folder, so a test that wants a local clone has to make
        // one itself.
        section.projectDirectories = {folder.filePath(QStringLiteral("Projects"))};
        module->apply(section);
        module->onFetchComplete = [this](const GitHubModule::FetchOutcome& o) { outcomes.append(o); };
    }
    QString cacheFile() const { return folder.filePath(QStringLiteral("github-repos.json")); }
    // Pages of the given sizes, then an empty one.
    void serveRepos(const QList<int>& pageSizes) {
        QList<FakeHTTPServer::Reply> replies;
        // Ids run on across pages: sizes {100, 50} serve 1 to 100 and then 101 to 150, without
        // duplicates.
        int next = 1;
        for (int size : pageSizes) {
            replies.append({200, repoPage(next, size)});
            next += size;
        }
        replies.append({200, "[]"});
        server.script("GET", "/user/repos", replies);
    }
    // Returns false when no refresh ends within the time limit. The size is noted before the
    // refresh starts, so outcomes of earlier refreshes don't count. If a refresh is already
    // running, the new call is dropped and the wait ends with the running one.
    bool refreshAndWait(int timeoutMs = 20000) {
        const qsizetype before = outcomes.size();
        module->refreshRepos();
        return waitUntil([&] { return outcomes.size() > before; }, timeoutMs);
    }
};

// Paging stops at the first page with fewer than 100 entries, so a total that fills its last page
// costs one more request: 42 repositories take 1 request, 100 take 2, and 250 take 3 (100, 100,
// 50).
TEST(GitHubFetch, PagesUntilAShortPageAndSendsTheTokenHeaders) {
    struct Case {
        const char* label;
        QList<int> pages;
        int expectedRequests;
        int expectedRepos;
    };
    const Case cases[] = {
        {"none", {}, 1, 0}, {"fewer than a page", {42}, 1, 42}, {"exactly 100", {100}, 2, 100}, {"250", {100, 100, 50}, 3, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GitHubFixture f;
        QList<FakeHTTPServer::Reply> replies;
        int next = 1;
        for (int size : c.pages) {
            replies.append({200, repoPage(next, size)});
            next += size;
        }
        // After a full last page the module asks once more, and this empty list answers it. With
        // {42} nothing is added, because the short page already ends the paging.
        if (c.pages.isEmpty() || c.pages.last() == 100) replies.append({200, "[]"});
        f.server.script("GET", "/user/repos", replies);
        ASSERT_TRUE(f.refreshAndWait());
        ASSERT_TRUE(f.outcomes.last().has_value());
        EXPECT_EQ(*f.outcomes.last(), c.expectedRepos);
        EXPECT_EQ(f.server.requestCount(), c.expectedRequests);
        EXPECT_EQ(f.module->repoCount(), c.expectedRepos);
        const auto requests = f.server.requests();
        for (int i = 0; i < requests.size(); ++i) {
            const auto& r = requests[i];
            // Compares the whole target, so the order of the query parameters is fixed too. Pages
            // count from 1, hence i + 1.
            EXPECT_EQ(r.target, QByteArray("/user/repos?per_page=100&page=") + QByteArray::number(i + 1) + "&type=all&sort=pushed");
            EXPECT_EQ(r.authorization, "Bearer pat-123");
            EXPECT_EQ(r.header("Accept"), "application/vnd.github+json");
            EXPECT_EQ(r.header("X-GitHub-Api-Version"), "2022-11-28");
        }
    }
}

// Each case first fills the list with two repositories, then lets one bad reply arrive. Status 201
// fails although its body is a valid page, so only the status can be the reason. The decoding
// cases show that a missing fork or an id sent as text rejects the reply.
TEST(GitHubFetch, AFailedFetchKeepsTheEarlierListAndCache) {
    // Stands outside the loop, so it covers the failures of all cases and outlives each fixture.
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.GitHubModule"),
                                  QStringLiteral("GitHub repo fetch failed"));
    struct Case {
        const char* label;
        FakeHTTPServer::Reply reply;
        GitHubFetchError::Kind kind;
    };
    const Case cases[] = {
        {"created is no success", {201, repoPage(500, 3)}, GitHubFetchError::Kind::badServerResponse},
        {"unauthorised", {401, R"({"message":"Bad credentials"})"}, GitHubFetchError::Kind::badServerResponse},
        {"rate limited", {403, R"({"message":"API rate limit exceeded"})"}, GitHubFetchError::Kind::badServerResponse},
        {"too many requests", {429, "{}"}, GitHubFetchError::Kind::badServerResponse},
        {"not JSON", {200, "<html>"}, GitHubFetchError::Kind::decoding},
        {"a repository without fork", {200, R"([{"id":1,"full_name":"a/b","html_url":"x","private":false,"stargazers_count":1}])"},
         GitHubFetchError::Kind::decoding},
        {"a text id", {200, R"([{"id":"1","full_name":"a/b","html_url":"x","private":false,"stargazers_count":1,"fork":false}])"},
         GitHubFetchError::Kind::decoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GitHubFixture f;
        f.serveRepos({2});
        ASSERT_TRUE(f.refreshAndWait());
        const QByteArray cached = readFileBytes(f.cacheFile());
        // An empty snapshot would let the later comparison pass without a cache ever having been
        // written.
        ASSERT_FALSE(cached.isEmpty());

        // The empty page from serveRepos is still unserved, since two entries already ended the
        // paging. This script has to replace it, or the second refresh would succeed with an empty
        // list.
        f.server.script("GET", "/user/repos", {c.reply});
        ASSERT_TRUE(f.refreshAndWait());
        ASSERT_FALSE(f.outcomes.last().has_value());
        EXPECT_EQ(f.outcomes.last().error().kind, c.kind);
        EXPECT_EQ(f.module->repoCount(), 2);
        EXPECT_EQ(f.module->cachedAPIRepos().first().fullName, "me/repo-1");
        EXPECT_EQ(readFileBytes(f.cacheFile()), cached);
        // The flag must be cleared after a failure as well, because refreshes are dropped while a
        // fetch runs.
        EXPECT_FALSE(f.module->isFetching());
    }
}

// The 100 repositories of the first page are held back until all pages have arrived; otherwise a
// partial list would pass for a complete one. Two requests prove that the failure came on the
// second page, and the absent cache file that nothing was stored in between.
TEST(GitHubFetch, AFailureOnALaterPageDiscardsTheEarlierPages) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.GitHubModule"),
                                  QStringLiteral("GitHub repo fetch failed"));
    GitHubFixture f;
    f.server.script("GET", "/user/repos", {{200, repoPage(1, 100)}, {500, "{}"}});
    ASSERT_TRUE(f.refreshAndWait());
    EXPECT_FALSE(f.outcomes.last().has_value());
    EXPECT_EQ(f.server.requestCount(), 2);
    EXPECT_EQ(f.module->repoCount(), 0);
    EXPECT_FALSE(QFile::exists(f.cacheFile()));
}

// The single scripted reply answers each request with a full page, so the paging can end only at
// maximumPages. Reaching that limit is an error, and the entries read so far are thrown away, not
// kept as a shortened list.
TEST(GitHubFetch, AServerThatNeverEndsItsListStopsAfterAThousandPages) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.GitHubModule"),
                                  QStringLiteral("GitHub repo fetch failed"));
    GitHubFixture f;
    f.server.script("GET", "/user/repos", {{200, repoPage(1, 100)}});
    // The longer wait leaves room for maximumPages requests made one after another.
    ASSERT_TRUE(f.refreshAndWait(120000));
    ASSERT_FALSE(f.outcomes.last().has_value());
    EXPECT_EQ(f.outcomes.last().error().kind, GitHubFetchError::Kind::tooManyPages);
    EXPECT_EQ(f.server.requestCount(), GitHubModule::maximumPages);
    EXPECT_EQ(f.module->repoCount(), 0);
}

TEST(GitHubFetch, AStalledPageEndsAsATimeOut) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.GitHubModule"),
                                  QStringLiteral("GitHub repo fetch failed"));
    GitHubFixture f;
    // The server holds its reply for 3000 ms, far beyond this limit, so the fetch must give up by
    // itself. A time-out is reported as a transport error, with no kind of its own.
    f.pageTimeoutMs = 200;
    f.server.script("GET", "/user/repos", {{200, "[]", "application/json; charset=utf-8", 3000}});
    ASSERT_TRUE(f.refreshAndWait());
    ASSERT_FALSE(f.outcomes.last().has_value());
    EXPECT_EQ(f.outcomes.last().error().kind, GitHubFetchError::Kind::transport);
    EXPECT_EQ(f.outcomes.last().error().description(), "The request timed out.");
}

TEST(GitHubFetch, AnEndlessPageEndsAtTheAnswerLimit) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.GitHubModule"),
                                  QStringLiteral("GitHub repo fetch failed"));
    GitHubFixture f;
    // The body never ends, so the fetch has to count bytes while they arrive. The limit must be
    // reached before the fixture's 3000 ms page time-out, or the error text would be a different
    // one.
    f.server.script("GET", "/user/repos", {{200, {}, "application/json; charset=utf-8", 0, {}, true}});
    ASSERT_TRUE(f.refreshAndWait());
    ASSERT_FALSE(f.outcomes.last().has_value());
    EXPECT_EQ(f.outcomes.last().error().description(), "The answer is larger than 8 MiB.");
    EXPECT_EQ(f.module->repoCount(), 0);
}

TEST(GitHubFetch, TheAPIHostMustBeHttpsOrThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.github.com", true}, {"https://ghe.example.com/api/v3", true}, {"http://127.0.0.1:8080", true},
        {"http://localhost:1", true},     {"http://api.github.com", false},        {"ftp://api.github.com", false},
        {"https://", false},              {"api.github.com", false},               {"https://user:pw@api.github.com", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(GitHubModule::validatedAPIBase(QString::fromUtf8(text)).has_value(), valid) << text;
    // A trailing slash is dropped while the path before it stays.
    EXPECT_EQ(GitHubModule::validatedAPIBase("https://ghe.example.com/api/v3/")->toString(), "https://ghe.example.com/api/v3");
}

TEST(GitHubRefresh, WithoutATokenListsClonesAndDeletesTheCache) {
    // A missing token and an empty one must behave alike: no request goes out, and the refresh
    // still ends as a success with a count of 0, not as an error.
    for (const std::optional<QString>& token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        GitHubFixture f;
        // Puts a cache in place first, so that its absence afterwards shows a deletion.
        writeFileBytes(f.cacheFile(), repoPage(1, 1));
        f.token = token;
        ASSERT_TRUE(f.refreshAndWait());
        EXPECT_EQ(f.server.requestCount(), 0);
        EXPECT_FALSE(QFile::exists(f.cacheFile()));
        ASSERT_TRUE(f.outcomes.last().has_value());
        EXPECT_EQ(*f.outcomes.last(), 0);
    }
}

// The id 9007199254740993 is 2^53 + 1, the smallest positive whole number a double cannot hold.
// Passing it through a double anywhere between reply, cache and item id would turn it into
// 9007199254740992.
TEST(GitHubRefresh, ACacheKeepsSixtyFourBitIdsAndLeavesOutAbsentFields) {
    GitHubFixture f;
    f.server.script("GET", "/user/repos",
                    {{200, R"([{"id":9007199254740993,"full_name":"Me/Big","description":null,"html_url":"https://github.com/Me/Big",)"
                           R"("private":true,"language":null,"stargazers_count":7,"fork":true}])"}});
    ASSERT_TRUE(f.refreshAndWait());
    const QByteArray cached = readFileBytes(f.cacheFile());
    EXPECT_TRUE(cached.contains("9007199254740993")) << cached.toStdString();
    EXPECT_FALSE(cached.contains("description"));
    EXPECT_FALSE(cached.contains("language"));
    EXPECT_FALSE(cached.contains('\n'));
    EXPECT_EQ(f.module->commandPaletteItems().first().id, "github.repo.9007199254740993");

    // A second module reads the same cache at activation, before any reply arrives.
    GitHubModule::Dependencies d;
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.tokenProvider = [] { return std::nullopt; };
    // Never calls its callback, so no fetched list can reach this module and its entries can come
    // only from the cache.
    d.repoFetcher = [](const QString&, QObject*, std::function<void(GitHubModule::FetchResult)>) {};
    d.cacheFile = f.cacheFile();
    GitHubModule reader(d);
    reader.apply(GitHubConfig{.projectDirectories = {}});
    reader.activate();
    // Checked straight after activate() with no wait, because the refresh it starts has no token
    // and would end with a count of 0.
    ASSERT_EQ(reader.cachedAPIRepos().size(), 1);
    EXPECT_EQ(reader.cachedAPIRepos().first().id, 9007199254740993LL);
    EXPECT_EQ(reader.commandPaletteItems().first().title, "Me/Big");
    reader.deactivate();
}

TEST(GitHubRefresh, AnUnreadableCacheIsIgnoredAtActivation) {
    GitHubFixture f;
    // This entry lacks fork, which the decoder requires, so the whole cache is unreadable although
    // it is valid JSON.
    writeFileBytes(f.cacheFile(),
                   R"([{"id":1,"full_name":"a/b","html_url":"https://github.com/a/b","private":false,"stargazers_count":1}])");
    // The 400 ms delay keeps the reply away until the item list has been checked, so that check
    // sees only what activation made of the cache.
    f.server.script("GET", "/user/repos", {{200, "[]", "application/json; charset=utf-8", 400}});
    f.module->activate();
    EXPECT_TRUE(f.module->commandPaletteItems().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !f.outcomes.isEmpty(); }, 10000));
    f.module->deactivate();
}

TEST(GitHubRefresh, RefreshesWhileOneRunsAreDropped) {
    GitHubFixture f;
    // The delay keeps the first refresh running while the two further calls arrive.
    f.server.script("GET", "/user/repos", {{200, repoPage(1, 3), "application/json; charset=utf-8", 300}});
    f.module->refreshRepos();
    f.module->refreshRepos();
    f.module->refreshRepos();
    ASSERT_TRUE(waitUntil([&] { return !f.outcomes.isEmpty(); }, 10000));
    // Outlasts the 300 ms reply delay, so a refresh that had been queued instead of dropped would
    // show up in the counts.
    QTest::qWait(400);
    EXPECT_EQ(f.outcomes.size(), 1);
    EXPECT_EQ(f.server.requestCount(), 1);
}

// New project folders handed in while a refresh runs are scanned right after it, not at the next refresh.
TEST(GitHubRefresh, FoldersChangedWhileARefreshRunsAreScannedRightAfterIt) {
    GitHubFixture f;
    // Without a token a refresh makes no request, so these outcomes come from refreshes that list
    // only local clones.
    f.token.reset();
    f.module->activate();
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 1; }, 10000));
    const QString added = f.folder.filePath(QStringLiteral("More"));
    const QString clone = added + QStringLiteral("/tool");
    QDir().mkpath(clone + QStringLiteral("/.git"));
    writeFileBytes(clone + QStringLiteral("/.git/config"),
                   "[core]\n\tbare = false\n[remote \"origin\"]\n\turl = https://github.com/me/tool.git\n");
    f.module->refreshRepos(); // still scanning the old folders
    GitHubConfig section = f.module->config();
    section.projectDirectories.append(added);
    f.module->apply(section);
    // Three outcomes are due: the activation, the explicit refresh, and the one that follows it
    // because apply() changed the folders.
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 3 && !f.module->isFetching(); }, 10000));
    EXPECT_EQ(f.module->localPath(QStringLiteral("me/tool")), std::optional<QString>(clone));
    f.module->deactivate();
}

TEST(GitHubRefresh, ThePaletteTriggersARefreshAtMostOncePerMinute) {
    GitHubFixture f;
    f.serveRepos({1});
    f.module->activate(); // starts the first refresh
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 1; }, 10000));
    // Seconds since the last refresh at each opening are 30, 59, 60, then 59 and 119, so the third
    // and fifth openings refresh. The third shows that an opening which triggers nothing does not
    // restart the minute, since it comes only 1 s after the second.
    const std::pair<int, int> steps[] = {{30, 1}, {29, 1}, {1, 2}, {59, 2}, {60, 3}};
    for (const auto& [advanceSeconds, expectedRefreshes] : steps) {
        f.clock = f.clock.addSecs(advanceSeconds);
        NotificationCenter::shared().post(Notifications::paletteDidShow);
        // Lets pending events run first; without it isFetching() could still be false before a
        // refresh has begun, and the count would be read too early.
        QTest::qWait(50);
        ASSERT_TRUE(waitUntil([&] { return !f.module->isFetching(); }, 10000));
        EXPECT_EQ(f.outcomes.size(), expectedRefreshes) << "after " << advanceSeconds << " s more";
    }
    // A second activation keeps one observer: one more palette opening, one more refresh.
    f.module->activate();
    // The clock has not moved since the last refresh, so this fourth outcome shows that activation
    // refreshes regardless of the one-minute limit.
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 4; }, 10000));
    f.clock = f.clock.addSecs(61);
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 5; }, 10000));
    // Gives a second observer time to produce a sixth outcome.
    QTest::qWait(100);
    EXPECT_EQ(f.outcomes.size(), 5);

    // Deactivated, or switched off: the palette no longer triggers anything.
    f.module->deactivate();
    // Well past the minute, so the limit cannot be what holds the refresh back.
    f.clock = f.clock.addSecs(120);
    NotificationCenter::shared().post(Notifications::paletteDidShow);
    QTest::qWait(100);
    EXPECT_EQ(f.outcomes.size(), 5);
    EXPECT_EQ(f.module->repoCount(), 0);
}

// Deactivating does not cancel a running fetch: the reply arrives about 300 ms later and its two
// repositories are still taken over.
TEST(GitHubRefresh, ARefreshRunningAtDeactivationStillFillsTheLists) {
    GitHubFixture f;
    f.server.script("GET", "/user/repos", {{200, repoPage(1, 2), "application/json; charset=utf-8", 300}});
    f.module->refreshRepos();
    f.module->deactivate();
    ASSERT_TRUE(waitUntil([&] { return !f.outcomes.isEmpty(); }, 10000));
    EXPECT_EQ(f.module->repoCount(), 2);
}

// The cache is written on a worker. A module that ends before the write ran waits for it: a write left running
// outlived the module and its folder (the shell's quit, a test's temporary folder).
TEST(GitHubRefresh, AModuleEndsOnlyAfterItsCacheIsWritten) {
    QTemporaryDir folder;
    const QString cacheFile = folder.filePath(QStringLiteral("github-repos.json"));
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Starts at 0, so each job started below blocks its worker until the test releases it.
    QSemaphore release;
    std::atomic<int> busy{0};
    GitHubModule::Dependencies d;
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.tokenProvider = [] { return QStringLiteral("pat"); };
    d.repoFetcher = [&](const QString&, QObject*, std::function<void(GitHubModule::FetchResult)> done) {
        // Every worker is kept busy, so the write waits in the queue.
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&] {
                ++busy;
                release.acquire();
                --busy;
            });
        while (busy.load() < pool.maxThreadCount()) QThread::yieldCurrentThread();
        done(*GitHubAPIRepo::decodeList(repoPage(1, 2)));
    };
    d.cacheFile = cacheFile;
    auto module = std::make_unique<GitHubModule>(d);
    module->apply(GitHubConfig{.projectDirectories = {}});
    module->refreshRepos();
    // Kept in a variable and asserted later: a failing ASSERT returns from the test, which would
    // leave blocked jobs holding references to release and busy on a stack frame that is gone.
    const bool fetched = waitUntil([&] { return module->repoCount() == 2; }, 10000);
    // All workers are still blocked here, so the destructor has to get the queued write done
    // without a free one.
    module.reset();
    // Looked up before the workers are released, because afterwards the queued write could run and
    // hide a module that ended too early.
    const bool written = QFile::exists(cacheFile);
    release.release(pool.maxThreadCount());
    // Waits until the jobs are done with the two local variables before the checks that may leave
    // the test.
    ASSERT_TRUE(waitUntil([&] { return busy.load() == 0; }, 10000));
    ASSERT_TRUE(fetched);
    ASSERT_TRUE(written) << "the module ended before its cache was written";
    const auto cached = GitHubAPIRepo::decodeList(readFileBytes(cacheFile));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 2);
}

TEST(GitHubToken, SavingResetsTheListOnlyWhenTheTokenChanges) {
    InstalledSecrets secrets;
    struct Case {
        const char* label;
        std::optional<QString> stored;
        QString saved;
        // Holds for the list in memory and the cache file alike; both are kept or both are
        // dropped.
        bool listKept;
        std::optional<QString> afterwards;
    };
    const Case cases[] = {
        {"same token", QStringLiteral("pat-123"), QStringLiteral("pat-123"), true, QStringLiteral("pat-123")},
        {"new token", QStringLiteral("pat-123"), QStringLiteral("pat-456"), false, QStringLiteral("pat-456")},
        {"first token", std::nullopt, QStringLiteral("pat-456"), false, QStringLiteral("pat-456")},
        {"empty removes", QStringLiteral("pat-123"), QString(), false, std::nullopt},
        {"stored as given", std::nullopt, QStringLiteral(" pat "), false, QStringLiteral(" pat ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GitHubFixture f;
        f.serveRepos({2});
        ASSERT_TRUE(f.refreshAndWait());
        // The secret store is shared by all cases, so the token left by the previous one has to
        // go.
        secrets.store->items.clear();
        if (c.stored) secrets.set(GitHubModule::tokenAccount, *c.stored);
        // Set only after the first refresh, which needs the fixture's default token to fill the
        // list. Even the case without a stored token thus has two repositories to lose.
        f.token = c.stored;
        bool saved = false;
        // Saving reports its end through the callback, so the checks wait for it. An empty string
        // removes the stored token, and surrounding spaces are kept, not trimmed.
        f.module->saveToken(c.saved, [&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }));
        EXPECT_EQ(f.module->repoCount(), c.listKept ? 2 : 0);
        EXPECT_EQ(QFile::exists(f.cacheFile()), c.listKept);
        EXPECT_EQ(secrets.get(GitHubModule::tokenAccount), c.afterwards);
    }
}

} // namespace
