/*
 * Starts a ModuleCoordinator whose factory builds just the typing simulator, then follows one run
 * from an enabled configuration to a reload with the module switched off. The shortcut registry,
 * the palette signal and the recorded HUD messages show what the coordinator did. The
 * configuration is stored before the coordinator starts, so that start already sees the module
 * enabled.
 */
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeTextTyper.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The coordinator with the typing simulator as its only module, on a fake clipboard and text field.
TEST(TypingSimulatorWiring, TheToggleIsBoundWhileEnabledAndARunRefreshesThePalette) {
    // Declared ahead of everything else, so it is destroyed last and stays in place through start,
    // run and teardown.
    const ExpectedLog noEscapeMonitor(QStringLiteral("com.quorlin.app.TypingSimulatorModule"),
                                      QStringLiteral("Could not install the Escape monitor"));
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    HaldenConfig c = config.config();
    c.typingSimulator.enabled = true;
    config.setConfig(c);
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    auto pasteboard = std::make_shared<FakePasteboard>();
    pasteboard->setPlainText("typed slowly");
    std::shared_ptr<TypingSimulatorModule> typing;
    // The factory keeps the module it builds in typing, so the test drives the same instance as
    // the coordinator; other ids get null.
    ModuleCoordinator coordinator(config, [&](const QString& id) -> std::shared_ptr<HaldenModule> {
        if (id != TypingSimulatorModule::moduleId) return nullptr;
        TypingSimulatorModule::Services s;
        s.pasteboard = pasteboard;
        s.typer = std::make_shared<FakeTextTyper>();
        s.settings = [] {
            TypingSimulatorConfig section;
            // A minute's countdown far outlasts the test, so the run is still going when the
            // module is switched off.
            section.startCountdownSeconds = 60;
            return section;
        };
        s.hud = &hud;
        typing = std::make_shared<TypingSimulatorModule>(s);
        return typing;
    });
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(typing);

    const ShortcutBinding toggle = coordinator.shortcutRegistry().bindings().value(TypingSimulatorModule::toggleShortcutId);
    EXPECT_EQ(toggle.keyCode, std::optional<quint16>(17));
    EXPECT_EQ(toggle.shortcutHintString(), "Ctrl+Alt+Shift+T");

    QSignalSpy refreshed(&coordinator, &ModuleCoordinator::paletteItemsChanged);
    typing->start();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(typing->isRunning());

    c.typingSimulator.enabled = false;
    config.setConfig(c);
    coordinator.runConfigReloadPass();
    EXPECT_FALSE(typing->isRunning()) << "switching the module off stops the run";
    EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Typing stopped");
    // One refresh came from the start, the second from the stop.
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_FALSE(coordinator.shortcutRegistry().bindings().contains(TypingSimulatorModule::toggleShortcutId));
    coordinator.stop();
}
