/*
 * Starts a coordinator that holds nothing but the real window management module and checks that
 * shortcut handlers and palette notifications both end in a move of the focused window. The
 * fixture puts a fake window control and a fake screen layout into the shared platform registry
 * before the coordinator is built, and takes them out once it is gone. Commands go in through the
 * shortcut registry or the notification center, and results are read from the fake window's frame
 * and the recorded event names.
 */
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeScreenLayout.h"
#include "Support/FakeWindowControl.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"
#include "WindowManagement/WindowManagementModule.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The coordinator with the real window management module over a fake desk: one 1440 × 900 screen with a
// 25-point panel and a focused window of another application.
class WindowManagementWiring : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformRegistry::shared().set<WindowControl>(control);
        PlatformRegistry::shared().set<ScreenLayout>(screens);
        // The second rectangle starts at y = 0 yet the expected window frames start at y = 25, so
        // screens are measured from the bottom edge and windows from the top: 900 − 875 = 25.
        screens->screenList = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
        window = control->addWindow({4242, QStringLiteral("Notes"), {100, 200, 800, 600}});
        control->focus(window);
        ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
        // The callback writes to a fixture member, so events is declared before coordinator and
        // outlives it.
        env.recordEvent = [this](const QString& name) { events.append(name); };
        const auto standard = ModuleCoordinator::standardModules();
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [standard](const QString& id) {
                // A null result leaves a module out. The factory is captured by value because the
                // local ends with SetUp.
                return id == WindowManagementModule::moduleId ? standard(id) : nullptr;
            },
            env);
        startHeadless([&] { coordinator->start(); });
    }
    void TearDown() override {
        coordinator->stop();
        coordinator.reset();
        QTest::qWait(200); // verification checks of the moves
        // The fakes stay registered until the wait is over, so late checks still find them.
        PlatformRegistry::shared().reset<WindowControl>();
        PlatformRegistry::shared().reset<ScreenLayout>();
    }

    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeWindowControl> control = std::make_shared<FakeWindowControl>();
    std::shared_ptr<FakeScreenLayout> screens = std::make_shared<FakeScreenLayout>();
    WindowControl::Window window = 0;
    QStringList events;
    std::unique_ptr<ModuleCoordinator> coordinator;
};

TEST_F(WindowManagementWiring, ShortcutsAndPaletteItemsMoveTheFocusedWindow) {
    ASSERT_FALSE(coordinator->modules().isEmpty());
    EXPECT_EQ(coordinator->modules().first()->id(), "windowManagement");

    const auto bindings = coordinator->shortcutRegistry().bindings();
    ASSERT_TRUE(bindings.contains("window.leftHalf"));
    EXPECT_EQ(bindings.value("window.leftHalf").modifiers, WindowManagementModule::defaultModifiers);
    EXPECT_TRUE(bindings.contains("window.rightThird"));

    coordinator->shortcutRegistry().executeHandler("window.leftHalf");
    // Left half: 1440 / 2 = 720 wide, below the panel.
    EXPECT_EQ(control->window(window).frame, QRectF(0, 25, 720, 875));
    EXPECT_TRUE(events.contains("shortcut.window.leftHalf"));

    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "windowManagement"}, {"actionId", "window.rightThird"}});
    // Right third: 1440 / 3 = 480 wide, starting at 1440 − 480 = 960. No wait stands between post
    // and check, so delivery must be synchronous.
    EXPECT_EQ(control->window(window).frame, QRectF(960, 25, 480, 875));
    EXPECT_TRUE(events.contains("palette.windowManagement.window.rightThird"));

    coordinator->shortcutRegistry().executeHandler("window.restore");
    // Restore goes back one move, to the left half, not to the first frame at (100, 200).
    EXPECT_EQ(control->window(window).frame, QRectF(0, 25, 720, 875));

    QStringList palette;
    for (const CommandItem& item : coordinator->gatherAllItems())
        if (item.moduleId == "windowManagement") palette << item.actionId;
    EXPECT_EQ(palette.size(), 16);
}

} // namespace
