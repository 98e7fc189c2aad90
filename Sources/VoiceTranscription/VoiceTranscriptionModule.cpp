// The module's shell: construction, configuration, activation, shortcuts, palette items and the Escape binding.
// The session is in DictationSession.cpp, the road from a stopped recording to delivered text in
// TranscriptDeliveryPipeline.cpp.
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "VoiceTranscription/ContextCaptureService.h"
#include "VoiceTranscription/OndelCommandQueue.h"
#include "VoiceTranscription/RecorderHUDPanel.h"
#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/ScreenOCRService.h"
#include "VoiceTranscription/TranscriptionDelivery.h"

#include "VoiceTranscription/Ondel/OndelEngineSetup.h"

#include "AITextProcessing/AIProviderFactory.h"
#include "HaldenCore/Config/ConfigManager.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcVoiceModule, "com.quorlin.VoiceTranscription.Module")

const QList<VoiceTranscriptionModule::Extra>& VoiceTranscriptionModule::extraShortcuts() {
    // Built once on first use. Both registerShortcuts() and commandPaletteItems() read this list,
    // so a new entry shows up in both, but it also needs its own branch in handleShortcut():
    // without one its id matches no profile and is ignored.
    static const QList<Extra> extras{
        {pasteLastShortcutId, QStringLiteral("Paste Last Dictation"), QStringLiteral("doc.on.clipboard")},
        {meetingShortcutId, QStringLiteral("Record/Stop Meeting"), QStringLiteral("person.2.wave.2")},
        {annotateShortcutId, QStringLiteral("Start/Stop Annotate Capture"), QStringLiteral("pencil.and.scribble")},
    };
    return extras;
}

// A profile that carries one of the two legacy ids has a fixed name, whatever the user calls it.
// Any other shows its own: "Notes" becomes "Start/Stop Dictation: Notes".
QString VoiceTranscriptionModule::shortcutName(const DictationProfile& profile) {
    if (profile.legacyShortcutId == DictationProfile::dictateShortcutId) return QStringLiteral("Start/Stop Dictation");
    if (profile.legacyShortcutId == DictationProfile::screenAwareShortcutId)
        return QStringLiteral("Start/Stop Screen-Aware Writing");
    return QStringLiteral("Start/Stop Dictation: ") + profile.name;
}

ShortcutBinding VoiceTranscriptionModule::cancelBinding() {
    return ShortcutBinding{cancelShortcutId, moduleId, QStringLiteral("Cancel Dictation"), escapeKeyCode, ModifierSet(),
                           ModifierMatchStrategy::sideAgnostic};
}

VoiceTranscriptionModule::Services VoiceTranscriptionModule::Services::standard() {
    // One screen-text service, one context capture and one delivery for the application.
    static ScreenOCRService* ocr = new ScreenOCRService(ScreenOCRService::Services::standard());
    // These objects are made on the first call and not deleted, so the functions below can use
    // them without capturing or owning them. The screen-text service comes first because the
    // context capture is built on it.
    static ContextCaptureService* context = new ContextCaptureService(ContextCaptureService::Services::standard(ocr));
    static TranscriptionDelivery* delivery = new TranscriptionDelivery(TranscriptionDelivery::Services::standard());
    Services s;
    s.makeProvider = [](const AIProviderEntry& entry) -> std::shared_ptr<AIProvider> {
        return AIProviderFactory::makeProvider(entry);
    };
    s.captureContext = [](const TranscriptionContextOptions& options, std::function<void(RecordingContextSnapshot)> done) {
        context->capture(options, std::move(done));
    };
    s.deliver = [](const QString& text, TranscriptionDeliveryMode mode, bool keep) { delivery->deliver(text, mode, keep); };
    s.makeHUDPanel = [](RecordingController& controller) { return std::make_unique<RecorderHUDPanel>(controller); };
    s.uptime = RecordingShortcutModeHandler::monotonicSeconds;
    // The change is made on a copy of the whole configuration, which is then set in one call. The
    // other sections go back as they were read.
    s.updateStoredSection = [](const std::function<void(TranscriptionConfig&)>& change) {
        HaldenConfig config = ConfigManager::shared().config();
        change(config.transcription);
        ConfigManager::shared().setConfig(config);
    };
    return s;
}

VoiceTranscriptionModule::VoiceTranscriptionModule(OndelEngine& engine, Services services, QObject* parent)
    : QObject(parent), m_engine(engine), m_services(std::move(services)), m_queue(new OndelCommandQueue(engine.client(), this)) {
    // Until apply() replaces it, the configuration is disabled and holds the two default profiles,
    // so profile lookups already work.
    m_config.enabled = false;
    m_config.profiles = {DictationProfile::defaultDictate(), DictationProfile::defaultScreenAware()};
    m_config.maxRecordingDuration = 180;
    m_holdRenewal.setTimerType(Qt::PreciseTimer);
    m_clock.start();
}

VoiceTranscriptionModule::~VoiceTranscriptionModule() = default;

// The pointer leads into m_config.profiles and is dead after the next apply(), so copy what is
// needed before queueing work. Null for an unknown id.
const DictationProfile* VoiceTranscriptionModule::profile(const QUuid& id) const {
    for (const DictationProfile& p : m_config.profiles)
        if (p.id == id) return &p;
    return nullptr;
}

// The first profile wins if two share a shortcut id.
const DictationProfile* VoiceTranscriptionModule::profileForShortcut(const QString& shortcutId) const {
    for (const DictationProfile& p : m_config.profiles)
        if (p.shortcutId() == shortcutId) return &p;
    return nullptr;
}

// --- configuration --------------------------------------------------------------------------------------------------

void VoiceTranscriptionModule::apply(const TranscriptionConfig& config) {
    m_config = config;
    QSet<QUuid> ids;
    for (const DictationProfile& p : config.profiles) ids.insert(p.id);
    // Handlers are matched by profile id, not by name or position. Going from profiles A and B to
    // B and C drops the handler of A, keeps that of B and makes one for C.
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->reset();
        // Deletion waits for the event loop, so a handler with code still on the stack is not
        // destroyed beneath it.
        it.value()->deleteLater();
        it = m_handlers.erase(it);
    }
    // Only the removal of the session's profile ends the session; an edit to a profile that stays
    // does not cancel it.
    if (m_session && !ids.contains(m_session->profile.id)) cancelSession();
    for (const QUuid& id : ids) {
        RecordingShortcutModeHandler* handler = m_handlers.value(id);
        if (!handler) handler = m_handlers.insert(id, makeHandler(id)).value();
        handler->watchdogTimeout = config.maxRecordingDuration; // existing handlers keep their press state
    }
    // The new configuration can bring a pending import. If the engine is not running yet,
    // engineStateChanged() starts the set-up once it is.
    if (isEnabled() && m_engine.state().isRunning()) runEngineSetup();
}

// Gives the handler three functions in place of access to the module: whether this profile is
// recording, whether it may act now, and the toggle itself. They capture the profile's id and not
// the profile, and read the phase and session at each call, so a configuration change leaves them
// valid.
RecordingShortcutModeHandler* VoiceTranscriptionModule::makeHandler(const QUuid& profileId) {
    QPointer<VoiceTranscriptionModule> self(this);
    auto* handler = new RecordingShortcutModeHandler(
        [self, profileId] {
            return self && self->m_phase == Phase::recording && self->m_session && self->m_session->profile.id == profileId;
        },
        [self, profileId] {
            if (!self) return false;
            // Idle allows a start, and the profile's own recording allows a stop. In any other
            // phase, or while another profile records, the press is refused.
            return self->m_phase == Phase::idle
                   || (self->m_phase == Phase::recording && self->m_session && self->m_session->profile.id == profileId);
        },
        [self, profileId](RecordingShortcutModeHandler::Done done) {
            // The handler still gets its answer when the module is gone.
            if (!self) return done();
            self->toggle(profileId, std::move(done));
        },
        m_services.uptime, this);
    // A starting value: apply() overwrites it with the configured duration right after inserting
    // the handler.
    handler->watchdogTimeout = RecordingShortcutModeHandler::defaultWatchdog;
    return handler;
}

// --- activation -----------------------------------------------------------------------------------------------------

void VoiceTranscriptionModule::activate() {
    QPointer<VoiceTranscriptionModule> self(this);
    m_hud.onStateChanged = [self](const RecordingState& state) {
        if (self && self->m_hudPanel) self->m_hudPanel->update(state);
    };
    m_hudPanel = m_services.makeHUDPanel ? m_services.makeHUDPanel(m_hud) : nullptr;
    // Drops the connection of an earlier activation, so a second activate() does not have each
    // state handled twice.
    disconnect(m_engineObservation);
    // Queued, so a state change raised inside a call to the engine is handled after that call has
    // returned.
    m_engineObservation = connect(&m_engine, &OndelEngine::stateChanged, this, &VoiceTranscriptionModule::engineStateChanged,
                                  Qt::QueuedConnection);
    // The current state counts as delivered too.
    QMetaObject::invokeMethod(this, [self] {
        // The state is read when this runs, not when it is queued. Without this call an engine
        // that is already running would not be set up until its next change.
        if (self) self->engineStateChanged(self->m_engine.state());
    }, Qt::QueuedConnection);
    m_engine.start();
    qCInfo(lcVoiceModule) << "Voice transcription activated";
}

void VoiceTranscriptionModule::deactivate() {
    // The order matters: the session is cancelled while the engine and the HUD panel are still
    // there, and the engine is no longer observed when it is stopped, so the stop does not come
    // back as an engine failure.
    cancelSession();
    for (RecordingShortcutModeHandler* handler : std::as_const(m_handlers)) handler->reset();
    disconnect(m_engineObservation);
    m_engineObservation = {};
    m_captureWatch.reset();
    delete m_setupRun; // its steps end without an answer, and without a log line
    m_engine.stop();
    if (m_hudPanel) m_hudPanel->hide();
    m_hudPanel.reset();
    m_hud.onStateChanged = nullptr;
    if (m_escapeRegistered) {
        // The flag is cleared before the call, so a nested removal finds nothing to do.
        m_escapeRegistered = false;
        if (unregisterDynamicBinding) unregisterDynamicBinding(cancelShortcutId);
    }
    qCInfo(lcVoiceModule) << "Voice transcription deactivated";
}

void VoiceTranscriptionModule::engineStateChanged(const OndelEngine::State& state) {
    // Deliveries are queued, so one can arrive after the module was disabled.
    if (!isEnabled()) return;
    if (const auto told = m_captureWatch.engineChanged(state)) {
        qCWarning(lcVoiceModule).noquote() << *told;
        m_hud.showError(*told);
    }
    // The engine's present state decides here, since the queued argument may be older. A session
    // that is starting or recording cannot go on without the engine, so engineLost() takes over
    // and the general failure message below is skipped.
    if (!m_engine.state().isRunning() && (m_phase == Phase::starting || m_phase == Phase::recording))
        return engineLost(state);
    if (state.kind == OndelEngine::State::Kind::failed) m_hud.showError(state.message);
    else if (state.isRunning()) runEngineSetup();
}

// --- engine set-up --------------------------------------------------------------------------------------------------

// At most one run at a time; the next can start at the next running state or configuration apply.
void VoiceTranscriptionModule::runEngineSetup() {
    if (m_setupRun) return;
    // An empty object stands for the run. The set-up steps take it as their context, so deleting
    // it ends them, and as a child of the module it goes when the module goes.
    auto* run = new QObject(this);
    m_setupRun = run;
    QPointer<VoiceTranscriptionModule> self(this);
    setUpEngine(run, [self, run] {
        if (!self) return;
        // Only this run's own entry is cleared, not one that a later run has put there.
        if (self->m_setupRun == run) self->m_setupRun = nullptr;
        run->deleteLater();
    });
}

// Hands an older configuration's settings to the engine, finishes a pending model import, or makes sure a model is
// installed; what is done is cleared in the module's copy and in the stored configuration.
void VoiceTranscriptionModule::setUpEngine(QObject* run, Done done) {
    OndelClient& client = m_engine.client();
    // The set-up goes one way: the older settings, then a pending model, then the check for an
    // installed model. A configuration without settings to import enters at the second stage.
    if (!m_config.pendingEngineImport) return finishPendingModel(run, std::move(done));
    const OndelEngineImportPlan plan(*m_config.pendingEngineImport);
    QPointer<VoiceTranscriptionModule> self(this);
    OndelEngineSetup::applySettings(plan, client, run, [self, plan, run, done, &client](OndelResult<void> applied) {
        if (!self) return;
        // pendingEngineImport stays set on a failure, here and in the next step, so the next
        // set-up starts again from the settings.
        if (!applied) return self->setupFailed(applied.error(), done);
        OndelEngineSetup::modelImport(plan, client, run, [self, run, done](OndelResult<std::optional<PendingModelImport>> pending) {
            if (!self) return;
            if (!pending) return self->setupFailed(pending.error(), done);
            // The plan is dropped only after both engine steps have succeeded. Memory and store
            // change the two fields together, so a restart from here resumes at the model and does
            // not apply the settings twice.
            self->m_config.pendingEngineImport.reset();
            self->m_config.pendingModelImport = *pending;
            if (self->m_services.updateStoredSection)
                self->m_services.updateStoredSection([value = *pending](TranscriptionConfig& section) {
                    section.pendingEngineImport.reset();
                    section.pendingModelImport = value;
                });
            self->finishPendingModel(run, done);
        });
    });
}

void VoiceTranscriptionModule::finishPendingModel(QObject* run, Done done) {
    OndelClient& client = m_engine.client();
    QPointer<VoiceTranscriptionModule> self(this);
    if (!m_config.pendingModelImport) {
        // Reached only with no import pending; otherwise the import is what brings the model.
        return OndelEngineSetup::ensureModelInstalled(client, run, [self, done](OndelResult<void> ensured) {
            if (!self) return;
            if (!ensured) return self->setupFailed(ensured.error(), done);
            done();
        });
    }
    // A copy, because the callback runs later and m_config may have been replaced or cleared by
    // then.
    const PendingModelImport pending = *m_config.pendingModelImport;
    OndelEngineSetup::finishModelImport(pending, client, setupPollIntervalMs, run, [self, pending, done](OndelResult<bool> finished) {
        if (!self) return;
        // Only a result of true clears the import. False and an error both count as a failed
        // attempt and differ in the reason that is logged. The run ends either way.
        if (finished && *finished) self->clearPendingModel();
        else self->modelImportFailed(pending, finished ? QStringLiteral("the engine did not take it up") : finished.error().description());
        done();
    });
}

void VoiceTranscriptionModule::clearPendingModel() {
    m_config.pendingModelImport.reset();
    // Forgetting the failing import also restarts the count: modelImportFailed() sees an empty
    // record as different from any import and begins at zero.
    m_failingModelImport.reset();
    if (m_services.updateStoredSection)
        m_services.updateStoredSection([](TranscriptionConfig& section) { section.pendingModelImport.reset(); });
}

// An import that keeps failing (a model the engine cannot get, an engine that does not answer) is tried at a few
// engine starts, then dropped with one report instead of failing every set-up from then on.
void VoiceTranscriptionModule::modelImportFailed(const PendingModelImport& pending, const QString& reason) {
    // The count belongs to one import, so failures of an earlier one are not charged to the next.
    if (m_failingModelImport != pending) {
        m_failingModelImport = pending;
        m_modelImportFailures = 0;
    }
    // With a limit of 3, the first and second failures return here and leave the import pending,
    // which is what makes the next set-up try again; the third gives 3 < 3, false, and falls
    // through to giving up. The count lives in memory and starts anew with each module.
    if (++m_modelImportFailures < modelImportAttempts) {
        qCInfo(lcVoiceModule).noquote()
            << QStringLiteral("Import of model %1 not finished (%2); it is tried again at the next engine start").arg(pending.model, reason);
        return;
    }
    qCCritical(lcVoiceModule).noquote()
        << QStringLiteral("Import of model %1 given up after %2 attempts: %3").arg(pending.model).arg(m_modelImportFailures).arg(reason);
    clearPendingModel();
}

void VoiceTranscriptionModule::setupFailed(const OndelClientError& error, Done done) {
    qCCritical(lcVoiceModule).noquote() << QStringLiteral("Voice engine setup failed: %1").arg(error.description());
    // Has to be called on failure too: it releases m_setupRun, and without that runEngineSetup()
    // would return at once from then on.
    done();
}

// --- shortcuts and palette ------------------------------------------------------------------------------------------

QList<ShortcutBinding> VoiceTranscriptionModule::registerShortcuts() {
    QList<ShortcutBinding> bindings;
    for (const DictationProfile& p : m_config.profiles)
        bindings.append({p.shortcutId(), moduleId, shortcutName(p), p.keyCode, p.modifiers.value_or(ModifierSet()),
                         ModifierMatchStrategy::sideAgnostic});
    // The extras are registered without a key of their own.
    for (const Extra& extra : extraShortcuts())
        bindings.append({extra.id, moduleId, extra.name, std::nullopt, ModifierSet(), ModifierMatchStrategy::sideAgnostic});
    return bindings;
}

QList<CommandItem> VoiceTranscriptionModule::commandPaletteItems() {
    if (!isEnabled()) return {};
    QList<CommandItem> items;
    for (const DictationProfile& p : m_config.profiles) {
        const bool screenAware = p.intent == DictationIntent::screenAwareWriting;
        CommandItem item;
        // Built from the profile's id, so the item keeps its identity when the profile is renamed.
        item.id = QStringLiteral("voiceTranscription.start.") + Json::uuidText(p.id);
        // A name that already says it ("Dictate") is not repeated after the verb.
        item.title = p.name.startsWith(QLatin1String("Dictat"), Qt::CaseInsensitive) ? p.name : QStringLiteral("Dictate: ") + p.name;
        item.subtitle = screenAware ? QStringLiteral("Describe what to write using the active window as context")
                                    : QStringLiteral("Record speech and type it into the active app");
        item.iconSystemName = screenAware ? QStringLiteral("macwindow.and.cursorarrow") : QStringLiteral("mic.fill");
        item.category = CommandItem::Category::command;
        item.moduleId = moduleId;
        // The same id that handleShortcut() looks up, for profiles here and for the extras below.
        item.actionId = p.shortcutId();
        items.append(item);
    }
    for (const Extra& extra : extraShortcuts()) {
        CommandItem item;
        item.id = extra.id;
        item.title = extra.name;
        item.subtitle = QString();
        item.iconSystemName = extra.icon;
        item.category = CommandItem::Category::command;
        item.moduleId = moduleId;
        item.actionId = extra.id;
        items.append(item);
    }
    return items;
}

// Splits by id: the extras go to the engine through runExtra() and leave the dictation phase
// alone, while a profile's shortcut goes to that profile's handler, which decides by mode and
// press time what the key does.
void VoiceTranscriptionModule::handleShortcut(const QString& id) {
    if (id == pasteLastShortcutId) return runExtra([](OndelClient& client, OndelClient::Done<void> done) { client.pasteLast(done); });
    if (id == meetingShortcutId)
        return runExtra([](OndelClient& client, OndelClient::Done<void> done) {
            // The shortcut is a toggle, and the engine knows whether a meeting is running, so it
            // is asked first. If that fails, nothing is started or stopped.
            client.status([&client, done](OndelResult<OndelStatus> status) {
                if (!status) return done(std::unexpected(status.error()));
                // A meeting that is still starting counts as running, so a quick second press
                // stops it instead of asking for another recording.
                const bool running = status->meetingState == QLatin1String("recording")
                                     || status->meetingState == QLatin1String("starting");
                if (running) client.meetingStop(done);
                else client.meetingRecord(std::nullopt, done);
            });
        });
    if (id == annotateShortcutId) return toggleCapture();
    const DictationProfile* pressed = profileForShortcut(id);
    if (!pressed) return;
    // A guarded pointer, because apply() can delete the handler before the queued call below runs.
    QPointer<RecordingShortcutModeHandler> handler = m_handlers.value(pressed->id);
    if (!handler) return;
    // Another profile's shortcut stops the recording in progress and starts nothing.
    if (m_phase == Phase::recording && m_session && m_session->profile.id != pressed->id) {
        // The recording ends here without its own handler being asked, so that handler's press
        // state is cleared first; it would otherwise still refer to this recording.
        if (auto* recordingHandler = m_handlers.value(m_session->profile.id)) recordingHandler->reset();
        stopRecording();
        return;
    }
    // Copied now, since the profile pointer may no longer be valid when the queued call runs.
    const TranscriptionShortcutMode mode = pressed->shortcutMode;
    QPointer<VoiceTranscriptionModule> self(this);
    // Queued like the key-up below, so the two reach the handler in the order they came in. The
    // time is taken when the call runs.
    QMetaObject::invokeMethod(this, [self, handler, mode] {
        if (self && handler) handler->handleKeyDown(self->m_services.uptime(), mode);
    }, Qt::QueuedConnection);
}

// Neither phase nor session is checked: the handler is told of each release, even when the press
// was used to stop another profile's recording. The extras act on the press alone, as their ids
// match no profile here.
void VoiceTranscriptionModule::handleShortcutKeyUp(const QString& id) {
    const DictationProfile* released = profileForShortcut(id);
    if (!released) return;
    QPointer<RecordingShortcutModeHandler> handler = m_handlers.value(released->id);
    if (!handler) return;
    const TranscriptionShortcutMode mode = released->shortcutMode;
    QPointer<VoiceTranscriptionModule> self(this);
    QMetaObject::invokeMethod(this, [self, handler, mode] {
        if (self && handler) handler->handleKeyUp(self->m_services.uptime(), mode);
    }, Qt::QueuedConnection);
}

void VoiceTranscriptionModule::toggleCapture() {
    QPointer<VoiceTranscriptionModule> self(this);
    runExtra([self](OndelClient& client, OndelClient::Done<void> done) {
        client.annotateToggle([self, &client, done](OndelResult<void> toggled) {
            // Asked only after the toggle has been answered, so the watch sees the state that the
            // toggle led to.
            client.status([self, done, toggled](OndelResult<OndelStatus> status) {
                if (self && status) self->m_captureWatch.noteStatus(*status);
                // The caller gets the toggle's own result; a failed status request only means that
                // the watch learns nothing.
                done(toggled);
            });
        });
    });
}

// --- the Escape binding ---------------------------------------------------------------------------------------------

void VoiceTranscriptionModule::registerEscapeBinding() {
    // The flag makes repeated calls harmless: a second one registers nothing until the binding has
    // been removed.
    if (m_escapeRegistered || !registerDynamicBinding) return;
    m_escapeRegistered = true;
    QPointer<VoiceTranscriptionModule> self(this);
    // The binding is held outside the module, so its callback checks that the module still exists.
    registerDynamicBinding(cancelBinding(), [self] {
        if (self) self->cancelSession();
    });
}

void VoiceTranscriptionModule::removeEscapeBinding() {
    if (!m_escapeRegistered) return;
    m_escapeRegistered = false;
    if (unregisterDynamicBinding) unregisterDynamicBinding(cancelShortcutId);
}

void VoiceTranscriptionModule::restoreCancelBinding() {
    // Treats the binding as already gone and does not unregister it. The flag has to be cleared
    // first, or registerEscapeBinding() would return without doing anything. When idle there is
    // nothing to cancel, so the key stays free.
    m_escapeRegistered = false;
    if (m_phase == Phase::idle || !registerDynamicBinding) return;
    registerEscapeBinding();
}
