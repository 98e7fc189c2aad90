/*
 * Runs the Home Assistant module against a local fake HTTP server and checks its item cache, the
 * requests it sends and the messages it shows. A fixture owns the server, settings, token and HUD,
 * gives the module callbacks into itself and collects each fetch outcome the module reports. The
 * tests script replies, trigger a refresh or an action, wait for an outcome or a message, and then
 * compare the cache with what the server saw. Fetches are asynchronous, so replies have to be
 * scripted before the call that asks for them.
 */
#include "CommandPalette/Integrations/HomeAssistantModule.h"

#include "IntegrationTestSupport.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Five entities in four domains. The tests below expect six items from them: one for each of the
// two lights and one for each of the four options of the select, 2 + 4 = 6. The sensor and the
// device tracker show up in the domain counts only.
const QByteArray twoLightsAndASelect = R"([
  {"entity_id":"light.hall","state":"on","attributes":{"friendly_name":"Hall","brightness":128}},
  {"entity_id":"light.desk","state":"off","attributes":{"friendly_name":"Desk"}},
  {"entity_id":"input_select.mode","state":"home","attributes":{"friendly_name":"Mode","options":["home","away","sleep","night"]}},
  {"entity_id":"sensor.temp","state":"20","attributes":{}},
  {"entity_id":"device_tracker.phone","state":"home","attributes":{}}
])";

struct HomeAssistantFixture {
    FakeHTTPServer server;
    HomeAssistantConfig config;
    // The module asks for the token through a provider that reads this field, so a test changes
    // the token by assigning here, without calling apply. A nullopt stands for no stored token.
    std::optional<QString> token = QStringLiteral("ha-token");
    // A value holds the number of items after a fetch, an error says why it failed. A fetch that
    // the module discards as stale adds no entry.
    QList<HomeAssistantModule::FetchOutcome> outcomes;
    HaldenHUD hud;
    // Declared last and so destroyed first: the module holds a pointer to the HUD and callbacks
    // that capture this fixture.
    std::unique_ptr<HomeAssistantModule> module;

    // The requests' time-out: roomy, so that a loaded machine's slow answers are no time-outs; short only where
    // a time-out is what is tested.
    explicit HomeAssistantFixture(int timeoutMs = 10000) {
        config.enabled = true;
        config.baseURL = server.url().toString();
        config.enabledEntityIds = QStringList{"light.hall", "light.desk", "input_select.mode"};
        HomeAssistantModule::Dependencies d;
        d.tokenProvider = [this] { return token; };
        d.hud = &hud;
        d.timeoutMs = timeoutMs;
        module = std::make_unique<HomeAssistantModule>(d);
        module->apply(config);
        module->onFetchComplete = [this](const HomeAssistantModule::FetchOutcome& o) { outcomes.append(o); };
    }
    bool refreshAndWait() {
        // Taken before the refresh, so that outcomes of earlier fetches cannot satisfy the wait.
        const qsizetype before = outcomes.size();
        // Hands over changes a test made to config since the last call; the module does not watch
        // that field.
        module->apply(config);
        module->refreshEntities();
        // A new outcome alone is not enough: a follow-up fetch may still be running, and the
        // caller is about to read the cache and the request count.
        return waitUntil([&] { return outcomes.size() > before && !module->isFetching(); }, 10000);
    }
};

TEST(HomeAssistantModule, FetchesStatesAndBuildsTheCatalogue) {
    HomeAssistantFixture f;
    // Surrounding blanks and a doubled slash must not reach the request: trimming and dropping one
    // slash leave "/ha/", and joining "api/states" to it gives "/ha/api/states", the one path
    // scripted below.
    f.config.baseURL = QStringLiteral("  ") + f.server.url().toString() + QStringLiteral("/ha//  ");
    f.server.script("GET", "/ha/api/states", {{200, twoLightsAndASelect}});
    ASSERT_TRUE(f.refreshAndWait());
    ASSERT_TRUE(f.outcomes.last().has_value());
    EXPECT_EQ(*f.outcomes.last(), 6);
    EXPECT_EQ(f.module->entityCount(), 6);
    const auto request = f.server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.authorization, "Bearer ha-token");
    EXPECT_EQ(request.contentType, "application/json");

    // Names and counts are joined into one list so that a single comparison pins the order of the
    // domains too.
    QStringList domains;
    for (const HADomainCount& d : f.module->discoveredDomainCounts()) domains << d.displayName + QLatin1Char('=') + QString::number(d.count);
    EXPECT_EQ(domains, (QStringList{"Lights=2", "Modes & Profiles=1", "Device Tracker=1", "Sensor=1"}));
    EXPECT_EQ(f.module->discoveredDomainCounts().first().iconSystemName, "lightbulb");
    EXPECT_EQ(f.module->discoveredDomainCounts().last().iconSystemName, "circle");
    // Two of the five entities, the sensor and the tracker, are left out here although their
    // domains were counted above.
    EXPECT_EQ(f.module->discoveredEntities().size(), 3);

    // Deactivating empties the cache at once, hence no wait before the checks.
    f.module->deactivate();
    EXPECT_EQ(f.module->entityCount(), 0);
    EXPECT_TRUE(f.module->discoveredDomainCounts().isEmpty());
}

// Each case fills the cache first and then makes the settings unusable. The second refresh still
// completes, as a success with 0 items and not as an error, and leaves the cache empty.
TEST(HomeAssistantModule, NotConfiguredClearsTheCacheWithoutARequest) {
    struct Case {
        const char* label;
        QString base;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"empty base", "", QStringLiteral("t")},
        {"no token", "<server>", std::nullopt},
        {"empty token", "<server>", QString()},
        {"file address", "file:///etc", QStringLiteral("t")},
        {"no host", "http://", QStringLiteral("t")},
        {"no scheme", "homeassistant.local:8123", QStringLiteral("t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HomeAssistantFixture f;
        f.server.script("GET", "/api/states", {{200, twoLightsAndASelect}});
        ASSERT_TRUE(f.refreshAndWait());
        ASSERT_EQ(f.module->entityCount(), 6);
        // The text "<server>" marks cases that keep the fixture's working address, so that only
        // the token is at fault.
        if (c.base != QLatin1String("<server>")) f.config.baseURL = c.base;
        f.token = c.token;
        ASSERT_TRUE(f.refreshAndWait());
        EXPECT_EQ(f.module->entityCount(), 0);
        EXPECT_TRUE(f.module->discoveredEntities().isEmpty());
        ASSERT_TRUE(f.outcomes.last().has_value());
        EXPECT_EQ(*f.outcomes.last(), 0);
        // The single request is the one that filled the cache; the refresh with unusable settings
        // added none.
        EXPECT_EQ(f.server.requestCount(), 1);
    }
}

TEST(HomeAssistantModule, AFailedFetchKeepsThePreviousItems) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.HomeAssistantModule"),
                                  QStringLiteral("Home Assistant fetch failed"));
    struct Case {
        const char* label;
        // Served to the second fetch; the first one gets the good list, so there are items to
        // keep.
        FakeHTTPServer::Reply reply;
        HomeAssistantError::Kind kind;
        int timeoutMs = 10000;
    };
    // A 201 is refused even with a well-formed list, so a state fetch accepts less than a service
    // call does. One wrongly typed brightness rejects the whole list instead of skipping that
    // light. The stalled reply is held for 30 s against a time-out of 1 s, which surfaces as a
    // transport error.
    const Case cases[] = {
        {"unauthorised", {401, "{}"}, HomeAssistantError::Kind::userAuthenticationRequired},
        {"created", {201, twoLightsAndASelect}, HomeAssistantError::Kind::badServerResponse},
        {"server error", {502, "<html>"}, HomeAssistantError::Kind::badServerResponse},
        {"one bad element", {200, R"([{"entity_id":"light.a","state":"on","attributes":{"brightness":"x"}}])"},
         HomeAssistantError::Kind::decoding},
        {"stalled", {200, "[]", "application/json; charset=utf-8", 30000}, HomeAssistantError::Kind::transport, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HomeAssistantFixture f(c.timeoutMs);
        // Replies are served in order and the last one goes on repeating, so the second fetch gets
        // the case's reply.
        f.server.script("GET", "/api/states", {{200, twoLightsAndASelect}, c.reply});
        ASSERT_TRUE(f.refreshAndWait());
        ASSERT_TRUE(f.refreshAndWait());
        ASSERT_FALSE(f.outcomes.last().has_value());
        EXPECT_EQ(f.outcomes.last().error().kind, c.kind);
        // Still the six items and, below, the four domains of the first fetch: a failure replaces
        // neither.
        EXPECT_EQ(f.module->entityCount(), 6);
        EXPECT_EQ(f.module->discoveredDomainCounts().size(), 4);
    }
}

// The state list may be large, but not endless: past its limit the fetch fails and the earlier items stay.
TEST(HomeAssistantModule, AnEndlessStateListEndsAtItsLimit) {
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.HomeAssistantModule"),
                                  QStringLiteral("Home Assistant fetch failed"));
    HomeAssistantFixture f(15000);
    // The final true makes the second reply endless. The module allows its state list 32 MiB, four
    // times the client's default of 8 MiB, so the error text also shows that the larger limit
    // reached the request.
    f.server.script("GET", "/api/states", {{200, twoLightsAndASelect}, {200, {}, "application/json; charset=utf-8", 0, {}, true}});
    ASSERT_TRUE(f.refreshAndWait());
    ASSERT_TRUE(f.refreshAndWait());
    ASSERT_FALSE(f.outcomes.last().has_value());
    EXPECT_EQ(f.outcomes.last().error().description(), "The answer is larger than 32 MiB.");
    EXPECT_EQ(f.module->entityCount(), 6);
}

// The first call starts a fetch. The three that arrive while it runs are remembered as one
// follow-up, so four calls make 1 + 1 = 2 requests.
TEST(HomeAssistantModule, RefreshesDuringAFetchCoalesceIntoOne) {
    HomeAssistantFixture f;
    // The 300 ms delay keeps the first fetch in flight until the other calls have been made.
    f.server.script("GET", "/api/states", {{200, twoLightsAndASelect, "application/json; charset=utf-8", 300}});
    f.module->refreshEntities();
    f.module->refreshEntities();
    f.module->refreshEntities();
    f.module->refreshEntities();
    ASSERT_TRUE(waitUntil([&] { return f.outcomes.size() == 2 && !f.module->isFetching(); }, 10000));
    // Longer than the delay of one answer, so that a third fetch would have time to show up in
    // both counts.
    QTest::qWait(400);
    EXPECT_EQ(f.server.requestCount(), 2);
    EXPECT_EQ(f.outcomes.size(), 2);
}

TEST(HomeAssistantModule, SettingsChangedDuringAFetchDiscardItAndFetchAgain) {
    for (const bool changeToken : {false, true}) {
        SCOPED_TRACE(changeToken ? "token" : "base URL");
        // The first fetch is answered only once the settings have changed, so it is stale whatever the load.
        std::atomic<bool> changed = false;
        // Created after the flag and so destroyed before it: the server's handler holds a
        // reference to the flag.
        HomeAssistantFixture f;
        FakeHTTPServer second;
        f.server.setHandler([&changed](const FakeHTTPServer::Request&) {
            // Gives up after about 30 s, so that a test that fails before setting the flag cannot
            // hang the server for good.
            for (int waited = 0; !changed && waited < 30000; waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return FakeHTTPServer::Reply{200, twoLightsAndASelect};
        });
        second.script("GET", "/api/states", {{200, R"([{"entity_id":"light.hall","state":"off","attributes":{}}])"}});
        f.module->refreshEntities();
        // The settings may change only once the first request has arrived; otherwise that fetch
        // could already go out with the new ones and nothing would be stale.
        ASSERT_TRUE(waitUntil([&] { return f.server.requestCount() == 1; }));
        // No apply here: the module has to notice by itself that the token differs from the one
        // the running fetch was sent with.
        if (changeToken) f.token = QStringLiteral("new-token");
        else {
            f.config.baseURL = second.url().toString();
            f.module->apply(f.config);
        }
        changed = true;
        ASSERT_TRUE(waitUntil([&] { return !f.outcomes.isEmpty() && !f.module->isFetching(); }, 10000));
        EXPECT_EQ(f.outcomes.size(), 1); // the stale fetch reported nothing
        EXPECT_TRUE(f.outcomes.first().has_value());
        if (changeToken) {
            // Both fetches go to the same server, the stale one with the old token and the repeat
            // with the new one.
            EXPECT_EQ(f.server.requestCount(), 2);
            EXPECT_EQ(f.server.requests().last().authorization, "Bearer new-token");
            EXPECT_EQ(f.module->entityCount(), 6);
        } else {
            EXPECT_EQ(second.requestCount(), 1);
            // The second server lists a single light, so a count of 6 here would mean that the
            // stale answer had been stored.
            EXPECT_EQ(f.module->entityCount(), 1);
            EXPECT_EQ(f.module->commandPaletteItems().first().subtitle, "Off — tap to turn on");
        }
    }
}

// An action id is split at its colons: "selectOption:input_select.mode:away" becomes a POST whose
// body names the entity input_select.mode and the option away. Success shows a message and
// refreshes the states once; failure shows one fixed message and refreshes nothing.
TEST(HomeAssistantModule, ExecutingAnItemCallsTheServiceAndRefreshes) {
    const ExpectedLog serviceCallFailed(QStringLiteral("com.quorlin.app.HomeAssistantModule"),
                                        QStringLiteral("Home Assistant service call failed"));
    InstalledSecrets secrets; // saveToken goes to the keychain
    struct Case {
        const char* label;
        QString actionId;
        int status;
        QByteArray path;
        QJsonObject body;
        QString message;
        int refreshes;
    };
    // A service call takes 201 as success. An entity missing from the fetched list is still sent,
    // and its message falls back to the raw id because no friendly name is known.
    const Case cases[] = {
        {"toggle", "toggle:light.hall", 200, "/api/services/homeassistant/toggle", {{"entity_id", "light.hall"}}, "Toggled Hall", 1},
        {"created counts as success", "toggle:light.desk", 201, "/api/services/homeassistant/toggle", {{"entity_id", "light.desk"}},
         "Toggled Desk", 1},
        {"select", "selectOption:input_select.mode:away", 200, "/api/services/input_select/select_option",
         {{"entity_id", "input_select.mode"}, {"option", "away"}}, "Set Mode to away", 1},
        {"entity left the names", "toggle:light.gone", 200, "/api/services/homeassistant/toggle", {{"entity_id", "light.gone"}},
         "Toggled light.gone", 1},
        {"failure", "toggle:light.hall", 500, "/api/services/homeassistant/toggle", {{"entity_id", "light.hall"}},
         "Home Assistant action failed", 0},
        {"unauthorised", "toggle:light.hall", 401, "/api/services/homeassistant/toggle", {{"entity_id", "light.hall"}},
         "Home Assistant action failed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HomeAssistantFixture f;
        RecordingHUDPresenter hud(f.hud);
        f.server.script("GET", "/api/states", {{200, twoLightsAndASelect}});
        f.server.script("POST", c.path, {{c.status, "[]"}});
        ASSERT_TRUE(f.refreshAndWait());
        f.module->handleShortcut(c.actionId);
        ASSERT_TRUE(waitUntil([&] { return !hud.messages.isEmpty(); }));
        EXPECT_EQ(hud.messages.last(), c.message);
        const auto posts = f.server.requests(c.path);
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(QJsonDocument::fromJson(posts[0].body).object(), c.body);
        EXPECT_EQ(posts[0].authorization, "Bearer ha-token");
        // The result is left unchecked on purpose of the next lines: where no refresh is due the
        // condition holds at once, and the request count after the short wait decides.
        waitUntil([&] { return f.outcomes.size() == 1 + c.refreshes && !f.module->isFetching(); }, 3000);
        QTest::qWait(50);
        EXPECT_EQ(f.server.requests("/api/states").size(), 1 + c.refreshes);
    }
}

// Malformed actions are dropped without a message; only missing configuration is worth telling the
// user. A press needs an id with a plain lower-case domain, so both "../../config/core" and
// "Button" end it before a request is built.
TEST(HomeAssistantModule, CallsThatCannotBeMadeSendNothing) {
    struct Case {
        const char* label;
        QString actionId;
        bool configured;
        QStringList messages;
    };
    const Case cases[] = {
        {"unknown verb", "explode:light.hall", true, {}},
        {"no entity", "toggle", true, {}},
        {"press with an odd domain", "press:../../config/core.restart", true, {}},
        {"press with upper case", "press:Button.x", true, {}},
        {"not configured", "toggle:light.hall", false, {"Home Assistant not configured"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HomeAssistantFixture f;
        RecordingHUDPresenter hud(f.hud);
        if (!c.configured) f.token.reset();
        f.module->handleShortcut(c.actionId);
        // There is no event to wait for when nothing should happen, so the test allows time for a
        // stray request or message.
        QTest::qWait(150);
        EXPECT_EQ(f.server.requestCount(), 0);
        EXPECT_EQ(hud.messages, c.messages);
    }
}

TEST(HomeAssistantModule, TokenIsTrimmedAndRemovedWhenBlank) {
    // Installed before the module exists and removed after it is gone, so its saves and reads stay
    // within the fake store.
    InstalledSecrets secrets;
    HomeAssistantModule module;
    // Turns the callback-style read into a plain value, which can then be compared directly.
    const auto token = [&] { return awaitSecret([&](QObject* c, auto done) { module.readToken(c, done); }); };
    module.saveToken(QStringLiteral("  abc \n"));
    EXPECT_EQ(token(), "abc");
    module.saveToken(QStringLiteral("  "));
    // A blank token deletes the entry: reading gives nullopt, not an empty string.
    EXPECT_EQ(token(), std::nullopt);
}

// Blanks around the address are trimmed and exactly one final slash goes, so "//" leaves "/". A
// nullptr marks text that is no usable address: empty, without a scheme, or with one other than
// http and https.
TEST(HomeAssistantModule, BaseURLDropsOneTrailingSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {" http://ha.local:8123/ ", "http://ha.local:8123"},
        {"http://ha.local:8123//", "http://ha.local:8123/"},
        {"https://h/ha/", "https://h/ha"},
        {"", nullptr},
        {"ha.local", nullptr},
        {"ftp://ha.local", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const auto url = HomeAssistantModule::baseURL(QString::fromUtf8(text));
        if (!expected) EXPECT_FALSE(url.has_value()) << text;
        else EXPECT_EQ(url.value_or(QUrl()).toString(), expected) << text;
    }
    // The slash that remains after such a base is not doubled when a path is joined to it.
    EXPECT_EQ(HomeAssistantModule::appending(QUrl("http://h/ha/"), "api/states").toString(), "http://h/ha/api/states");
}

} // namespace
