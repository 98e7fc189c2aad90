/*
 * Connects the dictation module to the coordinator and the tray through the hooks that row()
 * collects. Each hook gets a general module pointer, casts it and does nothing if it is another
 * type. connect() hands over closures for the AI provider, the tasks and the dynamic bindings, and
 * configure() applies the section. Later changes come through reload(), which touches shortcuts
 * only if the comparable part of the section differs. Closures kept beyond a hook hold weak
 * references, so they neither prolong a lifetime nor call into an object that is gone.
 */
#include "Halden/Coordinator/DictationWiring.h"

#include "Halden/Coordinator/AIWiring.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "TaskIntegration/TaskIntegrationModule.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include <QPointer>

namespace DictationWiring {

namespace {

std::shared_ptr<VoiceTranscriptionModule> dictation(const std::shared_ptr<HaldenModule>& m) {
    return std::dynamic_pointer_cast<VoiceTranscriptionModule>(m);
}

// A key-release handler for every binding the module declares.
void registerKeyUpHandlers(ModuleShell& coordinator, const std::shared_ptr<VoiceTranscriptionModule>& module) {
    // Weak, so that the registry's handlers do not keep the module alive; a key release after its
    // end does nothing.
    std::weak_ptr<VoiceTranscriptionModule> weak = module;
    for (const ShortcutBinding& binding : module->registerShortcuts())
        coordinator.shortcutRegistry().registerKeyUpHandler(binding.id, [weak, id = binding.id] {
            if (auto m = weak.lock()) m->handleShortcutKeyUp(id);
        });
}

void connect(ModuleShell& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = dictation(m);
    if (!module) return;
    // `owner` is a plain pointer and cannot tell when the coordinator is gone, so each closure
    // tests `alive` before using it.
    QPointer<QObject> alive(coordinator.lifetime());
    ModuleShell* owner = &coordinator;
    module->aiProviderEntryResolver = [alive, owner]() -> std::optional<AIProviderEntry> {
        if (!alive) return std::nullopt;
        // Read at each call, so a changed default provider or a switched-off AI section counts
        // without connecting again.
        const AIProcessingConfig ai = owner->configuration().aiProcessing;
        if (!ai.enabled) return std::nullopt;
        return AIWiring::defaultAIProviderEntry(ai);
    };
    // Looked up once: if the coordinator has no tasks module at this moment, the handler below
    // keeps answering false.
    std::weak_ptr<TaskIntegrationModule> tasks = std::dynamic_pointer_cast<TaskIntegrationModule>(coordinator.module(QStringLiteral("tasks")));
    module->taskIntentHandler = [tasks](const QString& text, std::function<void(bool)> done) {
        const auto taskModule = tasks.lock();
        if (!taskModule) return done(false);
        taskModule->createFromDictation(text, std::move(done));
    };
    module->registerDynamicBinding = [alive, owner](const ShortcutBinding& binding, std::function<void()> handler) {
        if (alive) owner->shortcutRegistry().registerBinding(binding, std::move(handler));
    };
    module->unregisterDynamicBinding = [alive, owner](const QString& id) {
        if (alive) owner->shortcutRegistry().unregister(id);
    };
}

void configure(ModuleShell& coordinator, const std::shared_ptr<HaldenModule>& m) {
    if (const auto module = dictation(m)) module->apply(coordinator.configuration().transcription);
}

void shortcutsRegistered(ModuleShell& coordinator, const std::shared_ptr<HaldenModule>& m) {
    // Key-release handlers go by binding id and are separate from the bindings, so reload() also
    // has to add them after registering shortcuts.
    if (const auto module = dictation(m)) registerKeyUpHandlers(coordinator, module);
}

void reload(ModuleShell& coordinator, const std::shared_ptr<HaldenModule>& m) {
    const auto module = dictation(m);
    if (!module) return;
    const TranscriptionConfig section = coordinator.configuration().transcription;
    // Taken before apply(), which hands the module the new section; afterwards there would be
    // nothing left to compare with.
    const TranscriptionConfig previous = module->config();
    module->apply(section);
    // If only a pending import differs, apply() above has already passed it on and the shortcuts
    // stay as they are.
    if (comparable(previous) == comparable(section)) return;
    // Read before setEnabled() changes it: activate() is for the step from off to on, deactivate()
    // for the step from on to off.
    const bool was = module->isEnabled();
    module->setEnabled(section.enabled);
    coordinator.shortcutRegistry().unregisterAll(module->id());
    if (section.enabled) {
        if (!was) module->activate();
        coordinator.registerShortcutsOf(module);
        registerKeyUpHandlers(coordinator, module);
        // Needed here because the configuration pass lays its overrides before the rows reload,
        // and the bindings above have just been registered anew.
        coordinator.runOverridesPass(); // the stored overrides and the palette's own
        // Comes last, once the module's other bindings are back after unregisterAll().
        module->restoreCancelBinding();
    } else if (was) {
        module->deactivate();
    }
}

// "Stop Dictation" while a dictation records.
QList<MenuEntry> trayEntries(ModuleShell&, const std::shared_ptr<HaldenModule>& m) {
    const auto module = dictation(m);
    // Outside a recording the list is empty, so the tray gets no entry from this module.
    if (!module || !module->isRecording()) return {};
    MenuEntry stop = stopItem();
    std::weak_ptr<VoiceTranscriptionModule> weak = module;
    // stopItem() gives only the title and id; the action is attached here, where the module is
    // known.
    stop.perform = [weak] {
        if (const auto d = weak.lock()) d->stopRecording();
    };
    return {stop};
}

// The tray icon turns red while a dictation records.
void connectTray(ModuleShell&, ModuleTray& tray, const std::shared_ptr<HaldenModule>& m) {
    const auto module = dictation(m);
    if (!module) return;
    QPointer<QObject> alive(tray.lifetime());
    ModuleTray* owner = &tray;
    // The callback goes from the module to the tray, so it is the tray's lifetime that is tested,
    // not the coordinator's.
    module->onRecordingStateChanged = [alive, owner](bool recording) {
        if (alive) owner->setRecordingIndicator(recording);
    };
}

} // namespace

MenuEntry stopItem() { return MenuEntry::item(QStringLiteral("Stop Dictation"), QStringLiteral("stopDictation")); }

// Takes the section by value, so the resets leave the caller's pending imports in place.
TranscriptionConfig comparable(TranscriptionConfig section) {
    section.pendingEngineImport.reset();
    section.pendingModelImport.reset();
    return section;
}

ModuleRow row() {
    ModuleRow r{QStringLiteral("voiceTranscription"), QStringLiteral("Voice Transcription"),
                ModuleRow::EnabledSource::section, QStringLiteral("transcription")};
    // The shared engine is asked for when the module is made, not when the row is built.
    r.make = []() -> std::shared_ptr<HaldenModule> { return std::make_shared<VoiceTranscriptionModule>(OndelEngine::shared()); };
    r.connect = connect;
    r.configure = configure;
    r.shortcutsRegistered = shortcutsRegistered;
    r.reload = reload;
    r.trayPlace = ModuleRow::TrayPlace::status;
    r.trayEntries = trayEntries;
    r.connectTray = connectTray;
    return r;
}

} // namespace DictationWiring
