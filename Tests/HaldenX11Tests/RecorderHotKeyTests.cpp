// A recording shortcut recorder on this test's X server takes the keys of a combination a global hot key holds.
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/KeyPoster.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"
#include "Support/FakeModule.h"
#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

TEST(RecorderHotKeys, RecordingTakesTheHeldCombinationAndTheHotKeyStaysQuiet) {
    installX11PlatformBackends(PlatformRegistry::shared());
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.windowManagement.enabled = true; });
    auto log = std::make_shared<QStringList>();
    const ModifierSet controlOption = ModifierSet::leftControl | ModifierSet::leftOption;
    ModuleCoordinator coordinator(
        config,
        [&](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id != "windowManagement") return nullptr;
            auto m = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
            m->bindings = {{"window.left", id, "Left Half", KeyCode::k, controlOption, ModifierMatchStrategy::exact}};
            return m;
        },
        ModuleCoordinator::Environment::standard());
    coordinator.start();
    auto poster = PlatformRegistry::shared().get<KeyPoster>();
    ASSERT_NE(poster, nullptr);
    // The hot key is live before recording.
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    ASSERT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000));
    log->clear();

    std::optional<quint16> key;
    ModifierSet mods;
    QWidget window;
    auto* recorder = new ShortcutRecorderView([&] { return key; }, [&] { return mods; },
                                              [&](std::optional<quint16> k, ModifierSet m) {
                                                  key = k;
                                                  mods = m;
                                              },
                                              {}, &window);
    window.resize(240, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    NotificationRecorder notes;
    recorder->startRecording();
    QTest::qWait(100);

    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    ASSERT_TRUE(waitUntil([&] { return recorder->pendingKeyCode() == quint16(KeyCode::k); }, 5000));
    EXPECT_EQ(recorder->pendingModifiers(), ModifierSet::control | ModifierSet::option);
    ASSERT_TRUE(poster->postKeyStroke(36, 0).has_value()); // Enter confirms
    ASSERT_TRUE(waitUntil([&] { return key.has_value(); }, 5000));
    EXPECT_EQ(key, quint16(KeyCode::k));
    EXPECT_EQ(mods, ModifierSet::control | ModifierSet::option);
    EXPECT_FALSE(recorder->isRecording());
    QTest::qWait(300);
    EXPECT_FALSE(log->contains("handle:windowManagement:window.left"));
    // Begin and end bracket the recording, once each.
    QStringList bracket;
    for (const QString& n : notes.names)
        if (n == Notifications::shortcutRecordingDidBegin || n == Notifications::shortcutRecordingDidEnd) bracket << n;
    EXPECT_EQ(bracket, (QStringList{Notifications::shortcutRecordingDidBegin, Notifications::shortcutRecordingDidEnd}));

    // After the recording the hot key works again.
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    EXPECT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000));

    coordinator.stop();
    PlatformRegistry::shared().clear();
}
