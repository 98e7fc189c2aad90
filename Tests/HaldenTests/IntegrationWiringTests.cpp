// The coordinator with the real GitHub, Home Assistant and YOURLS modules, against fake peers.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/ReachyModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakeOutputVolume.h"
#include "Support/FakePanelWindowing.h"
#include "Support/FakePasteboard.h"
#include "Support/HeadlessStart.h"
#include "Support/NotificationRecorder.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// The one entity in the answer has the id that the fixture enables, and its friendly name becomes
// the title the tests look for: "Hall" as a row and in "Toggled Hall".
const QByteArray oneLight = R"([{"entity_id":"light.hall","state":"on","attributes":{"friendly_name":"Hall"}}])";

// Runs the real coordinator and modules against local servers. The servers, displays and fakes are
// declared before the coordinator because the modules hold pointers to them and the callbacks
// capture this, so they must be there first and go last.
struct WiredCoordinator {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeHTTPServer github;
    FakeHTTPServer homeAssistant;
    FakeHTTPServer reachy;
    FakeHTTPServer dashboard;
    std::shared_ptr<FakeOutputVolume> output = std::make_shared<FakeOutputVolume>();
    HaldenHUD trackingDisplay; // time tracking's and Reachy's own displays
    HaldenHUD reachyDisplay;
    RecordingHUDPresenter reachyHUD{reachyDisplay};
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::unique_ptr<ModuleCoordinator> coordinator;

    WiredCoordinator() {
        HaldenConfig c = config.config();
        c.github.enabled = true;
        c.github.projectDirectories = {folder.file(QStringLiteral("Projects"))};
        c.homeAssistant.enabled = true;
        c.homeAssistant.baseURL = homeAssistant.url().toString();
        c.homeAssistant.enabledEntityIds = QStringList{"light.hall"};
        // YOURLS is on but gets no address here; a later test counts on the invalidEndpoint error
        // that follows from it.
        c.yourls.enabled = true;
        c.timeTracking.enabled = true;
        c.timeTracking.baseURL = dashboard.url().toString();
        dashboard.script("GET", "/api/projects", {{200, R"([{"id":"p1","name":"Project Alpha","status":"active"}])"}});
        dashboard.script("POST", "/api/time", {{200, "{}"}});
        c.reachy.enabled = true;
        c.reachy.baseURL = reachy.url().toString();
        c.reachy.musicBehavior = ReachyMusicBehavior::lowerMacVolume;
        config.setConfig(c);
        reachy.script("POST", "/api/voice/listen", {{200, R"({"state":"started","backend":"api"})"}});
        reachy.script("GET", "/api/voice", {{200, R"({"phase":"listening"})"}});
        github.script("GET", "/user/repos", {{200, R"([{"id":1,"full_name":"me/app","html_url":"https://github.com/me/app",)"
                                                   R"("private":false,"stargazers_count":0,"fork":false}])"}});
        homeAssistant.script("GET", "/api/states", {{200, oneLight}});
        homeAssistant.script("POST", "/api/services/homeassistant/toggle", {{200, "[]"}});

        // These callbacks stand in for the desktop: links are reported as opened without opening
        // anything, and copied text and events are dropped.
        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        // The factory decides which modules exist. Six ids get a real module whose ways to the
        // outside are replaced; any other id gets null, so a module enabled in the config but not
        // listed here does not run in these tests.
        coordinator = std::make_unique<ModuleCoordinator>(config, [this](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id == GitHubModule::moduleId) {
                GitHubModule::Dependencies d;
                d.now = [] { return QDateTime::currentDateTimeUtc(); };
                d.tokenProvider = [] { return QStringLiteral("pat"); };
                // The module's own fetch and parsing run unchanged; only the address is swapped
                // here, because it is not set through the config as it is for Home Assistant.
                d.repoFetcher = [this](const QString& t, QObject* ctx, std::function<void(GitHubModule::FetchResult)> done) {
                    GitHubModule::fetchAllRepos(t, github.url(), 3000, ctx, std::move(done));
                };
                // The cache file lies in the temporary folder, so a list saved by an earlier run
                // cannot appear before the fetch.
                d.cacheFile = folder.file(QStringLiteral("github-repos.json"));
                return std::make_shared<GitHubModule>(d);
            }
            if (id == HomeAssistantModule::moduleId) {
                HomeAssistantModule::Dependencies d;
                d.tokenProvider = [] { return QStringLiteral("ha"); };
                return std::make_shared<HomeAssistantModule>(d);
            }
            if (id == TimeTrackingModule::moduleId) {
                TimeTrackingModule::Dependencies d = TimeTrackingModule::Dependencies::standard();
                // The module gets a display of its own, so a test can attach a recorder to it and
                // read this module's messages alone.
                d.hud = &trackingDisplay;
                return std::make_shared<TimeTrackingModule>(d);
            }
            if (id == ReachyModule::moduleId) {
                ReachyModule::Dependencies d = ReachyModule::Dependencies::standard();
                d.hud = &reachyDisplay;
                d.audio = [this] { return output; };
                return std::make_shared<ReachyModule>(d);
            }
            if (id == CommandPaletteModule::moduleId) {
                auto model = std::make_unique<PaletteViewModel>([this] { return config.config(); },
                                                                std::make_unique<FrecencyTracker>(QString(), nullptr), QString());
                CommandPaletteModule::Services services{std::make_shared<FakeApplicationCatalogue>(),
                                                        std::make_shared<FakeApplicationWindows>(),
                                                        std::make_shared<FakePanelWindowing>(), [](const QUrl&) {}};
                return std::make_shared<CommandPaletteModule>(std::move(model), services);
            }
            if (id == YourlsModule::moduleId) {
                YourlsModule::Dependencies d;
                d.pasteboard = [this] { return pasteboard; };
                d.keyPoster = [this] { return keys; };
                return std::make_shared<YourlsModule>(d);
            }
            return nullptr;
        }, env);
    }
    // Stops the modules while the servers, displays and fakes they use still exist, as the members
    // are destroyed only after this body.
    ~WiredCoordinator() { coordinator->stop(); }
    // Several fields changed in one edit arrive as one change. The reload pass is run here
    // directly, so a test can check module states as soon as this returns and needs to wait only
    // for network answers.
    void change(const std::function<void(HaldenConfig&)>& edit) {
        HaldenConfig c = config.config();
        edit(c);
        config.setConfig(c);
        coordinator->runConfigReloadPass();
    }
};

TEST(IntegrationWiring, StartFetchesAndAsksThePaletteToGatherAgain) {
    WiredCoordinator w;
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);
    startHeadless([&] { w.coordinator->start(); });
    ASSERT_TRUE(w.coordinator->moduleAs<GitHubModule>(GitHubModule::moduleId));
    ASSERT_TRUE(w.coordinator->moduleAs<HomeAssistantModule>(HomeAssistantModule::moduleId));
    ASSERT_TRUE(w.coordinator->moduleAs<YourlsModule>(YourlsModule::moduleId));
    // The counts change before a fetch ends (GitHub still writes its cache on a worker); each finished fetch
    // asks the palette to gather again.
    ASSERT_TRUE(waitUntil([&] {
        // Two refreshes are expected at least, one for each of the two fetches; more are allowed
        // because other modules fetch as well.
        return w.coordinator->moduleAs<GitHubModule>(GitHubModule::moduleId)->repoCount() == 1 && w.coordinator->moduleAs<HomeAssistantModule>(HomeAssistantModule::moduleId)->entityCount() == 1 &&
               refreshes.count() >= 2;
    })) << "palette refreshes: " << refreshes.count();
    QStringList titles;
    for (const CommandItem& item : w.coordinator->gatherAllItems()) titles << item.title;
    EXPECT_TRUE(titles.contains("me/app"));
    EXPECT_TRUE(titles.contains("Hall"));
    EXPECT_TRUE(titles.contains("Shorten Selected URL"));
    EXPECT_TRUE(w.coordinator->shortcutRegistry().bindings().contains(YourlsModule::shortenActionId));
}

TEST(IntegrationWiring, ExecutedItemsReachTheirModules) {
    WiredCoordinator w;
    // Without a display of its own given, this recorder follows the shared one, where the Home
    // Assistant module shows its messages.
    RecordingHUDPresenter hud;
    NotificationRecorder notes;
    startHeadless([&] { w.coordinator->start(); });
    // The entity list has to be there first, since the message names the light by its friendly
    // name from that list.
    ASSERT_TRUE(waitUntil([&] { return w.coordinator->moduleAs<HomeAssistantModule>(HomeAssistantModule::moduleId)->entityCount() == 1; }));
    // Posts what the palette posts for a chosen row; the coordinator passes it on by moduleId, and
    // the part of the actionId after the colon names the entity.
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "homeAssistant"}, {"actionId", "toggle:light.hall"}});
    ASSERT_TRUE(waitUntil([&] { return hud.messages.contains("Toggled Hall"); }));
    EXPECT_EQ(w.homeAssistant.requests("/api/services/homeassistant/toggle").size(), 1);

    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "yourls"}, {"actionId", YourlsModule::shortenActionId}});
    EXPECT_EQ(notes.count(Notifications::clipboardMonitorSuppress), 1);
    ASSERT_EQ(w.keys->strokes.size(), 1);
    EXPECT_EQ(w.keys->strokes[0].keyCode, 8);
}

TEST(IntegrationWiring, ReloadFollowsTheSections) {
    WiredCoordinator w;
    startHeadless([&] { w.coordinator->start(); });
    // The plain pointers are still used after the modules are switched off, so this test relies on
    // the coordinator keeping a disabled module alive.
    auto* gh = w.coordinator->moduleAs<GitHubModule>(GitHubModule::moduleId).get();
    auto* ha = w.coordinator->moduleAs<HomeAssistantModule>(HomeAssistantModule::moduleId).get();
    // The first fetches must be over, or one still under way would blur the request counts that
    // the steps below compare: 1 after the start, 2 after a change.
    ASSERT_TRUE(waitUntil([&] { return w.github.requestCount() == 1 && w.homeAssistant.requestCount() == 1 && !gh->isFetching() && !ha->isFetching(); }));
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);

    // Unchanged sections: nothing is fetched.
    w.coordinator->runConfigReloadPass();
    // That nothing happens cannot be waited for, so the test gives a stray request 100 ms to
    // arrive before it counts.
    QTest::qWait(100);
    EXPECT_EQ(w.github.requestCount(), 1);
    EXPECT_EQ(w.homeAssistant.requestCount(), 1);

    // New project folders refresh GitHub; another GitHub field alone does not.
    w.change([](HaldenConfig& c) { c.github.cmdReturnAction = GitHubQuickAction::copyRepoURL; });
    QTest::qWait(100);
    EXPECT_EQ(w.github.requestCount(), 1);
    w.change([&](HaldenConfig& c) { c.github.projectDirectories = {w.folder.file(QStringLiteral("Other"))}; });
    // A refresh still running when the module is switched off fills its lists again, so it ends first.
    ASSERT_TRUE(waitUntil([&] { return w.github.requestCount() == 2 && !gh->isFetching(); }));

    // Any change of the Home Assistant section refreshes it.
    w.change([](HaldenConfig& c) { c.homeAssistant.enabledEntityIds = QStringList{}; });
    // An empty list of ids means no entities, not all of them, so the count drops to 0.
    ASSERT_TRUE(waitUntil([&] { return w.homeAssistant.requestCount() == 2 && ha->entityCount() == 0; }));

    // Switched off: deactivated, shortcuts gone.
    w.change([](HaldenConfig& c) {
        c.github.enabled = false;
        c.homeAssistant.enabled = false;
        c.yourls.enabled = false;
    });
    ASSERT_TRUE(waitUntil([&] { return !gh->isFetching(); }));
    EXPECT_FALSE(gh->isEnabled());
    EXPECT_EQ(gh->repoCount(), 0);
    EXPECT_FALSE(ha->isEnabled());
    EXPECT_FALSE(w.coordinator->shortcutRegistry().bindings().contains(YourlsModule::shortenActionId));
    EXPECT_GE(refreshes.count(), 3);

    // And on again: activated, fetched afresh.
    w.change([](HaldenConfig& c) { c.homeAssistant.enabled = true; });
    // Request 1 came from the start and request 2 from the changed list; the third shows that
    // switching on fetches again instead of reusing the earlier answer.
    ASSERT_TRUE(waitUntil([&] { return w.homeAssistant.requestCount() == 3; }));
}

// Keeps the palette's order and leaves out rows of other modules, so the tests can compare with an
// exact list although the palette may show more.
QStringList rowTitles(const PaletteViewModel& palette, const QString& moduleId) {
    QStringList titles;
    for (const CommandItem& item : palette.results())
        if (item.moduleId == moduleId) titles << item.title;
    return titles;
}

// The modes are installed by the modules' rows: typed after their triggers, the modules' own rows show.
TEST(IntegrationWiring, TheIntegrationsFillTheirPaletteModes) {
    WiredCoordinator w;
    startHeadless([&] { w.coordinator->start(); });
    ASSERT_TRUE(w.coordinator->commandPaletteModule);
    PaletteViewModel& palette = w.coordinator->commandPaletteModule->viewModel();
    palette.refreshConfig();
    // reset() comes first so that each try is typed into a fresh palette and not into the mode the
    // last try opened.
    auto typed = [&](const QString& text, const QString& moduleId) {
        palette.reset();
        palette.handleSearchInput(text);
        return rowTitles(palette, moduleId);
    };
    // Typed again until the fetch is over. "gh " is the trigger that opens the mode and "app" the
    // search in it, which matches me/app. The text after << is evaluated only on failure.
    ASSERT_TRUE(waitUntil([&] { return typed("gh app", GitHubModule::moduleId) == QStringList{"me/app"}; }))
        << typed("gh app", GitHubModule::moduleId).join(" | ").toStdString();
    EXPECT_EQ(palette.activeFilterMode(), FilterMode::of(GitHubConfig::paletteEntry()));
    ASSERT_TRUE(waitUntil([&] { return !typed("ha ", HomeAssistantModule::moduleId).isEmpty(); }));
    EXPECT_EQ(palette.activeFilterMode(), FilterMode::of(HomeAssistantConfig::paletteEntry()));
}

// The rows come through the palette's own view model, as typed; an executed row is logged.
TEST(IntegrationWiring, TimeTrackingRowsReachThePaletteAndExecutedRowsAreLogged) {
    WiredCoordinator w;
    RecordingHUDPresenter hud{w.trackingDisplay};
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);
    startHeadless([&] { w.coordinator->start(); });
    ASSERT_TRUE(w.coordinator->commandPaletteModule && w.coordinator->moduleAs<TimeTrackingModule>(TimeTrackingModule::moduleId));
    PaletteViewModel& palette = w.coordinator->commandPaletteModule->viewModel();
    palette.refreshConfig();
    const QString tracking = TimeTrackingModule::moduleId;
    ASSERT_TRUE(waitUntil([&] {
        // After the trigger, 45 is read as minutes and "proj" is matched against the project
        // names, which gives one row for Project Alpha. The projects come from the dashboard, so
        // the input is repeated until they have arrived.
        palette.handleSearchInput("tt 45 proj");
        return rowTitles(palette, tracking) == QStringList{"Log 45 min to Project Alpha"};
    })) << rowTitles(palette, tracking).join(" | ").toStdString();
    EXPECT_EQ(palette.activeFilterMode(), FilterMode::of(TimeTrackingConfig::paletteEntry()));
    EXPECT_GE(refreshes.count(), 1);
    const std::optional<CommandItem> row = palette.executeSelected();
    ASSERT_TRUE(row);
    // The ids are taken from the row itself, so this also checks that the actionId it carries is
    // enough for the module to log the right project and time.
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", row->moduleId}, {"actionId", row->actionId}});
    ASSERT_TRUE(waitUntil([&] { return hud.messages.contains("Logged 45 min · Project Alpha"); }));
    EXPECT_EQ(w.dashboard.requests("/api/time").size(), 1);

    // Switched off: no rows, and the module asks the dashboard nothing even when the palette still asks it.
    const int fetches = w.dashboard.requests("/api/projects").size();
    w.change([](HaldenConfig& c) { c.timeTracking.enabled = false; });
    palette.refreshConfig();
    palette.handleSearchInput("tt 45 proj");
    EXPECT_TRUE(rowTitles(palette, tracking).isEmpty());
    // This puts the palette out of step with the real config: it believes time tracking is on and
    // asks for rows, while the module is off. The module has to refuse by its own state.
    HaldenConfig stale = w.config.config();
    stale.timeTracking.enabled = true;
    palette.setConfigForTesting(stale);
    palette.handleSearchInput("tt 30 proj");
    EXPECT_TRUE(rowTitles(palette, tracking).isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(w.dashboard.requests("/api/projects").size(), fetches);

    // On again with a new dashboard address: fetched from there at once, its projects in the palette.
    FakeHTTPServer moved;
    moved.script("GET", "/api/projects", {{200, R"([{"id":"p2","name":"Code Review","status":"active"}])"}});
    // Flag and address change in one edit, so the first fetch after switching on already goes to
    // the new server.
    w.change([&](HaldenConfig& c) {
        c.timeTracking.enabled = true;
        c.timeTracking.baseURL = moved.url().toString();
    });
    ASSERT_TRUE(waitUntil([&] { return moved.requestCount() == 1; }));
    palette.refreshConfig();
    ASSERT_TRUE(waitUntil([&] {
        palette.handleSearchInput("tt 1h review");
        return rowTitles(palette, tracking) == QStringList{"Log 1 h to Code Review"};
    })) << rowTitles(palette, tracking).join(" | ").toStdString();
}

// Sections changed while the modules stay on reach them with the reload pass: the dashboard's projects are
// fetched from the new address, Reachy's commands and YOURLS' requests go to theirs.
TEST(IntegrationWiring, ChangedSectionsReachTimeTrackingReachyAndYourls) {
    WiredCoordinator w;
    startHeadless([&] { w.coordinator->start(); });
    const auto tracking = w.coordinator->moduleAs<TimeTrackingModule>(TimeTrackingModule::moduleId);
    const auto reachy = w.coordinator->moduleAs<ReachyModule>(ReachyModule::moduleId);
    const auto yourls = w.coordinator->moduleAs<YourlsModule>(YourlsModule::moduleId);
    ASSERT_TRUE(tracking && reachy && yourls);
    // The fetch from the old address must be done first, so that the count of 1 checked again
    // later proves that nothing more went there.
    ASSERT_TRUE(waitUntil([&] { return w.dashboard.requests("/api/projects").size() == 1; }));
    // The module ends its base address with a slash, also after a path: "/agent" in the config
    // becomes "/agent/" further down.
    EXPECT_EQ(reachy->baseURL().value_or(QUrl()).toString(), w.reachy.url().toString() + "/") << "handed at start";
    // Turns the asynchronous connection test into a return value by waiting for the callback. A
    // wait that fails is recorded as a test failure there, and the default result only gives the
    // lambda something to return.
    auto yourlsOutcome = [&] {
        std::optional<Result<void, YourlsError>> outcome;
        yourls->testConnection(yourls.get(), [&](Result<void, YourlsError> r) { outcome = r; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(Result<void, YourlsError>());
    };
    const Result<void, YourlsError> unset = yourlsOutcome();
    ASSERT_FALSE(unset.has_value());
    EXPECT_EQ(unset.error().kind, YourlsError::Kind::invalidEndpoint) << "no address yet";

    FakeHTTPServer moved;
    moved.script("GET", "/api/projects", {{200, R"([{"id":"p2","name":"Code Review","status":"active"}])"}});
    w.change([&](HaldenConfig& c) {
        c.timeTracking.baseURL = moved.url().toString();
        c.reachy.baseURL = moved.url().toString() + QStringLiteral("/agent");
        c.reachy.musicBehavior = ReachyMusicBehavior::none;
        c.yourls.baseURL = moved.url().toString();
    });
    ASSERT_TRUE(waitUntil([&] { return moved.requests("/api/projects").size() == 1; }));
    EXPECT_EQ(w.dashboard.requests("/api/projects").size(), 1);
    EXPECT_EQ(reachy->baseURL().value_or(QUrl()).toString(), moved.url().toString() + "/agent/");
    EXPECT_EQ(reachy->config(), w.config.config().reachy);
    const Result<void, YourlsError> set = yourlsOutcome();
    // The new server has no answer set for YOURLS, so the request itself may fail; what counts is
    // that the address is no longer the reason.
    EXPECT_TRUE(set.has_value() || set.error().kind != YourlsError::Kind::invalidEndpoint) << "the new address is used";
    EXPECT_EQ(yourls->config(), w.config.config().yourls);
}

TEST(IntegrationWiring, ReachyCommandsReachTheAgentAndADuckNeverOutlivesTheModule) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "switched off");
        WiredCoordinator w;
        startHeadless([&] { w.coordinator->start(); });
        ASSERT_TRUE(w.coordinator->moduleAs<ReachyModule>(ReachyModule::moduleId));
        NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "reachy"}, {"actionId", "hey"}});
        ASSERT_TRUE(waitUntil([&] { return w.coordinator->moduleAs<ReachyModule>(ReachyModule::moduleId)->isMonitoring(); }));
        // The fixture chose lowerMacVolume, so the volume is down to 0.2 as soon as the module
        // monitors the agent.
        EXPECT_FLOAT_EQ(w.output->state.volume, 0.2f);
        // value(0) gives an empty string when no message was shown, so a miss fails the comparison
        // rather than the access.
        EXPECT_EQ(w.reachyHUD.messages.value(0), "Reachy is starting, waiting for listening");
        // The fixture's destructor calls stop() again, so stopping twice in a row has to work.
        if (quit) w.coordinator->stop();
        else w.change([](HaldenConfig& c) { c.reachy.enabled = false; });
        EXPECT_FALSE(w.coordinator->moduleAs<ReachyModule>(ReachyModule::moduleId)->isMonitoring());
        // Read without a wait: the volume must be back at 0.5 by the time stop() or the reload
        // pass returns.
        EXPECT_FLOAT_EQ(w.output->state.volume, 0.5f);
    }
}

} // namespace
