// The coordinator's shortcuts as real hot keys of this test's X server.
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/KeyPoster.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"
#include "Support/FakeModule.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QTest>

// Sends the same key stroke through the X server three times: before the palette shows, while it
// shows and after it hides. A factory gives the coordinator one fake module, whose handler calls
// land in a shared log, while the recordEvent hook fills a second list. The backends must be
// installed before the coordinator starts, and the registry is cleared only after it has stopped.
TEST(CoordinatorHotKeys, AKeyStrokeReachesTheModuleUntilThePaletteSuspendsIt) {
    installX11PlatformBackends(PlatformRegistry::shared());
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.windowManagement.enabled = true; });
    auto log = std::make_shared<QStringList>();
    QStringList events;
    ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
    // Captured by reference: the list is declared before the coordinator and so is destroyed after
    // it.
    env.recordEvent = [&](const QString& name) { events << name; };
    // The shared feedback service reads the shared configuration, a second manager of this folder whose first
    // load sweeps the temporary file of a write of `config` still under way (at load 66 that write then failed).
    env.startFeedback = nullptr;
    env.applyFeedback = nullptr;
    const ModifierSet controlOption = ModifierSet::leftControl | ModifierSet::leftOption;
    ModuleCoordinator coordinator(
        config,
        [&](const QString& id) -> std::shared_ptr<HaldenModule> {
            // With null for every other id, this one fake is the only module that can write to the
            // log.
            if (id != "windowManagement") return nullptr;
            auto m = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
            m->bindings = {{"window.left", id, "Left Half", KeyCode::k, controlOption, ModifierMatchStrategy::exact}};
            return m;
        },
        env);
    coordinator.start();
    auto poster = PlatformRegistry::shared().get<KeyPoster>();
    ASSERT_NE(poster, nullptr);

    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    ASSERT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000)) << log->join(", ").toStdString();
    EXPECT_TRUE(events.contains("shortcut.window.left"));

    NotificationCenter::shared().post(Notifications::paletteDidShow);
    // The first stroke left the very entry that is checked for below, so without this the check
    // for its absence would fail.
    log->clear();
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    // An absence can't be polled for, so the event loop runs for a fixed time in which a stroke
    // still bound would arrive.
    QTest::qWait(300);
    EXPECT_FALSE(log->contains("handle:windowManagement:window.left"));
    NotificationCenter::shared().post(Notifications::paletteDidHide);
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    EXPECT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000));

    coordinator.stop();
    PlatformRegistry::shared().clear();
}
