// A dictation profile's shortcut recorded on the profiles card with keys through XTEST reaches the configuration
// file, and the dictation module, reloaded from that configuration as the coordinator does, binds it at once.
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/Voice/DictationProfilesCard.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/KeyPoster.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11Platform.h"
#include "VoiceTranscription/Ondel/OndelClient.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"
#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "Support/FakeOndelEngine.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Carries one key combination through the whole chain: posted keys reach the recorder on the card,
// the configuration manager writes them to disk, and its change signals run bind, which registers
// the module's shortcuts again. The same stroke then has to arrive as a hot key and make the
// module send a command to the fake engine. The helpers read the file itself, so the checks don't
// rest on what the manager holds in memory.
constexpr quint16 keyJ = 38;
// 0xF0 sets bits 4 to 7 and reads back from the JSON as 240; the same raw value is posted with the
// key.
constexpr quint16 superAlt = 0xF0; // both Super and both Alt bits, as stored
constexpr quint16 returnKey = 36;

// A file that is missing or doesn't parse gives an empty object, so a caller that polls simply
// tries again.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The stored profile with this id in config.json, if the file holds it.
QJsonObject storedProfile(const QString& folder, const QUuid& id) {
    const QJsonObject config = readJson(folder + "/config.json");
    // Missing keys turn into empty objects and arrays, so the loop then runs zero times. Ids are
    // compared as QUuid values, which makes braces and letter case in the text irrelevant.
    for (const QJsonValue& v : config.value("transcription").toObject().value("profiles").toArray())
        if (QUuid(v.toObject().value("id").toString()) == id) return v.toObject();
    return {};
}

} // namespace

TEST(DictationProfileX11, ARecordedShortcutIsStoredAndStartsADictation) {
    installX11PlatformBackends(PlatformRegistry::shared());
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    DictationProfile profile = DictationProfilesModel::newProfile();
    profile.name = "Notes";
    // An override of the profile's shortcut that the first recording moves into the profile.
    ShortcutBinding old;
    // Sharing the profile's shortcut id makes the first bind() use key 40 with Control, whatever
    // keys the profile itself has.
    old.id = profile.shortcutId();
    old.keyCode = 40;
    old.modifiers = ModifierSet::control;
    config.setShortcutOverrides({old});
    config.updateConfig([&](HaldenConfig& c) {
        c.transcription.enabled = true;
        c.transcription.profiles = {profile};
    });

    // The engine: a sleeping stand-in made healthy by the fake engine's port.
    QTemporaryDir temporary;
    FakeOndelEngine fake;
    OndelClient client(fake.discoveryFile());
    OndelEngine engine(standInOndelEngineOptions(temporary.filePath("ondel"), temporary.filePath("Ondel"), client));

    // The module with its hot keys, bound again from the configuration after every change.
    auto keys = std::make_shared<X11KeyPoster>();
    CarbonHotkeyManager manager(std::make_shared<X11GlobalHotKeys>(), keys);
    ShortcutRegistry registry;
    VoiceTranscriptionModule::Services services;
    services.deliver = [](const QString&, TranscriptionDeliveryMode, bool) {};
    services.uptime = RecordingShortcutModeHandler::monotonicSeconds;
    VoiceTranscriptionModule module(engine, services);
    QStringList bound;
    auto bind = [&] {
        // Drops what the previous pass registered, so a changed shortcut leaves no old binding
        // behind and a repeated pass does no harm.
        for (const QString& id : std::as_const(bound)) registry.unregister(id);
        bound.clear();
        // Has to come before registerShortcuts(), so that the bindings are made from the current
        // profiles.
        module.apply(config.config().transcription);
        for (ShortcutBinding binding : module.registerShortcuts()) {
            for (const ShortcutBinding& o : config.shortcutOverrides())
                if (o.id == binding.id) {
                    binding.keyCode = o.keyCode;
                    binding.modifiers = o.modifiers;
                }
            // Tested after the overrides are merged, since an override can supply the key that a
            // binding lacks.
            if (!binding.keyCode) continue;
            // The id is copied into the handler because the loop's binding is gone by the time a
            // key is pressed.
            registry.registerBinding(binding, [&module, id = binding.id] { module.handleShortcut(id); });
            registry.registerKeyUpHandler(binding.id, [&module, id = binding.id] { module.handleShortcutKeyUp(id); });
            bound << binding.id;
        }
    };
    manager.start([&](const QString& id) { registry.executeHandler(id); }, [&](const QString& id) { registry.executeKeyUpHandler(id); });
    // Attached before the first bind(), so that no shortcut is registered without the manager.
    registry.setCarbonHotkeyManager(&manager);
    module.setEnabled(true);
    module.activate();
    ASSERT_TRUE(waitUntil([&] { return engine.state().isRunning(); }, 10000));
    // The connections below react only to later changes, so the first pass is run by hand.
    bind();
    // Each connection stores its own copy of the lambda, but the captures are references, so all
    // copies share one list of bound ids.
    QObject::connect(&config, &ConfigManager::configChanged, &module, bind);
    QObject::connect(&config, &ConfigManager::shortcutOverridesChanged, &module, bind);

    OndelEngineStore store(engine);
    QWidget window;
    // The card is declared after its parent window and so is destroyed first; in the other order
    // the window would delete a child that lives on the stack.
    DictationProfilesCard card(config, store, [](const DictationProfile&) {}, &window);
    window.resize(640, 240);
    card.resize(640, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_EQ(card.rows().size(), 1);
    ShortcutRecorderView* recorder = card.rows()[0]->recorder();

    recorder->startRecording();
    QTest::qWait(100);
    ASSERT_TRUE(keys->postKeyStroke(keyJ, superAlt).has_value());
    // Return must not be posted until the recorder holds the new key, as it is what ends the
    // recording.
    ASSERT_TRUE(waitUntil([&] { return recorder->pendingKeyCode() == keyJ; }, 5000));
    ASSERT_TRUE(keys->postKeyStroke(returnKey, 0).has_value());
    ASSERT_TRUE(waitUntil([&] { return !recorder->isRecording(); }, 5000));

    // config.json holds the keys, shortcuts.json no override of the profile.
    ASSERT_TRUE(waitUntil([&] { return storedProfile(folder.path(), profile.id).value("keyCode").toInt() == keyJ; }, 5000));
    EXPECT_EQ(storedProfile(folder.path(), profile.id).value("modifiers").toInt(), superAlt);
    // A file that can't be opened counts as holding no override; otherwise its raw text is
    // searched for the shortcut id.
    EXPECT_TRUE(waitUntil([&] {
        QFile overrides(folder.path() + "/shortcuts.json");
        return !overrides.open(QIODevice::ReadOnly) || !overrides.readAll().contains(profile.shortcutId().toUtf8());
    }, 5000)) << "the override moved into the profile";

    // The new shortcut dictates at once.
    QTest::qWait(300);
    // Forgets the commands sent so far, so a "dictation start" found below comes from the next
    // stroke.
    fake.clear();
    ASSERT_TRUE(keys->postKeyStroke(keyJ, superAlt).has_value());
    EXPECT_TRUE(waitUntil([&] { return fake.commandNames().contains("dictation start"); }, 5000)) << fake.commandNames().join(", ").toStdString();

    // The module is deactivated while the hot keys and the engine it uses are still there; the
    // shared registry goes last.
    module.deactivate();
    manager.stop();
    engine.stop();
    PlatformRegistry::shared().clear();
}
