// From a stopped recording to delivered text: the pill holds, the transcript, the AI pass with the context
// captured at recording start, the release, the task list's offer and the delivery. Also the context task and the
// engine commands outside a dictation.
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "VoiceTranscription/OndelCommandQueue.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVoiceModule)

void VoiceTranscriptionModule::ContextTask::complete(const RecordingContextSnapshot& value) {
    if (cancelled || finished) return;
    finished = true;
    snapshot = value;
    if (auto then = std::exchange(waiter, nullptr)) then(snapshot);
}

// Calls back at once when the capture has already finished or been cancelled. Otherwise it keeps
// the callback, and there is room for one: a second await() replaces the first.
void VoiceTranscriptionModule::ContextTask::await(std::function<void(std::optional<RecordingContextSnapshot>)> then) {
    if (finished || cancelled) return then(snapshot);
    waiter = std::move(then);
}

// Releases a waiter with no snapshot, so an AI pass that waits for context goes on without it
// instead of hanging. The capture itself is not stopped; complete() ignores its result.
void VoiceTranscriptionModule::ContextTask::cancel() {
    if (cancelled) return;
    cancelled = true;
    if (auto then = std::exchange(waiter, nullptr)) then(std::nullopt);
}

// Decides whether a dictation gets an AI pass. Raw mode rules it out for ordinary profiles, but
// screen-aware writing asks for a provider whatever its mode, since its speech is an instruction
// that has to be carried out.
std::optional<AIProviderEntry> VoiceTranscriptionModule::aiProvider(const DictationProfile& profile) const {
    if (profile.intent != DictationIntent::screenAwareWriting && profile.postProcessingMode == TranscriptionPostProcessingMode::raw)
        return std::nullopt;
    if (aiProviderEntryResolver)
        if (auto entry = aiProviderEntryResolver()) return entry;
    qCInfo(lcVoiceModule) << "AI pass skipped: the AI Text Processing integration is off";
    return std::nullopt;
}

// Repeats the conditions of aiProvider(), so that no screen content is collected when no AI pass
// would read it. A null result means there is nothing to wait for, and polish() then runs without
// a snapshot.
std::shared_ptr<VoiceTranscriptionModule::ContextTask> VoiceTranscriptionModule::captureContext(const DictationProfile& profile) {
    if (profile.intent != DictationIntent::screenAwareWriting && profile.postProcessingMode == TranscriptionPostProcessingMode::raw)
        return nullptr;
    if (!aiProviderEntryResolver || !aiProviderEntryResolver()) return nullptr;
    const TranscriptionContextOptions options{profile.contextWindowInfo, profile.contextSelectedText, profile.contextClipboard,
                                              profile.contextScreenOCR};
    if (!options.anyEnabled() || !m_services.captureContext) return nullptr;
    auto task = std::make_shared<ContextTask>();
    // The callback shares ownership of the task, which therefore outlives the session if the
    // capture answers late.
    m_services.captureContext(options, [task](RecordingContextSnapshot snapshot) { task->complete(snapshot); });
    return task;
}

void VoiceTranscriptionModule::deliverTranscript(const Session& session, qint64 generation, Done done) {
    // Resolved once and passed along, so the hold, the AI pass and the release follow the same
    // decision even if the integration is switched meanwhile.
    const std::optional<AIProviderEntry> entry = aiProvider(session.profile);
    // Requested ahead of the stop, and only when an AI pass will follow and the pill has to
    // outlast the recording.
    if (entry)
        m_queue->enqueue<void>([](OndelClient& client, OndelClient::Done<void> answer) { client.holdHUD(initialHoldSeconds, answer); });
    QPointer<VoiceTranscriptionModule> self(this);
    m_queue->enqueue<QString>([](OndelClient& client, OndelClient::Done<QString> answer) { client.stopDictation(answer); },
                              [self, session, entry, generation, done](OndelResult<QString> transcript) {
        if (!self) return done();
        if (!transcript) return self->stopFailed(session, entry, generation, transcript.error(), done);
        self->transcriptArrived(session, entry, generation, *transcript, done);
    });
}

// A generation that no longer equals m_generation marks an abandoned dictation: its text is
// dropped, yet `done` still runs so that the caller's step ends. With no provider entry, ordinary
// dictation is delivered as trimmed speech.
void VoiceTranscriptionModule::transcriptArrived(const Session& session, const std::optional<AIProviderEntry>& entry,
                                                 qint64 generation, const QString& transcript, Done done) {
    if (generation != m_generation) return done();
    const DictationProfile profile = session.profile;
    const QString text = transcript.trimmed();
    const bool screenAware = profile.intent == DictationIntent::screenAwareWriting;
    if (!entry) {
        // The spoken instruction of screen-aware writing is never the text to insert.
        if (screenAware) {
            if (!text.isEmpty()) report(QStringLiteral("Screen-Aware Writing requires the AI Text Processing integration"));
            return done();
        }
        return offerAndDeliver(profile, generation, text, done);
    }
    startHoldRenewal(generation);
    QPointer<VoiceTranscriptionModule> self(this);
    polish(text, profile, *entry, session.contextTask, [self, profile, generation, screenAware, done](PostProcessOutcome outcome) {
        if (!self) return done();
        self->stopHoldRenewal();
        if (generation != self->m_generation) return done();
        // After a failure, ordinary dictation still hands on the text in the outcome, while
        // screen-aware writing ends here, because its input was an instruction and not text to
        // insert.
        if (outcome.failure) {
            self->queueRelease(HUDOutcome::failed);
            self->report(QStringLiteral("AI pass failed: ") + *outcome.failure);
            if (screenAware) return done();
            return self->offerAndDeliver(profile, generation, outcome.text, done);
        }
        self->queueRelease(HUDOutcome::done);
        self->offerAndDeliver(profile, generation, outcome.text, done);
    });
}

// The task handler sees the text first, and delivery happens only if it answers that it did not
// consume it. Without a handler the text is delivered directly. Empty text reaches neither.
void VoiceTranscriptionModule::offerAndDeliver(const DictationProfile& profile, qint64 generation, const QString& text, Done done) {
    if (text.isEmpty()) return done();
    QPointer<VoiceTranscriptionModule> self(this);
    const auto deliver = [self, profile, generation, text, done](bool consumed) {
        // Checked again because the handler may answer later, when the module is gone or another
        // generation is current. `done` runs in those cases too.
        if (self && !consumed && generation == self->m_generation) {
            if (self->m_services.deliver) self->m_services.deliver(text, profile.deliveryMode, profile.keepInClipboard);
            Q_EMIT self->delivered(text);
        }
        done();
    };
    if (taskIntentHandler) return taskIntentHandler(text, deliver);
    deliver(false);
}

// Silence is an ordinary end: the pill is released as cancelled and the event is only logged,
// while other errors are released as failed and reported. An outdated generation does neither, but
// its context task is still cancelled, as it belongs to this session alone.
void VoiceTranscriptionModule::stopFailed(const Session& session, const std::optional<AIProviderEntry>& entry,
                                          qint64 generation, const OndelClientError& error, Done done) {
    const bool noSpeech = error.kind == OndelClientError::Kind::noSpeech;
    const bool current = generation == m_generation;
    if (entry && current) queueRelease(noSpeech ? HUDOutcome::cancel : HUDOutcome::failed);
    if (session.contextTask) session.contextTask->cancel();
    if (current) {
        if (noSpeech) qCInfo(lcVoiceModule) << "Dictation ended without speech; nothing to deliver";
        else report(error.description());
    }
    done();
}

void VoiceTranscriptionModule::polish(const QString& text, const DictationProfile& profile, const AIProviderEntry& entry,
                                      const std::shared_ptr<ContextTask>& contextTask, std::function<void(PostProcessOutcome)> done) {
    // Reported as an outcome without failure, so the caller still stops the renewal and releases
    // the pill; offerAndDeliver() then drops the empty text.
    if (text.isEmpty()) return done({text, std::nullopt});
    // Screen-aware writing overrides the profile's mode, which may be raw, as aiProvider() lets
    // that combination through.
    const TranscriptionPostProcessingMode mode =
        profile.intent == DictationIntent::screenAwareWriting ? TranscriptionPostProcessingMode::improve : profile.postProcessingMode;
    const TranscriptionProcessingIntent intent = profile.intent == DictationIntent::screenAwareWriting
                                                     ? TranscriptionProcessingIntent::screenAwareWriting
                                                     : TranscriptionProcessingIntent::dictation;
    const std::shared_ptr<AIProvider> provider = m_services.makeProvider ? m_services.makeProvider(entry) : nullptr;
    const auto run = [text, mode, provider, intent, custom = profile.customPrompt, done](std::optional<RecordingContextSnapshot> snapshot) {
        // The engine keeps the personal vocabulary; none is passed here.
        TranscriptPostProcessor::process(text, mode, snapshot, provider, {}, intent, custom, nullptr, done);
    };
    // The AI pass starts when the context task answers, immediately if it already has; a cancelled
    // task still lets it run.
    if (contextTask) return contextTask->await(run);
    run(std::nullopt);
}

// Keeps the pill up while the AI pass takes its time, by asking for a further hold at each period.
void VoiceTranscriptionModule::startHoldRenewal(qint64 generation) {
    m_renewalGeneration = generation;
    // Without this, each dictation would add one more connection and a single tick would send
    // several holds.
    disconnect(&m_holdRenewal, nullptr, this, nullptr);
    const auto renew = [this] {
        // Ends the renewal by itself once another generation is current, so an abandoned dictation
        // does not keep extending the hold.
        if (m_renewalGeneration != m_generation) return stopHoldRenewal();
        m_queue->enqueue<void>([](OndelClient& client, OndelClient::Done<void> answer) { client.holdHUD(renewalHoldSeconds, answer); });
    };
    connect(&m_holdRenewal, &QTimer::timeout, this, renew);
    // Called directly because the timer first fires only after a full period.
    renew();
    m_holdRenewal.start(holdRenewalPeriodMs);
}

void VoiceTranscriptionModule::stopHoldRenewal() {
    m_holdRenewal.stop();
    m_renewalGeneration = -1;
}

// Runs the operation on the client directly, not through m_queue. Success is silent; a missing
// engine or a failed answer is reported. The guarded pointer covers an answer that arrives after
// the module is destroyed.
void VoiceTranscriptionModule::runExtra(std::function<void(OndelClient&, OndelClient::Done<void>)> operation) {
    if (const auto problem = requireRunningEngine()) return report(*problem);
    QPointer<VoiceTranscriptionModule> self(this);
    operation(m_engine.client(), [self](OndelResult<void> result) {
        if (self && !result) self->report(result.error().description());
    });
}
