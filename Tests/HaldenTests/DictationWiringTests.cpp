/*
 * Runs the dictation module inside a real ModuleCoordinator, first on an engine that finds no
 * executable and then on one that reaches its running state through a fake. The coordinator asks a
 * factory for modules, and the factory keeps a second handle on the one it makes, so a test can
 * compare configuration, shortcut registry, engine state and module directly. In the fixture's
 * tests an edit takes effect in two steps, a write to the ConfigManager followed by a reload pass.
 * The tray test follows one dictation from shortcut press to recording icon to the menu entry that
 * stops it.
 */
#include "Halden/Coordinator/ModuleCoordinator.h"

#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Support/FakeOndelEngine.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"
#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace {

// The coordinator with the dictation module alone (on an engine of its own that never finds an executable) and a
// configuration in a temporary folder; the module table's hooks wire it as in the application.
struct DictationWiring : ::testing::Test {
    // Members are destroyed in reverse order of declaration, so this order matters: the engine
    // goes before the client it points to, and the folder goes last because the configuration and
    // the engine's data directory lie in it.
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::unique_ptr<OndelClient> client = std::make_unique<OndelClient>(folder.file("local-api.json"));
    std::unique_ptr<OndelEngine> engine;
    std::shared_ptr<VoiceTranscriptionModule> module;
    std::unique_ptr<ModuleCoordinator> coordinator;

    void SetUp() override {
        OndelEngine::Options options;
        options.dataDirectory = folder.file("Ondel");
        // Without an executable no process can be launched, yet the state still leaves stopped()
        // once the module is activated. The tests use that change as the sign that activation
        // reached the engine.
        options.locateExecutable = [] { return std::nullopt; };
        options.client = client.get();
        engine = std::make_unique<OndelEngine>(options);
        HaldenConfig c = config.config();
        // The section is switched on before the coordinator exists, so start() already finds
        // dictation enabled and no reload is needed.
        c.transcription.enabled = true;
        config.setConfig(c);
        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        env.setKeyboardToolsEnabled = [](bool) {};
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [this](const QString& id) -> std::shared_ptr<HaldenModule> {
                // A null answer keeps every other module out, so bindings and reloads in these
                // tests concern dictation alone.
                if (id != VoiceTranscriptionModule::moduleId) return nullptr;
                module = std::make_shared<VoiceTranscriptionModule>(*engine, VoiceTranscriptionModule::Services{});
                return module;
            },
            env);
        startHeadless([&] { coordinator->start(); });
    }
    // The coordinator is stopped while module and engine still exist. The fixture's own handle is
    // dropped afterwards, because the module was built on a reference to the engine, which is
    // destroyed later with the members.
    void TearDown() override {
        coordinator->stop();
        coordinator.reset();
        module.reset();
    }
    // Sorting makes the comparison independent of the registry's order; `expectedBindings` is
    // written in the same sorted order, and a new entry there has to keep it.
    QStringList moduleBindings() const {
        QStringList ids;
        for (const ShortcutBinding& b : coordinator->shortcutRegistry().bindings())
            if (b.moduleId == VoiceTranscriptionModule::moduleId) ids.append(b.id);
        ids.sort();
        return ids;
    }
    // Edits a copy of the whole configuration, stores it and runs the reload pass directly, so
    // expectations can follow the call without waiting.
    void change(const std::function<void(HaldenConfig&)>& edit) {
        HaldenConfig c = config.config();
        edit(c);
        config.setConfig(c);
        coordinator->runConfigReloadPass();
    }
};

const QStringList expectedBindings{"voiceTranscription.annotate", "voiceTranscription.meeting", "voiceTranscription.pasteLast",
                                   "voiceTranscription.record", "voiceTranscription.recordScreenAware"};

TEST_F(DictationWiring, AtStartTheSectionIsAppliedAndTheBindingsRegistered) {
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->isEnabled());
    EXPECT_EQ(module->config(), config.config().transcription);
    EXPECT_EQ(moduleBindings(), expectedBindings);
    EXPECT_NE(engine->state(), OndelEngine::State::stopped()) << "activation started the engine";
}

TEST_F(DictationWiring, TheResolverFollowsTheAISection) {
    ASSERT_TRUE(module->aiProviderEntryResolver);
    EXPECT_FALSE(module->aiProviderEntryResolver()) << "AI text processing off";
    change([](HaldenConfig& c) {
        c.aiProcessing.enabled = true;
        // The last field decides here: "off" carries false and "local" true. With no default set
        // the resolver passes over the first entry and gives "local"; with "off" as the default it
        // gives nothing.
        c.aiProcessing.providers = {AIProviderEntry{"off", "Off", "http://127.0.0.1:1/v1", {}, {}, false},
                                    AIProviderEntry{"local", "Local", "http://127.0.0.1:2/v1", {}, {}, true}};
        c.aiProcessing.defaultProviderId.reset();
    });
    ASSERT_TRUE(module->aiProviderEntryResolver());
    EXPECT_EQ(module->aiProviderEntryResolver()->id, "local");
    change([](HaldenConfig& c) { c.aiProcessing.defaultProviderId = QStringLiteral("off"); });
    EXPECT_FALSE(module->aiProviderEntryResolver()) << "an inactive default gives none, no other entry is tried";
}

TEST_F(DictationWiring, AReloadReRegistersOnlyWhenTheSectionChangedBeyondItsPendingImports) {
    // A binding registered at run time by the module disappears only when the coordinator re-registers them all.
    module->registerDynamicBinding(VoiceTranscriptionModule::cancelBinding(), [] {});
    ASSERT_TRUE(coordinator->shortcutRegistry().bindings().contains(VoiceTranscriptionModule::cancelShortcutId));

    // A change to the pending import alone must reach the module without touching its shortcuts,
    // so the extra cancel binding serves as a probe and has to survive this pass.
    change([](HaldenConfig& c) { c.transcription.pendingModelImport = PendingModelImport{"large", std::nullopt}; });
    // The parentheses around the braced value are needed, since the preprocessor would otherwise
    // split the macro's arguments at the comma inside it.
    EXPECT_EQ(module->config().pendingModelImport, (PendingModelImport{"large", std::nullopt})) << "applied all the same";
    EXPECT_TRUE(coordinator->shortcutRegistry().bindings().contains(VoiceTranscriptionModule::cancelShortcutId))
        << "nothing re-registered";

    // This field counts as a real change: the probe disappears, the five standing bindings return,
    // and the first profile's handler takes 60 as its watchdog timeout.
    change([](HaldenConfig& c) { c.transcription.maxRecordingDuration = 60; });
    EXPECT_FALSE(coordinator->shortcutRegistry().bindings().contains(VoiceTranscriptionModule::cancelShortcutId))
        << "all of the module's bindings went and came back; the idle module has no Escape binding";
    EXPECT_EQ(moduleBindings(), expectedBindings);
    EXPECT_EQ(module->handler(module->config().profiles.first().id)->watchdogTimeout, 60);

    // Switching off has to clear the bindings and stop the engine, and switching on again has to
    // bring back the same five, with no new coordinator in between.
    change([](HaldenConfig& c) { c.transcription.enabled = false; });
    EXPECT_FALSE(module->isEnabled());
    EXPECT_TRUE(moduleBindings().isEmpty());
    EXPECT_EQ(engine->state(), OndelEngine::State::stopped()) << "deactivated";

    change([](HaldenConfig& c) { c.transcription.enabled = true; });
    EXPECT_TRUE(module->isEnabled());
    EXPECT_EQ(moduleBindings(), expectedBindings);
    EXPECT_NE(engine->state(), OndelEngine::State::stopped());
}

// The module on an engine that runs (a sleeping stand-in made healthy by the fake engine's port), with the tray
// handed to the rows as the application does.
TEST(DictationTray, TheIconTurnsRedWhileADictationRecordsAndTheMenuStopsIt) {
    QTemporaryDir temporary;
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeOndelEngine fake;
    OndelClient client(fake.discoveryFile());
    OndelEngine engine(standInOndelEngineOptions(temporary.filePath("ondel"), temporary.filePath("Ondel"), client));
    const DictationProfile profile = DictationProfile::defaultDictate(); // toggles
    config.updateConfig([&](HaldenConfig& c) {
        c.transcription.enabled = true;
        c.transcription.profiles = {profile};
    });
    // A clock moved by hand. The service lambda captures it by reference, so adding to it changes
    // what the module reads next, without any sleeping.
    double uptime = 1000;
    std::shared_ptr<VoiceTranscriptionModule> module;
    ModuleCoordinator::Environment env;
    env.copyText = [](const QString&) {};
    env.recordEvent = [](const QString&) {};
    env.setKeyboardToolsEnabled = [](bool) {};
    ModuleCoordinator coordinator(config, [&](const QString& id) -> std::shared_ptr<HaldenModule> {
        if (id != VoiceTranscriptionModule::moduleId) return nullptr;
        VoiceTranscriptionModule::Services services;
        services.deliver = [](const QString&, TranscriptionDeliveryMode, bool) {};
        services.uptime = [&] { return uptime; };
        module = std::make_shared<VoiceTranscriptionModule>(engine, services);
        return module;
    }, env);
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(module);
    // The engine comes up some time after start() returns, and the dictation below needs it
    // running, hence a fatal assertion with a ten second limit.
    ASSERT_TRUE(waitUntil([&] { return engine.state().isRunning(); }, 10000));
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.setup();
    menu.moduleShell = &coordinator;
    coordinator.connectTray(menu);
    // Asks for the entries anew at each call, because the menu's content follows the recording
    // state. The result is a copy and stays usable after the menu has changed.
    auto stopEntry = [&]() -> std::optional<MenuEntry> {
        for (const MenuEntry& e : menu.menuEntries())
            if (e.title == "Stop Dictation") return e;
        return std::nullopt;
    };
    EXPECT_FALSE(stopEntry()) << "nothing records";
    // Copies of a QIcon share their cache key, so comparing keys shows whether the tray holds this
    // icon or another. The last comparison therefore needs this very icon back, not one that
    // merely looks alike.
    const QIcon plain = menu.trayIcon()->icon();

    // Press and release lie 0.1 apart on the test's clock (1000 to 1000.1). The profile toggles,
    // so the recording goes on after the key is released.
    module->handleShortcut(profile.shortcutId());
    uptime += 0.1;
    module->handleShortcutKeyUp(profile.shortcutId());
    ASSERT_TRUE(waitUntil([&] { return module->isRecording(); }, 10000));
    EXPECT_TRUE(menu.isRecording());
    EXPECT_NE(menu.trayIcon()->icon().cacheKey(), plain.cacheKey()) << "the recording icon";
    const std::optional<MenuEntry> stop = stopEntry();
    ASSERT_TRUE(stop);
    EXPECT_EQ(menu.menuEntries()[2].title, "Stop Dictation") << "above the modules' blocks";

    // Moves the clock to 1002.1 before the stop entry is performed, which makes the recording 2.1
    // long counted from the press.
    uptime += 2;
    menu.perform(*stop);
    EXPECT_TRUE(waitUntil([&] { return fake.commandNames().contains("dictation stop"); }, 10000))
        << fake.commandNames().join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !menu.isRecording(); }, 10000));
    EXPECT_EQ(menu.trayIcon()->icon().cacheKey(), plain.cacheKey());
    EXPECT_FALSE(stopEntry());
    // The menu holds a plain pointer to the coordinator, so it is detached before the coordinator
    // is stopped.
    menu.moduleShell = nullptr;
    coordinator.stop();
}

} // namespace
