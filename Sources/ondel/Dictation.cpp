#include "ondel/Dictation.h"

#include "ondel/Capture.h"
#include "ondel/EngineSettings.h"
#include "ondel/History.h"
#include "ondel/StreamRecognizer.h"
#include "ondel/Vocabulary.h"

#include "pennet-helper/StageLog.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace ondel {

namespace {

constexpr int keptWaits = 20;

Refusal refusal(const char* code, const QString& message) { return {QString::fromLatin1(code), message}; }

const Refusal notRecording = refusal("not-recording", QStringLiteral("No dictation is being recorded."));
const Refusal cancelled = refusal("cancelled", QStringLiteral("The dictation was cancelled."));

} // namespace

Dictation::Dictation(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    connect(m_services.capture, &Capture::samples, this, &Dictation::recorded);
}

Dictation::~Dictation() = default;

void Dictation::setPhase(Phase phase) {
    if (m_phase == phase) return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

std::optional<Refusal> Dictation::chooseModel(const Start& start, EngineModel& chosen) const {
    const QList<EngineModel> models = m_services.models();
    const auto model = SpeechModels::forStart(models, m_services.settings->selectedModel(), start.model, start.language);
    if (model) {
        chosen = *model;
        return std::nullopt;
    }
    if (start.model) return refusal("model-not-installed", QStringLiteral("The speech model %1 isn't installed.").arg(*start.model));
    if (!models.isEmpty() && start.language)
        return refusal("model-not-installed", QStringLiteral("No speech model for the language %1 is installed.").arg(*start.language));
    return refusal("model-not-installed", QStringLiteral("No speech model is installed."));
}

void Dictation::start(const Start& start, Reply reply) {
    if (m_phase != Phase::idle) {
        reply(EngineReplies::error(refusal("busy", QStringLiteral("A dictation is already in progress."))));
        return;
    }
    EngineModel model;
    if (const auto refused = chooseModel(start, model)) {
        reply(EngineReplies::error(*refused));
        return;
    }
    if (!QFileInfo(m_services.helper).isExecutable()) {
        reply(EngineReplies::error(refusal("recognizer-failed", QStringLiteral("The speech recognizer isn't included in this build."))));
        return;
    }
    const quint64 generation = ++m_generation;
    m_current = start;
    m_model = model;
    m_recordedBytes = 0;
    m_recognizer = new StreamRecognizer(this);
    if (!m_recognizer->start({m_services.helper, model.root, model.locale})) {
        delete std::exchange(m_recognizer, nullptr);
        reply(EngineReplies::error(refusal("recognizer-failed", QStringLiteral("The speech recognizer could not be started."))));
        return;
    }
    setPhase(Phase::starting);
    // Answered once the stream runs, so nothing said after the acknowledgement is lost.
    m_services.capture->acquire(Capture::User::dictation, m_services.settings->microphone(),
                                [this, generation, reply](std::optional<QString> failure) {
        if (generation != m_generation) {
            // Cancelled while the microphone opened.
            if (!failure) m_services.capture->release(Capture::User::dictation);
            reply(EngineReplies::error(cancelled));
            return;
        }
        if (failure) {
            delete std::exchange(m_recognizer, nullptr);
            setPhase(Phase::idle);
            reply(EngineReplies::error(refusal("no-microphone", *failure)));
            return;
        }
        setPhase(Phase::recording);
        reply(EngineReplies::ok());
    });
}

void Dictation::recorded(const QByteArray& pcm) {
    if (m_phase != Phase::recording && m_phase != Phase::finishing) return;
    if (!m_services.capture->holds(Capture::User::dictation) && m_phase != Phase::finishing) return;
    if (!m_recognizer) return;
    m_recordedBytes += pcm.size();
    m_recognizer->feed(pcm);
}

void Dictation::stop(Reply reply) {
    if (m_phase != Phase::recording) {
        reply(EngineReplies::error(notRecording));
        return;
    }
    m_stoppedAt.start();
    pennet::StageLog::mark("engine-stop");
    m_stopReply = std::move(reply);
    m_application = m_services.application ? m_services.application() : std::nullopt;
    setPhase(Phase::finishing);
    const quint64 generation = m_generation;
    QPointer<StreamRecognizer> recognizer(m_recognizer);
    m_services.capture->release(Capture::User::dictation, [this, generation, recognizer] {
        if (generation != m_generation || !recognizer) return;
        pennet::StageLog::mark("engine-tail-in", m_recordedBytes / 2);
        recognizer->finish(m_services.finishTimeoutMs, [this, generation](StreamRecognizer::Outcome outcome) {
            if (generation != m_generation) return;
            if (!outcome) {
                finishWith(EngineReplies::error(refusal("recognizer-failed", outcome.error())));
                return;
            }
            transcribed(generation, *outcome);
        });
    });
}

void Dictation::transcribed(quint64, const QString& text) {
    if (text.trimmed().isEmpty()) {
        finishWith(EngineReplies::error(refusal("no-speech", QStringLiteral("No speech was heard."))));
        return;
    }
    const QString finalText = m_current.raw ? text : Vocabulary::apply(text, m_services.vocabulary->terms());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const HistoryEntry entry{now, text, finalText, m_application, m_recordedBytes / (Capture::sampleRate * 2 / 1000)};
    m_lastText = finalText;
    QList<qint64>& waits = m_waits[m_model.id];
    waits.append(m_stoppedAt.elapsed());
    while (waits.size() > keptWaits) waits.removeFirst();
    finishWith(EngineReplies::with(QStringLiteral("transcript"), {{QStringLiteral("text"), finalText}}));
    // The history file is rewritten and synced to disk after the answer has gone: the text does not wait for it.
    m_services.history->append(entry, m_services.settings->historyRetention(), now);
}

void Dictation::finishWith(QJsonObject reply) {
    ++m_generation;
    if (m_recognizer) m_recognizer->deleteLater();
    m_recognizer = nullptr;
    setPhase(Phase::idle);
    if (auto done = std::exchange(m_stopReply, nullptr)) done(std::move(reply));
}

void Dictation::cancel(Reply reply) {
    switch (m_phase) {
    case Phase::idle: reply(EngineReplies::error(notRecording)); return;
    case Phase::starting:
    case Phase::recording: m_services.capture->release(Capture::User::dictation); break;
    case Phase::finishing: break;
    }
    if (m_recognizer) m_recognizer->cancel();
    // A stop that waits for its transcript hears that the dictation was dropped.
    finishWith(EngineReplies::error(cancelled));
    reply(EngineReplies::ok());
}

std::optional<qint64> Dictation::medianWaitMs(const QString& modelId) const {
    QList<qint64> waits = m_waits.value(modelId);
    if (waits.isEmpty()) return std::nullopt;
    std::sort(waits.begin(), waits.end());
    const qsizetype n = waits.size();
    return n % 2 ? waits[n / 2] : (waits[n / 2 - 1] + waits[n / 2]) / 2;
}

} // namespace ondel
