// The dictation session: phases, start, stop, finish and cancel, the serial engine command queue and the reports.
// Every continuation after an engine answer checks the generation it was begun for.
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "VoiceTranscription/OndelCommandQueue.h"
#include "VoiceTranscription/RecordingShortcutModeHandler.h"

#include <QLoggingCategory>

// Drives one dictation from a key press to delivered text and back to idle, with `m_phase`
// deciding which calls act. A first press goes through `start` to recording; a second press with
// the same profile, or `stopRecording`, goes through `finish`. Engine commands go through
// `m_queue`, so a cancel queued during a start follows that start. A new session, a cancellation
// and the loss of the engine each raise `m_generation`, which turns older answers into no-ops for
// the session. `done` still runs for them, so callers are not left waiting.
Q_DECLARE_LOGGING_CATEGORY(lcVoiceModule)

namespace {

const QString engineStartingText = QStringLiteral("The voice engine is still starting. Try again in a moment.");
const QString engineQuitText = QStringLiteral("The voice engine quit during the dictation. Try again in a moment.");
const QString screenAwareNeedsAIText = QStringLiteral("Screen-Aware Writing requires the AI Text Processing integration");

QString modelNotInstalledText(const QString& name) {
    return name + QStringLiteral(" isn't installed. Install it in Voice Transcription → Models.");
}

} // namespace

// Stores the new phase before telling anyone, so observers that read `m_phase` see the current
// value. Setting the phase it already has does nothing.
void VoiceTranscriptionModule::setPhase(Phase phase) {
    const Phase old = m_phase;
    if (old == phase) return;
    m_phase = phase;
    // True only when recording is entered or left: starting to recording reports true, recording
    // to finishing reports false, and idle to starting reports nothing.
    if ((old == Phase::recording) != (phase == Phase::recording) && onRecordingStateChanged)
        onRecordingStateChanged(phase == Phase::recording);
    // Runs on each change to a phase other than idle, so a normal session registers up to three
    // times and removes once.
    if (phase != Phase::idle) registerEscapeBinding();
    else removeEscapeBinding();
    Q_EMIT phaseChanged(phase);
}

// Presses that arrive while starting or finishing are ignored, and so is an unknown profile;
// `done` is called in those cases too.
void VoiceTranscriptionModule::toggle(const QUuid& profileId, Done done) {
    switch (m_phase) {
    case Phase::idle: {
        const DictationProfile* p = profile(profileId);
        if (!p) return done();
        const qint64 pressedAt = m_clock.elapsed();
        // Taken before `setPhase` runs observers, so the session does not depend on what `p`
        // points to afterwards.
        const DictationProfile copy = *p;
        setPhase(Phase::starting);
        ++m_generation;
        m_session = Session{copy, nullptr};
        return start(m_generation, pressedAt, std::move(done));
    }
    case Phase::recording:
        // Only the profile that began the recording ends it; another profile's press leaves it
        // running.
        if (!m_session || m_session->profile.id != profileId) return done();
        setPhase(Phase::finishing);
        return finish(m_generation, std::move(done));
    case Phase::starting:
    case Phase::finishing: break;
    }
    done();
}

// None when the engine runs, otherwise the text to show: a failed engine's own message, or the
// "still starting" text for every other state.
std::optional<QString> VoiceTranscriptionModule::requireRunningEngine() const {
    const OndelEngine::State& state = m_engine.state();
    if (state.isRunning()) return std::nullopt;
    if (state.kind == OndelEngine::State::Kind::failed) return state.message;
    return engineStartingText;
}

// Checks the engine and the profile's needs first, so a start that cannot work queues no command.
// The phase stays at starting until the engine answers.
void VoiceTranscriptionModule::start(qint64 generation, qint64 pressedAtMs, Done done) {
    if (!m_session) return done();
    const DictationProfile profile = m_session->profile;
    if (const auto problem = requireRunningEngine()) return startFailed(generation, *problem, std::move(done));
    if (profile.intent == DictationIntent::screenAwareWriting && !(aiProviderEntryResolver && aiProviderEntryResolver()))
        return startFailed(generation, screenAwareNeedsAIText, std::move(done));
    if (generation != m_generation) return done();
    const qint64 queuedAt = m_clock.elapsed();
    // Shared because the command lambda writes it when the queue reaches it and the answer lambda
    // reads it later, both after this function has returned. With a press at 1000, queueing at
    // 1002, sending at 1040 and the answer at 1200, the log says 200 ms and 38 ms.
    auto commandAt = std::make_shared<qint64>(0);
    QPointer<VoiceTranscriptionModule> self(this);
    m_queue->enqueue<void>(
        [self, profile, commandAt](OndelClient& client, OndelClient::Done<void> answer) {
            if (self) *commandAt = self->m_clock.elapsed();
            client.startDictation(!profile.useOndelProcessing, profile.ondelModel, profile.ondelLanguage, answer);
        },
        [self, generation, pressedAtMs, queuedAt, commandAt, profile, done](OndelResult<void> result) {
            if (!self) return done();
            if (result) {
                qCInfo(lcVoiceModule).noquote() << QStringLiteral("Dictation start acknowledged %1ms after the press; queued %2ms before the command")
                                                       .arg(self->m_clock.elapsed() - pressedAtMs)
                                                       .arg(*commandAt - queuedAt);
                // A cancellation during the start has already queued its own cancel command behind
                // this one, so nothing is left to undo here.
                if (generation != self->m_generation) return done();
                // Set before the phase changes, so the task is in place when observers hear of the
                // recording.
                if (self->m_session) self->m_session->contextTask = self->captureContext(profile);
                self->setPhase(Phase::recording);
                return done();
            }
            // Any other refusal or a transport error is reported at once with its own description.
            if (!result.error().isRefused(QStringLiteral("model-not-installed")))
                return self->startFailed(generation, result.error().description(), done);
            // Name the missing model by the engine's list when it can.
            self->m_queue->enqueue<QList<OndelModel>>(
                [](OndelClient& client, OndelClient::Done<QList<OndelModel>> answer) { client.models(answer); },
                [self, generation, profile, done](OndelResult<QList<OndelModel>> models) {
                    if (!self) return done();
                    // Falls back step by step: the listed name, then the model's id if the list
                    // fails or lacks it, then "The model" when the profile names none.
                    QString name = profile.ondelModel.value_or(QStringLiteral("The model"));
                    if (models && profile.ondelModel)
                        for (const OndelModel& model : *models)
                            if (model.id == *profile.ondelModel) {
                                name = model.name;
                                break;
                            }
                    self->startFailed(generation, modelNotInstalledText(name), done);
                });
        });
}

// Clears the session and returns to idle before showing the error, provided the generation still
// matches.
void VoiceTranscriptionModule::startFailed(qint64 generation, const QString& description, Done done) {
    // A failure that arrives after a cancellation or a newer session is dropped silently.
    if (generation == m_generation) {
        if (m_session && m_session->contextTask) m_session->contextTask->cancel();
        m_session.reset();
        setPhase(Phase::idle);
        report(description);
    }
    done();
}

// The phase changes first, so a second stop or a toggle during delivery finds finishing and does
// nothing.
void VoiceTranscriptionModule::stopRecording() {
    if (m_phase != Phase::recording) return;
    setPhase(Phase::finishing);
    finish(m_generation, [] {});
}

void VoiceTranscriptionModule::finish(qint64 generation, Done done) {
    if (!m_session) return done();
    QPointer<VoiceTranscriptionModule> self(this);
    deliverTranscript(*m_session, generation, [self, generation, done] {
        // After a cancellation a newer session may already hold `m_session`; without the
        // generation check this would end that one.
        if (self && generation == self->m_generation) {
            self->m_session.reset();
            self->setPhase(Phase::idle);
        }
        done();
    });
}

// Ends the session at once, without waiting for the engine to confirm the cancel.
void VoiceTranscriptionModule::cancelSession() {
    if (m_phase == Phase::idle) return;
    // Raised first, so the pending answer of a start or a delivery no longer matches.
    ++m_generation;
    // Sent from starting as well, when the engine may not be recording yet; the client counts that
    // refusal as success.
    m_queue->enqueue<void>([](OndelClient& client, OndelClient::Done<void> answer) { client.cancelDictation(answer); });
    if (m_phase == Phase::finishing) queueRelease(HUDOutcome::cancel);
    if (m_session && m_session->contextTask) m_session->contextTask->cancel();
    stopHoldRenewal();
    m_session.reset();
    setPhase(Phase::idle);
}

// Has no check for idle, unlike `cancelSession`: the error is reported whatever the phase was.
void VoiceTranscriptionModule::engineLost(const OndelEngine::State& state) {
    // Whatever the engine still answers for this session falls away with the generation; a new engine has no
    // recording to cancel.
    ++m_generation;
    if (m_session && m_session->contextTask) m_session->contextTask->cancel();
    stopHoldRenewal();
    m_session.reset();
    setPhase(Phase::idle);
    report(state.kind == OndelEngine::State::Kind::failed ? state.message : engineQuitText);
}

// `outcome` is captured by value because the command may run long after this call returns.
void VoiceTranscriptionModule::queueRelease(HUDOutcome outcome) {
    m_queue->enqueue<void>([outcome](OndelClient& client, OndelClient::Done<void> answer) { client.releaseHUD(outcome, answer); });
}

void VoiceTranscriptionModule::report(const QString& description) {
    qCCritical(lcVoiceModule).noquote() << QStringLiteral("Dictation failed: %1").arg(description);
    m_hud.showError(description);
}
