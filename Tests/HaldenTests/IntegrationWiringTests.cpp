// The coordinator with the real GitHub, Home Assistant and YOURLS modules, against fake peers.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/ReachyModule.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "CommandPalette/Integrations/YourlsModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakeOutputVolume.h"
#include "Support/FakePasteboard.h"
#include "Support/NotificationRecorder.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

const QByteArray oneLight = R"([{"entity_id":"light.hall","state":"on","attributes":{"friendly_name":"Hall"}}])";

struct WiredCoordinator {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeHTTPServer github;
    FakeHTTPServer homeAssistant;
    FakeHTTPServer reachy;
    FakeHTTPServer dashboard;
    std::shared_ptr<FakeOutputVolume> output = std::make_shared<FakeOutputVolume>();
    QStringList reachyMessages;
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

        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        coordinator = std::make_unique<ModuleCoordinator>(config, [this](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id == GitHubModule::moduleId) {
                GitHubModule::Dependencies d;
                d.now = [] { return QDateTime::currentDateTimeUtc(); };
                d.tokenProvider = [] { return QStringLiteral("pat"); };
                d.repoFetcher = [this](const QString& t, QObject* ctx, std::function<void(GitHubModule::FetchResult)> done) {
                    GitHubModule::fetchAllRepos(t, github.url(), 3000, ctx, std::move(done));
                };
                d.projectDirectoriesProvider = [this] { return config.config().github.projectDirectories; };
                d.cacheFile = folder.file(QStringLiteral("github-repos.json"));
                return std::make_shared<GitHubModule>(d);
            }
            if (id == HomeAssistantModule::moduleId) {
                HomeAssistantModule::Dependencies d;
                d.config = [this] { return config.config().homeAssistant; };
                d.tokenProvider = [] { return QStringLiteral("ha"); };
                return std::make_shared<HomeAssistantModule>(d);
            }
            if (id == TimeTrackingModule::moduleId) {
                TimeTrackingModule::Dependencies d = TimeTrackingModule::Dependencies::standard();
                d.baseURL = [this] { return config.config().timeTracking.baseURL; };
                return std::make_shared<TimeTrackingModule>(d);
            }
            if (id == ReachyModule::moduleId) {
                ReachyModule::Dependencies d = ReachyModule::Dependencies::standard();
                d.configProvider = [this] { return config.config().reachy; };
                d.feedback = [this](bool, const QString& m) { reachyMessages.append(m); };
                d.audio = [this] { return output; };
                return std::make_shared<ReachyModule>(d);
            }
            if (id == YourlsModule::moduleId) {
                YourlsModule::Dependencies d;
                d.pasteboard = [this] { return pasteboard; };
                d.keyPoster = [this] { return keys; };
                d.baseURL = [this] { return config.config().yourls.baseURL; };
                return std::make_shared<YourlsModule>(d);
            }
            return nullptr;
        }, env);
    }
    ~WiredCoordinator() { coordinator->stop(); }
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
    w.coordinator->start();
    ASSERT_TRUE(w.coordinator->githubModule);
    ASSERT_TRUE(w.coordinator->homeAssistantModule);
    ASSERT_TRUE(w.coordinator->yourlsModule);
    ASSERT_TRUE(waitUntil([&] {
        return w.coordinator->githubModule->repoCount() == 1 && w.coordinator->homeAssistantModule->entityCount() == 1;
    }));
    EXPECT_GE(refreshes.count(), 2); // one per finished fetch
    QStringList titles;
    for (const CommandItem& item : w.coordinator->gatherAllItems()) titles << item.title;
    EXPECT_TRUE(titles.contains("me/app"));
    EXPECT_TRUE(titles.contains("Hall"));
    EXPECT_TRUE(titles.contains("Shorten Selected URL"));
    EXPECT_TRUE(w.coordinator->shortcutRegistry().bindings().contains(YourlsModule::shortenActionId));
}

TEST(IntegrationWiring, ExecutedItemsReachTheirModules) {
    WiredCoordinator w;
    RecordingHUDPresenter hud;
    NotificationRecorder notes;
    w.coordinator->start();
    ASSERT_TRUE(waitUntil([&] { return w.coordinator->homeAssistantModule->entityCount() == 1; }));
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
    w.coordinator->start();
    auto* gh = w.coordinator->githubModule.get();
    auto* ha = w.coordinator->homeAssistantModule.get();
    ASSERT_TRUE(waitUntil([&] { return w.github.requestCount() == 1 && w.homeAssistant.requestCount() == 1 && !gh->isFetching() && !ha->isFetching(); }));
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);

    // Unchanged sections: nothing is fetched.
    w.coordinator->runConfigReloadPass();
    QTest::qWait(100);
    EXPECT_EQ(w.github.requestCount(), 1);
    EXPECT_EQ(w.homeAssistant.requestCount(), 1);

    // New project folders refresh GitHub; another GitHub field alone does not.
    w.change([](HaldenConfig& c) { c.github.cmdReturnAction = GitHubQuickAction::copyRepoURL; });
    QTest::qWait(100);
    EXPECT_EQ(w.github.requestCount(), 1);
    w.change([&](HaldenConfig& c) { c.github.projectDirectories = {w.folder.file(QStringLiteral("Other"))}; });
    ASSERT_TRUE(waitUntil([&] { return w.github.requestCount() == 2; }));

    // Any change of the Home Assistant section refreshes it.
    w.change([](HaldenConfig& c) { c.homeAssistant.enabledEntityIds = QStringList{}; });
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
    ASSERT_TRUE(waitUntil([&] { return w.homeAssistant.requestCount() == 3; }));
}

TEST(IntegrationWiring, TimeTrackingLoadsAtActivationAndLogsExecutedRows) {
    WiredCoordinator w;
    RecordingHUDPresenter hud;
    QSignalSpy refreshes(w.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);
    w.coordinator->start();
    auto tracking = w.coordinator->timeTrackingModule;
    ASSERT_TRUE(tracking);
    ASSERT_TRUE(waitUntil([&] { return tracking->projectsState().kind == TimeTrackingModule::ProjectsState::Kind::loaded; }));
    EXPECT_GE(refreshes.count(), 1);
    const QList<CommandItem> rows = tracking->searchItems("45 proj");
    ASSERT_EQ(rows.size(), 1);
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", rows[0].moduleId}, {"actionId", rows[0].actionId}});
    ASSERT_TRUE(waitUntil([&] { return hud.messages.contains("Logged 45 min · Project Alpha"); }));
    EXPECT_EQ(w.dashboard.requests("/api/time").size(), 1);

    // A new dashboard address restarts the module, which fetches from it at once.
    FakeHTTPServer moved;
    moved.script("GET", "/api/projects", {{200, "[]"}});
    w.change([&](HaldenConfig& c) { c.timeTracking.baseURL = moved.url().toString(); });
    ASSERT_TRUE(waitUntil([&] { return moved.requestCount() == 1; }));
}

TEST(IntegrationWiring, ReachyCommandsReachTheAgentAndADuckNeverOutlivesTheModule) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "switched off");
        WiredCoordinator w;
        w.coordinator->start();
        ASSERT_TRUE(w.coordinator->reachyModule);
        NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "reachy"}, {"actionId", "hey"}});
        ASSERT_TRUE(waitUntil([&] { return w.coordinator->reachyModule->isMonitoring(); }));
        EXPECT_FLOAT_EQ(w.output->state.volume, 0.2f);
        EXPECT_EQ(w.reachyMessages.value(0), "Reachy is starting, waiting for listening");
        if (quit) w.coordinator->stop();
        else w.change([](HaldenConfig& c) { c.reachy.enabled = false; });
        EXPECT_FALSE(w.coordinator->reachyModule->isMonitoring());
        EXPECT_FLOAT_EQ(w.output->state.volume, 0.5f);
    }
}

} // namespace
