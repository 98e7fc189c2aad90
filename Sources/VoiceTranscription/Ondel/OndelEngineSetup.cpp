/*
 * Carries older dictation settings over to the engine through asynchronous client calls. The
 * plan's constructor translates the settings without contacting the engine. applySettings then
 * sends the plan's items one after another, while modelImport settles which model and language
 * remain and finishModelImport polls the engine's status until that import ends.
 * ensureModelInstalled is a separate step that needs no plan. The steps keep a plain pointer to
 * the client, so it must outlive them; the context is tracked and may go at any time.
 */
#include "VoiceTranscription/Ondel/OndelEngineSetup.h"

#include <QLoggingCategory>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcOndelEngineImport, "com.quorlin.VoiceTranscription.OndelEngineImport")

OndelEngineImportPlan::OndelEngineImportPlan(const LegacyEngineSettings& legacy) {
    // Disabled entries and terms that are blank after trimming are left out, and so are blank
    // spoken forms. A term without forms is still sent, with an empty list.
    for (const VocabularyEntry& entry : legacy.vocabulary) {
        const QString term = entry.term.trimmed();
        if (!entry.enabled || term.isEmpty()) continue;
        QStringList forms;
        for (const QString& form : entry.spokenForms)
            if (!form.trimmed().isEmpty()) forms.append(form.trimmed());
        vocabulary.append({term, forms});
    }
    settings.insert(QStringLiteral("sound_effects"), OndelSettingValue::boolean(legacy.playSounds));
    settings.insert(QStringLiteral("recording_audio_behavior"),
                    OndelSettingValue::string(legacy.muteAudioWhenDictating ? QStringLiteral("mute") : QStringLiteral("do_nothing")));
    // Each kind sets "microphone". A built-in choice has no value of its own here: it becomes the
    // system default plus the setting that avoids Bluetooth microphones. A device is passed on by
    // its name.
    switch (legacy.microphone.kind) {
    case TranscriptionMicrophone::Kind::systemDefault:
        settings.insert(QStringLiteral("microphone"), OndelSettingValue::string(QStringLiteral("system-default")));
        break;
    case TranscriptionMicrophone::Kind::builtIn:
        settings.insert(QStringLiteral("microphone"), OndelSettingValue::string(QStringLiteral("system-default")));
        settings.insert(QStringLiteral("avoid_bluetooth_microphone"), OndelSettingValue::boolean(true));
        break;
    case TranscriptionMicrophone::Kind::device:
        settings.insert(QStringLiteral("microphone"), OndelSettingValue::string(legacy.microphone.name));
        break;
    }
    model = ondelModel(legacy.selectedModelId);
    // "auto" and an empty text both leave the language unset, which later steps read as no wish;
    // "de", for instance, is carried over unchanged.
    if (legacy.language != QLatin1String("auto") && !legacy.language.isEmpty()) language = legacy.language;
}

// The match is exact and case-sensitive. Both turbo variants lead to the same engine model, so the
// mapping can't be reversed. An unknown identifier leaves the plan without a model, and
// modelImport then falls back to the engine's selected one if a language is set.
std::optional<QString> OndelEngineImportPlan::ondelModel(const QString& formerModel) {
    static const QHash<QString, QString> table{
        {QStringLiteral("parakeet-tdt-0.6b-v3"), QStringLiteral("parakeet_v3")},
        {QStringLiteral("parakeet-tdt-0.6b-v2"), QStringLiteral("parakeet_v2")},
        {QStringLiteral("ggml-large-v3-turbo"), QStringLiteral("whisper_large_v3_turbo")},
        {QStringLiteral("ggml-large-v3-turbo-q5_0"), QStringLiteral("whisper_large_v3_turbo")},
    };
    const auto it = table.find(formerModel);
    if (it == table.end()) return std::nullopt;
    return *it;
}

namespace OndelEngineSetup {

namespace {

// Answers `done` only while the run's context lives.
template <class T> OndelClient::Done<T> guarded(QObject* context, OndelClient::Done<T> done) {
    // QPointer turns null when the context is destroyed, so a reply that comes later is dropped
    // instead of running a callback whose captures may be gone.
    QPointer<QObject> guard(context);
    return [guard, done = std::move(done)](OndelResult<T> result) {
        if (guard) done(std::move(result));
    };
}

// One item of the plan: a refusal is logged and skipped; `next` gets every other outcome.
void attempt(const QString& label, const std::function<void(OndelClient::Done<void>)>& action, OndelClient::Done<void> next) {
    action([label, next](OndelResult<void> result) {
        if (!result && result.error().kind == OndelClientError::Kind::refused) {
            qCCritical(lcOndelEngineImport).noquote()
                << QStringLiteral("Import of %1 refused (%2): %3").arg(label, result.error().code, result.error().message);
            // The empty result counts as success, so runItems moves on to the next item; passing
            // the refusal on would end the whole run.
            return next({});
        }
        next(result);
    });
}

// The queued calls, each with the label its refusal is logged under. Shared ownership keeps the
// list alive between replies.
struct PlanSteps {
    QList<std::pair<QString, std::function<void(OndelClient::Done<void>)>>> items;
};

// Sends the item at `index` and starts the next one from its reply, so one request is under way at
// a time and the list's order holds. With three items the index runs 0, 1, 2, and the call with 3
// answers success; an empty list answers success at once.
void runItems(std::shared_ptr<PlanSteps> steps, qsizetype index, QPointer<QObject> context, OndelClient::Done<void> done) {
    if (!context) return;
    if (index >= steps->items.size()) return done({});
    const auto& [label, action] = steps->items.at(index);
    attempt(label, action, [steps, index, context, done](OndelResult<void> result) {
        // The context may have gone while the request was under way; then the remaining items are
        // not sent.
        if (!context) return;
        if (!result) return done(result);
        runItems(steps, index + 1, context, done);
    });
}

enum class Progress { done, preparing, notStarted };

// Compares the engine's reported model with the wanted one. The import is done only if that model
// is installed, nothing is being prepared and the language matches, where a pending import without
// a language accepts any. The right model with another language is therefore not started, which
// leads to an install request that carries the language.
Progress progress(const std::optional<OndelStatus::Model>& model, const PendingModelImport& pending) {
    if (!model) return Progress::notStarted;
    if (model->id == pending.model && model->installed && !model->preparing
        && (!pending.language || *pending.language == model->language))
        return Progress::done;
    if (model->preparing == pending.model) return Progress::preparing;
    return Progress::notStarted;
}

// What one finishModelImport run keeps between polls. The callbacks and the timer share it, and it
// is freed when the last of them is gone.
struct FinishState {
    PendingModelImport pending;
    OndelClient* client = nullptr;
    int pollIntervalMs = 0;
    QPointer<QObject> context;
    OndelClient::Done<bool> done;
    // Set once the engine has accepted the install request; limits the run to one such request.
    bool installRequested = false;
};

void check(std::shared_ptr<FinishState> state);

// Polls again after the interval. The timer is bound to the context, so destroying the context
// also cancels the pending poll.
void pause(std::shared_ptr<FinishState> state) {
    if (!state->context) return;
    QTimer::singleShot(state->pollIntervalMs, state->context, [state] { check(state); });
}

// One round of the poll: ask for the status, then answer, wait or request the install. A typical
// run sees not started, requests the install, sees preparing for some rounds and ends with done.
// There is no limit on the rounds while the engine reports preparing.
void check(std::shared_ptr<FinishState> state) {
    state->client->status([state](OndelResult<OndelStatus> status) {
        if (!state->context) return;
        if (!status) return state->done(std::unexpected(status.error()));
        switch (progress(status->model, state->pending)) {
        case Progress::done: return state->done(true);
        case Progress::preparing: return pause(state);
        case Progress::notStarted: break;
        }
        // The request was accepted, yet the model is neither in use nor being prepared: answer
        // false rather than ask again in an endless loop.
        if (state->installRequested) return state->done(false);
        state->client->installModel(state->pending.model, state->pending.language, [state](OndelResult<void> installed) {
            if (!state->context) return;
            if (!installed && installed.error().kind == OndelClientError::Kind::refused) {
                qCCritical(lcOndelEngineImport).noquote() << QStringLiteral("Import of model %1 refused (%2): %3")
                                                                .arg(state->pending.model, installed.error().code, installed.error().message);
                // A refusal ends the import as settled; other failures are passed on as errors
                // below.
                return state->done(true);
            }
            if (!installed) return state->done(std::unexpected(installed.error()));
            state->installRequested = true;
            pause(state);
        });
    });
}

} // namespace

void applySettings(const OndelEngineImportPlan& plan, OndelClient& client, QObject* context, OndelClient::Done<void> done) {
    auto steps = std::make_shared<PlanSteps>();
    OndelClient* c = &client;
    // The actions capture copies of the term, key and value, because they run after this function
    // has returned and the plan may be gone by then.
    for (const OndelVocabularyTerm& term : plan.vocabulary)
        steps->items.append({QStringLiteral("vocabulary term"),
                             [c, term](OndelClient::Done<void> d) { c->addVocabulary(term.term, term.soundsLike, d); }});
    for (auto it = plan.settings.begin(); it != plan.settings.end(); ++it)
        steps->items.append({QStringLiteral("setting ") + it.key(),
                             [c, key = it.key(), value = it.value()](OndelClient::Done<void> d) { c->setSetting(key, value, d); }});
    runItems(steps, 0, QPointer<QObject>(context), guarded(context, std::move(done)));
}

void modelImport(const OndelEngineImportPlan& plan, OndelClient& client, QObject* context,
                 OndelClient::Done<std::optional<PendingModelImport>> done) {
    if (plan.model) {
        const PendingModelImport pending{*plan.model, plan.language};
        // Queued, although the answer is already known, so `done` never runs before this function
        // returns, and not at all if the context is destroyed first.
        QMetaObject::invokeMethod(context, [done, pending] { done(std::optional<PendingModelImport>(pending)); }, Qt::QueuedConnection);
        return;
    }
    if (!plan.language) {
        QMetaObject::invokeMethod(context, [done] { done(std::optional<PendingModelImport>()); }, Qt::QueuedConnection);
        return;
    }
    const QString language = *plan.language;
    client.models(guarded<QList<OndelModel>>(context, [done, language](OndelResult<QList<OndelModel>> models) {
        if (!models) return done(std::unexpected(models.error()));
        // Without a selected model there is nothing to attach the language to, so the answer is an
        // empty import.
        for (const OndelModel& model : *models)
            if (model.selected) return done(std::optional<PendingModelImport>(PendingModelImport{model.id, language}));
        done(std::optional<PendingModelImport>());
    }));
}

void finishModelImport(const PendingModelImport& pending, OndelClient& client, int pollIntervalMs, QObject* context,
                       OndelClient::Done<bool> done) {
    auto state = std::make_shared<FinishState>();
    state->pending = pending;
    state->client = &client;
    state->pollIntervalMs = pollIntervalMs;
    state->context = context;
    state->done = std::move(done);
    check(state);
}

void ensureModelInstalled(OndelClient& client, QObject* context, OndelClient::Done<void> done) {
    OndelClient* c = &client;
    QPointer<QObject> guard(context);
    client.models([c, guard, done](OndelResult<QList<OndelModel>> models) {
        if (!guard) return;
        if (!models) return done(std::unexpected(models.error()));
        // An empty list also counts as nothing to do, which keeps the first() below from being
        // called on an empty list.
        if (models->isEmpty() || std::any_of(models->begin(), models->end(), [](const OndelModel& m) { return m.installed; }))
            return done({});
        QString chosen = models->first().id;
        for (const OndelModel& m : *models)
            if (m.selected) {
                chosen = m.id;
                break;
            }
        // The list shows only what is installed; the status tells whether a model is already being
        // prepared, in which case a second install would be needless.
        c->status([c, guard, done, chosen](OndelResult<OndelStatus> status) {
            if (!guard) return;
            if (!status) return done(std::unexpected(status.error()));
            if (status->model && status->model->preparing) return done({});
            c->installModel(chosen, std::nullopt, guarded<void>(guard, done));
        });
    });
}

} // namespace OndelEngineSetup
