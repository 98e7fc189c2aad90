// The routine module in the coordinator and the tray menu, on in-memory presence, calendar, overlay and prompt.
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "RazidodOruzuvudi/RoutineTray.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeRoutineParts.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Runs the routine module inside a real ModuleCoordinator to check that configuration changes and
// tray entries reach it. The fixture's factory builds only that module, from fakes, and keeps
// plain pointers to them so tests can see what the module did. Changes travel from updateConfig
// through runConfigReloadPass to the module, so a test has to run the pass before it looks. The
// helpers below read the tray menu back as routine state, and the tests carry out its entries to
// close the loop from menu to module.
struct RoutineFixture {
    TemporaryAppFolder folder;
    QTemporaryDir routineFolder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeAccessibilityTrust> trust = std::make_shared<FakeAccessibilityTrust>();
    RecordingHUDPresenter hud;
    // This pointer and the two below are null until the factory runs. The module owns the fakes,
    // so they are valid only while it lives.
    FakePresence* presence = nullptr;
    FakeOverlay* overlay = nullptr;
    FakePrompt* prompt = nullptr;
    std::unique_ptr<ModuleCoordinator> coordinator;
    std::shared_ptr<RoutineModule> module;
    QList<std::pair<QString, QString>> stateQuestions; // (entity, Home Assistant address) asked for

    explicit RoutineFixture(bool enabled) {
        // Registered before the coordinator is built, so anything that looks up accessibility
        // trust from then on finds the fake.
        PlatformRegistry::shared().set<AccessibilityTrust>(trust);
        config.updateConfig([enabled](HaldenConfig& c) {
            c.routine.enabled = enabled;
            c.routine.wakeTime = 0;
            c.routine.bedTime = 0;
        });
        ModuleCoordinator::Environment env;
        // The environment is inert: opening a URL claims success, no scheme has a handler, and
        // copied texts and events are dropped, so a test leaves the desktop alone.
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [this](const QString& id) -> std::shared_ptr<HaldenModule> {
                // A null result leaves that module out, so the coordinator works with the routine
                // module alone.
                if (id != RoutineModule::moduleId) return nullptr;
                RoutineModule::Services s;
                auto p = std::make_unique<FakePresence>();
                // Taken before the move, since the unique_ptr is empty afterwards.
                presence = p.get();
                s.presence = std::move(p);
                auto o = std::make_unique<FakeOverlay>();
                overlay = o.get();
                s.overlay = std::move(o);
                auto q = std::make_unique<FakePrompt>();
                prompt = q.get();
                s.confirmation = std::move(q);
                s.hud = &HaldenHUD::shared();
                // Records the question and never calls back, so a state request stays unanswered
                // and the tests see only what was asked.
                s.fetchState = [this](const QString& entity, const QString& baseURL, QObject*,
                                      std::function<void(std::optional<QString>)>) { stateQuestions.append({entity, baseURL}); };
                module = std::make_shared<RoutineModule>(routineFolder.path(), std::move(s));
                return module;
            },
            env);
    }
    ~RoutineFixture() {
        // Stopped first, while the fake trust is still registered and all members are alive. The
        // registry is shared by the process, so the fake must not stay behind for the next test.
        coordinator->stop();
        PlatformRegistry::shared().reset<AccessibilityTrust>();
    }
    // Runs the reload pass itself, so a test can check the result on the next line without
    // waiting.
    void setEnabled(bool enabled) {
        config.updateConfig([enabled](HaldenConfig& c) { c.routine.enabled = enabled; });
        coordinator->runConfigReloadPass();
    }
};

// Declared ahead because routineState calls it before its definition.
std::optional<MenuEntry> find(const QList<MenuEntry>& entries, const QString& title);

// The menu's routine block read back as its state: the status line first, today's summary last but one, Resume
// while paused.
std::optional<RoutineTray::State> routineState(const MenuBarManager& menu) {
    for (const MenuEntry& e : menu.menuEntries()) {
        // The size check also protects the index below: the summary is read at size() - 2, which
        // needs at least two entries.
        if (e.title != QLatin1String("Routine") || e.submenu.size() < 2) continue;
        return RoutineTray::State{e.submenu.first().title, find(e.submenu, QStringLiteral("Resume")).has_value(),
                                  e.submenu[e.submenu.size() - 2].title};
    }
    // No routine block at all, which is different from a block whose status line says the routine
    // is off.
    return std::nullopt;
}

// Searches depth first in menu order, an entry before its submenu, and returns the first match
// when a title occurs twice. The result is a copy, so it can be performed after the list it came
// from is gone.
std::optional<MenuEntry> find(const QList<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries) {
        if (e.title == title) return e;
        if (auto inner = find(e.submenu, title)) return inner;
    }
    return std::nullopt;
}

} // namespace

TEST(RoutineWiring, TheSectionStartsStopsAndReachesTheModule) {
    RoutineFixture f(true);
    startHeadless([&] { f.coordinator->start(); });
    ASSERT_TRUE(f.module);
    EXPECT_TRUE(f.module->isEnabled());
    EXPECT_TRUE(f.module->isActive());
    EXPECT_TRUE(f.presence->running);
    EXPECT_NE(f.module->statusLine(), QStringLiteral("Routine is off"));

    f.config.updateConfig([](HaldenConfig& c) { c.routine.breakIntervalMinutes = 25; });
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.module->scheduler().config.breakIntervalMinutes, 25);
    EXPECT_TRUE(f.module->isActive());

    // Opens a break so that switching off has something to end: the overlay must close and the
    // break must be recorded as interrupted.
    f.module->takeBreakNow();
    f.setEnabled(false);
    EXPECT_FALSE(f.module->isActive());
    EXPECT_FALSE(f.presence->running);
    EXPECT_FALSE(f.overlay->shown);
    EXPECT_EQ(f.module->statusLine(), QStringLiteral("Routine is off"));
    // A second store on the same folder sees only what the module wrote to disk, not what it holds
    // in memory.
    RoutineStore reader(f.routineFolder.path());
    reader.load();
    ASSERT_EQ(reader.history().size(), 1);
    EXPECT_EQ(reader.history()[0].outcome, BreakOutcome::interrupted);

    f.setEnabled(true);
    EXPECT_TRUE(f.module->isActive());
    // One start from the coordinator and one from switching on again. The interval change in
    // between must not have restarted presence, or this would be 3.
    EXPECT_EQ(f.presence->starts, 2);
}

// Home Assistant's section reaches the routine module in the same pass, before its own section: the location pause
// asks the address just set. A change of Home Assistant's alone does not apply the routine section again.
TEST(RoutineWiring, HomeAssistantsSectionReachesTheLocationPause) {
    RoutineFixture f(true);
    startHeadless([&] { f.coordinator->start(); });
    ASSERT_TRUE(f.module);
    EXPECT_FALSE(f.module->homeAssistantSection().enabled);

    // Both sections change in one update, so a single pass has to deliver both.
    f.config.updateConfig([](HaldenConfig& c) {
        c.homeAssistant.enabled = true;
        c.homeAssistant.baseURL = QStringLiteral("http://ha.local:8123");
        c.routine.homeAssistantPauseEntity = QStringLiteral("person.me");
    });
    f.coordinator->runConfigReloadPass();
    ASSERT_EQ(f.stateQuestions.size(), 1);
    EXPECT_EQ(f.stateQuestions[0], std::make_pair(QStringLiteral("person.me"), QStringLiteral("http://ha.local:8123")));

    // Only Home Assistant's section differs now. The module must hold the new address, while the
    // count of questions stays at 1.
    f.config.updateConfig([](HaldenConfig& c) { c.homeAssistant.baseURL = QStringLiteral("http://ha.other:8123"); });
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(f.module->homeAssistantSection(), f.config.config().homeAssistant);
    EXPECT_EQ(f.stateQuestions.size(), 1) << "the routine section was not applied again";
    // Polling stays on although the first question was never answered.
    EXPECT_TRUE(f.module->isPollingHomeAssistant());
}

TEST(RoutineWiring, TheTraySubmenuFollowsTheModuleAndReachesIt) {
    RoutineFixture f(true);
    startHeadless([&] { f.coordinator->start(); });
    UpdateManager updates(nullptr);
    MenuBarManager menu(f.config, updates);
    EXPECT_FALSE(routineState(menu)); // not handed the modules yet
    // A plain pointer that owns nothing. The fixture is declared before the menu and so outlives
    // it.
    menu.moduleShell = f.coordinator.get();
    const auto state = routineState(menu);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->statusLine, f.module->statusLine());
    EXPECT_EQ(state->todaySummary, QStringLiteral("Today: 0 breaks taken, 0 skipped"));
    EXPECT_FALSE(state->isPaused);

    // The entries are fetched again for each step, because the menu's content depends on the
    // module's state at that moment.
    auto take = find(menu.menuEntries(), QStringLiteral("Take Break Now"));
    ASSERT_TRUE(take);
    menu.perform(*take);
    EXPECT_TRUE(f.overlay->shown);
    EXPECT_EQ(routineState(menu)->statusLine, QStringLiteral("On a break"));

    auto threeHours = find(menu.menuEntries(), QStringLiteral("3 Hours"));
    ASSERT_TRUE(threeHours);
    // Choosing a duration only raises the prompt. The pause starts when the stored onConfirm is
    // called, as it would be by the user's answer.
    menu.perform(*threeHours);
    EXPECT_EQ(f.prompt->title, QStringLiteral("Pause Routine for 3 Hours"));
    ASSERT_TRUE(f.prompt->onConfirm);
    f.prompt->onConfirm();
    EXPECT_TRUE(routineState(menu)->isPaused);
    // While paused, the durations give way to Resume, so a second pause cannot be chosen on top of
    // the first.
    EXPECT_FALSE(find(menu.menuEntries(), QStringLiteral("3 Hours")));
    auto resume = find(menu.menuEntries(), QStringLiteral("Resume"));
    ASSERT_TRUE(resume);
    menu.perform(*resume);
    EXPECT_FALSE(f.module->isPaused());

    // A disabled section takes the whole block out of the menu.
    f.setEnabled(false);
    EXPECT_FALSE(routineState(menu));
}
