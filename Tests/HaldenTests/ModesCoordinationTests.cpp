#include "Halden/Coordinator/ModuleCoordinator.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "Modes/ModesModule.h"
#include "MouseDevices/MouseDeviceRegistry.h"
#include "Support/FakeMouseDevice.h"
#include "Support/FakeWorkspaceEvents.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

MouseProfileRef profile(int n) { return {QStringLiteral("redragon-m801"), n}; }

// The coordinator running only the modes module, over fakes: a recording mouse and hand-made activations.
class ModesCoordination : public ::testing::Test {
protected:
    void SetUp() override {
        HaldenConfig c = config.config();
        c.mouse.enabled = true;
        c.modes.enabled = true;
        c.modes.defaultMouseProfile = profile(1);
        AppMode gaming;
        gaming.name = QStringLiteral("Gaming");
        gaming.mouseProfile = profile(3);
        ModeApp rule;
        rule.pathContains = QStringLiteral("/games/");
        gaming.apps = {rule};
        c.modes.modes = {gaming};
        config.setConfig(c);

        ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
        env.recordEvent = [](const QString&) {};
        env.setKeyboardToolsEnabled = [](bool) {};
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [this](const QString& id) -> std::shared_ptr<HaldenModule> {
                if (id != ModesModule::moduleId) return nullptr;
                ModesModule::Environment e;
                e.workspaceEvents = workspace;
                e.frontmost = [] { return FrontmostApp{}; };
                e.ownPid = 1;
                e.mouseTiming = {10, std::chrono::milliseconds(10)};
                return std::make_shared<ModesModule>(
                    [this](const QString& id) -> std::shared_ptr<MouseDevice> { return id == mouse->id() ? mouse : nullptr; }, e);
            },
            env);
        startHeadless([&] { coordinator->start(); });
    }
    void TearDown() override { coordinator->stop(); }

    std::shared_ptr<ModesModule> modes() const { return std::dynamic_pointer_cast<ModesModule>(coordinator->module(ModesModule::moduleId)); }
    void change(const std::function<void(HaldenConfig&)>& edit) {
        HaldenConfig c = config.config();
        edit(c);
        config.setConfig(c);
        coordinator->runConfigReloadPass();
    }
    void bringGameToFront() {
        RunningApplication game;
        game.pid = 77;
        game.executablePath = QStringLiteral("/opt/games/bin/game");
        workspace->activate(game);
    }

    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeWorkspaceEvents> workspace = std::make_shared<FakeWorkspaceEvents>();
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    std::unique_ptr<ModuleCoordinator> coordinator;
};

} // namespace

TEST_F(ModesCoordination, StartsActiveWithTheEffectiveSectionAndLeavesTheRegistryAlone) {
    ASSERT_TRUE(modes());
    EXPECT_TRUE(modes()->isActive());
    EXPECT_EQ(modes()->config(), effectiveModes(config.config().modes, config.config().mouse));
    ASSERT_TRUE(mouse->waitForSelections(1));
    bringGameToFront();
    ASSERT_TRUE(mouse->waitForSelections(2)); // the default at activation, then the game's profile
    EXPECT_EQ(mouse->selections(), (QList<int>{1, 3}));
    EXPECT_FALSE(MouseDeviceRegistry::sharedExists());
}

TEST_F(ModesCoordination, ChangesReachTheModule) {
    ASSERT_TRUE(mouse->waitForSelections(1));
    bringGameToFront();
    ASSERT_TRUE(mouse->waitForSelections(2));
    // The mouse integration off: the module gets the section without profiles, and the mouse its default back.
    change([](HaldenConfig& c) { c.mouse.enabled = false; });
    EXPECT_EQ(modes()->config().defaultMouseProfile, std::nullopt);
    ASSERT_TRUE(mouse->waitForSelections(3));
    EXPECT_EQ(mouse->selections().last(), 1);

    change([](HaldenConfig& c) { c.modes.enabled = false; });
    EXPECT_FALSE(modes()->isActive());
    change([](HaldenConfig& c) {
        c.modes.enabled = true;
        c.mouse.enabled = true;
    });
    EXPECT_TRUE(modes()->isActive());
}

TEST_F(ModesCoordination, AMouseArrivalIsForwarded) {
    ASSERT_TRUE(mouse->waitForSelections(1));
    NotificationCenter::shared().post(MouseDeviceRegistry::devicesDidChange);
    ASSERT_TRUE(mouse->waitForSelections(2)); // written again though nothing else changed
    EXPECT_EQ(mouse->selections(), (QList<int>{1, 1}));
}
