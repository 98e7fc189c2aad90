#include "ondel/Engine.h"

#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/Capture.h"
#include "ondel/Dictation.h"
#include "ondel/EngineSettings.h"
#include "ondel/History.h"
#include "ondel/Meetings.h"
#include "ondel/RecordingFeedback.h"
#include "ondel/RecordingPill.h"
#include "ondel/Vocabulary.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "Paste/PasteKeystroke.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Linux/XTestAccessibilityTrust.h"
#include "Platform/Pulse/PulseMicrophone.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTimer>
#include <QLocale>

namespace ondel {

namespace {

const QString statusKey = QStringLiteral("status");

Refusal refusal(const char* code, const QString& message) { return {QString::fromLatin1(code), message}; }

std::optional<QString> optionalText(const QJsonObject& command, const char* key) {
    const QJsonValue value = command.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// The paste key stroke follows the clipboard write after a moment, so the clipboard is ours when it is read.
constexpr int pasteDelayMs = 100;

} // namespace

Engine::Engine(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_settings(std::make_unique<EngineSettings>(QDir(m_options.dataFolder).filePath(QStringLiteral("settings.json")))),
      m_vocabulary(std::make_unique<Vocabulary>(QDir(m_options.dataFolder).filePath(QStringLiteral("vocabulary.json")))),
      m_history(std::make_unique<History>(QDir(m_options.dataFolder).filePath(QStringLiteral("history.json")))),
      m_windows(std::make_unique<X11ActiveWindowInfo>()),
      m_capture(new Capture(m_options.soundServer, this)),
      m_pill(new RecordingPill(this)),
      m_feedback(std::make_unique<RecordingFeedback>(*m_settings, QDir(m_options.dataFolder).filePath(QStringLiteral("output-muted")))) {
    Dictation::Services services;
    services.capture = m_capture;
    services.settings = m_settings.get();
    services.vocabulary = m_vocabulary.get();
    services.history = m_history.get();
    services.models = [this] { return models(); };
    services.helper = m_options.helper;
    services.application = [this]() -> std::optional<QString> {
        const auto active = m_windows->activeWindow();
        if (!active || !*active || (*active)->className.isEmpty()) return std::nullopt;
        return (*active)->className;
    };
    m_dictation = new Dictation(std::move(services), this);
    connect(m_dictation, &Dictation::phaseChanged, this, [this](Dictation::Phase phase) { dictationPhase(int(phase)); });
    connect(m_capture, &Capture::samples, this, [this](const QByteArray& pcm) {
        if (m_dictation->phase() == Dictation::Phase::recording) m_pill->setLevel(RecordingPill::levelOf(pcm));
    });

    Meetings::Services meetings;
    meetings.capture = m_capture;
    meetings.folder = QDir(m_options.dataFolder).filePath(QStringLiteral("meetings"));
    meetings.helper = m_options.helper;
    meetings.microphone = [this] { return m_settings->microphone(); };
    meetings.model = [this] { return modelInUse(); };
    m_meetings = new Meetings(std::move(meetings), this);

    AnnotateCapture::Services annotate;
    annotate.settings = m_settings.get();
    annotate.helper = m_options.helper;
    annotate.soundServer = m_options.soundServer;
    annotate.microphone = [this] { return m_settings->microphone(); };
    annotate.leftoverNote = QDir(m_options.dataFolder).filePath(QStringLiteral("capture-under-way.json"));
    m_annotate = new AnnotateCapture(std::move(annotate), this);

    // Pasting needs a display: the clipboard is the engine's own while it runs.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_pasteboard = std::make_unique<QtPasteboard>();
        m_paste = new PasteKeystroke(std::make_shared<X11KeyPoster>(), std::make_shared<X11ActiveWindowInfo>(),
                                     std::shared_ptr<Pasteboard>(m_pasteboard.get(), [](Pasteboard*) {}), this);
    }
    m_history->prune(m_settings->historyRetention(), QDateTime::currentMSecsSinceEpoch());
}

// The capture finishes its recording while the settings it was started with are still there.
Engine::~Engine() { delete m_annotate; }

void Engine::dictationPhase(int value) {
    const auto phase = Dictation::Phase(value);
    const bool recording = phase == Dictation::Phase::recording;
    if (recording) m_feedback->recordingStarted();
    else if (m_pill->state() == RecordingPill::State::recording) m_feedback->recordingEnded();
    // Finishing first: at the stop the pill turns from the recording into the spinner, without hiding in between.
    m_pill->setFinishing(phase == Dictation::Phase::finishing);
    m_pill->setRecording(recording);
}

void Engine::pill(const QJsonObject& command, Reply reply) {
    const QString action = command.value(QStringLiteral("action")).toString();
    if (action == u"hold") {
        const QJsonValue timeout = command.value(QStringLiteral("timeout_ms"));
        if (!timeout.isDouble() || timeout.toDouble() < 0) {
            reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("A hold needs its time in milliseconds."))));
            return;
        }
        m_pill->hold(int(std::min(timeout.toDouble(), double(std::numeric_limits<int>::max()))));
    } else if (action == u"done" || action == u"failed" || action == u"cancel") {
        m_pill->release();
        if (action == u"done") m_feedback->dictationDone();
    } else {
        reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("The pill knows hold, done, failed and cancel."))));
        return;
    }
    reply(EngineReplies::ok());
}

void Engine::pasteLast(Reply reply) {
    const auto& text = m_dictation->lastText();
    if (!text) {
        reply(EngineReplies::error(refusal("nothing-to-paste", QStringLiteral("There is no dictation to paste yet."))));
        return;
    }
    if (!m_paste) {
        reply(EngineReplies::error(refusal("unavailable", QStringLiteral("Pasting is not available on this system."))));
        return;
    }
    m_pasteboard->setPlainText(*text);
    QTimer::singleShot(pasteDelayMs, this, [this, reply] {
        m_paste->post();
        reply(EngineReplies::ok());
    });
}

QString Engine::findHelper(const QString& executableFolder) {
    const QDir folder(executableFolder);
    const QString beside = folder.filePath(QStringLiteral("pennet-helper"));
    if (QFileInfo(beside).isExecutable()) return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral("../pennet-helper/pennet-helper")));
}

void Engine::handle(const QJsonObject& command, Reply reply) {
    const QString name = command.value(QStringLiteral("command")).toString();
    if (name == u"status") return status(std::move(reply));
    if (name == u"settings-get") return settingsGet(std::move(reply));
    if (name == u"settings-set") return settingsSet(command, std::move(reply));
    if (name == u"model-list") return modelList(std::move(reply));
    if (name == u"model-choices") return modelChoices(command, std::move(reply));
    if (name == u"model-use") return modelUse(command, std::move(reply));
    if (name == u"model-install")
        return reply(EngineReplies::error(
            refusal("unavailable", QStringLiteral("Downloading speech models is not available on this system."))));
    if (name == u"vocabulary-list")
        return reply(EngineReplies::with(QStringLiteral("vocabulary"), {{QStringLiteral("entries"), m_vocabulary->entries()}}));
    if (name == u"vocabulary-add") return vocabularyAdd(command, std::move(reply));
    if (name == u"vocabulary-remove") return vocabularyRemove(command, std::move(reply));
    if (name == u"dictation") return dictation(command, std::move(reply));
    if (name == u"dictation-hud") return pill(command, std::move(reply));
    if (name == u"paste-last") return pasteLast(std::move(reply));
    if (name == u"meeting-record") return m_meetings->record(optionalText(command, "title"), std::move(reply));
    if (name == u"meeting-stop") return m_meetings->stop(std::move(reply));
    if (name == u"pennet-capture") return m_annotate->command(command.value(QStringLiteral("action")).toString(), std::move(reply));
    reply(EngineReplies::error(refusal("unknown-command", QStringLiteral("The voice engine doesn't know the command \"%1\".").arg(name))));
}

std::function<std::optional<QStringList>()> Engine::microphoneList() const {
    if (m_options.microphones) return m_options.microphones;
    return [server = m_options.soundServer]() -> std::optional<QStringList> {
        const auto found = PulseMicrophone::inputs(server);
        if (!found) return std::nullopt;
        return found->names;
    };
}

void Engine::withInputs(std::function<void(Inputs)> done) {
    runOnWorker<Inputs>(this, [list = microphoneList()] {
        Inputs inputs;
        if (const auto names = list()) {
            inputs.reachable = true;
            inputs.names = *names;
        }
        return inputs;
    }, std::move(done));
}

QList<EngineModel> Engine::models() const {
    return SpeechModels::scan(QDir(m_options.dataFolder).filePath(QStringLiteral("models")));
}

std::optional<EngineModel> Engine::modelInUse() const { return SpeechModels::inUse(models(), m_settings->selectedModel()); }

void Engine::status(Reply reply) {
    struct Checks {
        bool microphone = false;
        bool accessibility = false;
    };
    runOnWorker<Checks>(this, [list = microphoneList()] {
        Checks checks;
        const auto microphones = list();
        checks.microphone = microphones && !microphones->isEmpty();
        const auto trusted = XTestAccessibilityTrust().isTrusted();
        checks.accessibility = trusted && *trusted;
        return checks;
    }, [this, reply](Checks checks) {
        const auto model = modelInUse();
        const auto word = [](bool ready) { return ready ? QStringLiteral("ready") : QStringLiteral("unavailable"); };
        QJsonObject status{
            {QStringLiteral("app_version"), QStringLiteral(QUORLIN_VERSION)},
            {QStringLiteral("capture"), m_annotate->status()},
            {QStringLiteral("meeting"), QJsonObject{{QStringLiteral("state"), m_meetings->state()}}},
            {QStringLiteral("permissions"), QJsonObject{{QStringLiteral("ready"), checks.microphone && model.has_value()},
                                                        {QStringLiteral("microphone"), word(checks.microphone)},
                                                        {QStringLiteral("accessibility"), word(checks.accessibility)},
                                                        {QStringLiteral("transcription_model"), model.has_value()}}},
        };
        if (model)
            status.insert(QStringLiteral("model"), QJsonObject{{QStringLiteral("id"), model->id},
                                                               {QStringLiteral("name"), model->name},
                                                               {QStringLiteral("language"), model->language},
                                                               {QStringLiteral("installed"), true}});
        reply(EngineReplies::with(statusKey, status));
    });
}

void Engine::settingsGet(Reply reply) {
    withInputs([this, reply](Inputs inputs) {
        reply(EngineReplies::with(QStringLiteral("settings"), {{QStringLiteral("settings"), m_settings->describe(inputs.names)}}));
    });
}

void Engine::settingsSet(const QJsonObject& command, Reply reply) {
    const auto key = optionalText(command, "key");
    const auto value = optionalText(command, "value");
    if (!key || !value) {
        reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("A setting needs a key and a value."))));
        return;
    }
    // The workers may end in any order; the changes take effect in the order they came, so the last one stays.
    auto change = std::make_shared<Change>(Change{*key, *value, std::move(reply), std::nullopt});
    m_changes.push_back(change);
    withInputs([this, change](Inputs inputs) {
        change->inputs = std::move(inputs);
        applyChanges();
    });
}

void Engine::applyChanges() {
    while (!m_changes.empty() && m_changes.front()->inputs) {
        const std::shared_ptr<Change> change = m_changes.front();
        m_changes.pop_front();
        apply(*change);
    }
}

void Engine::apply(const Change& change) {
    if (const auto refused = m_settings->set(change.key, change.value, change.inputs->names)) {
        change.reply(EngineReplies::error(*refused));
        return;
    }
    if (change.key == QLatin1String(EngineSettings::historyRetentionKey))
        m_history->prune(m_settings->historyRetention(), QDateTime::currentMSecsSinceEpoch());
    change.reply(EngineReplies::ok());
}

QJsonObject Engine::modelObject(const EngineModel& model, const std::optional<EngineModel>& inUse) const {
    return QJsonObject{{QStringLiteral("id"), model.id},
                       {QStringLiteral("name"), model.name},
                       {QStringLiteral("installed"), true},
                       {QStringLiteral("selected"), inUse && inUse->id == model.id},
                       {QStringLiteral("languages"), QJsonArray{model.language}},
                       {QStringLiteral("size"), SpeechModels::sizeText(model.bytes)}};
}

void Engine::modelList(Reply reply) {
    const QList<EngineModel> all = models();
    const auto inUse = SpeechModels::inUse(all, m_settings->selectedModel());
    QJsonArray list;
    for (const EngineModel& model : all) list.append(modelObject(model, inUse));
    reply(EngineReplies::with(QStringLiteral("models"), {{QStringLiteral("models"), list}}));
}

void Engine::modelChoices(const QJsonObject& command, Reply reply) {
    const QList<EngineModel> all = models();
    const auto inUse = SpeechModels::inUse(all, m_settings->selectedModel());
    QString language = SpeechModels::languageOf(optionalText(command, "language").value_or(QString()));
    if (language.isEmpty()) language = inUse ? inUse->language : QStringLiteral("en");
    const QString languageName = QLocale::languageToString(QLocale(language).language());
    QJsonArray choices;
    for (const EngineModel& model : all) {
        if (model.language != language) continue;
        const bool current = inUse && inUse->id == model.id;
        QJsonObject choice{
            {QStringLiteral("id"), model.id},
            {QStringLiteral("name"), model.name},
            {QStringLiteral("recommended"), current},
            {QStringLiteral("blurb"), QStringLiteral("Offline recognition with CMU Sphinx; nothing leaves this computer.")},
            {QStringLiteral("languages"), QJsonObject{{QStringLiteral("count"), 1}, {QStringLiteral("label"), languageName}}},
            {QStringLiteral("reads_vocabulary"), true},
            {QStringLiteral("state"), current ? QStringLiteral("in-use") : QStringLiteral("on-computer")},
            {QStringLiteral("size"), SpeechModels::sizeText(model.bytes)},
        };
        if (const auto wait = m_dictation->medianWaitMs(model.id)) choice.insert(QStringLiteral("wait_ms"), *wait);
        choices.append(choice);
    }
    reply(EngineReplies::with(QStringLiteral("model-choices"), {{QStringLiteral("language"), language},
                                                               {QStringLiteral("language_name"), languageName},
                                                               {QStringLiteral("choices"), choices},
                                                               {QStringLiteral("more"), 0}}));
}

void Engine::modelUse(const QJsonObject& command, Reply reply) {
    const auto id = optionalText(command, "model");
    const QList<EngineModel> all = models();
    const bool installed = id && std::any_of(all.begin(), all.end(), [&](const EngineModel& m) { return m.id == *id; });
    if (!installed) {
        reply(EngineReplies::error(refusal("model-not-installed",
                                           QStringLiteral("The speech model %1 isn't installed.").arg(id.value_or(QString())))));
        return;
    }
    if (!m_settings->setSelectedModel(*id)) {
        reply(EngineReplies::error(refusal("failed", QStringLiteral("The voice engine couldn't save its settings."))));
        return;
    }
    reply(EngineReplies::ok());
}

void Engine::vocabularyAdd(const QJsonObject& command, Reply reply) {
    // Kept as sent; the correction trims the forms when it applies them.
    const QString term = optionalText(command, "term").value_or(QString());
    if (term.trimmed().isEmpty()) {
        reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("A vocabulary term needs text."))));
        return;
    }
    QStringList soundsLike;
    for (const QJsonValue& form : command.value(QStringLiteral("sounds_like")).toArray())
        if (form.isString()) soundsLike.append(form.toString());
    if (!m_vocabulary->add({term, soundsLike})) {
        reply(EngineReplies::error(refusal("failed", QStringLiteral("The voice engine couldn't save its vocabulary."))));
        return;
    }
    reply(EngineReplies::ok());
}

void Engine::vocabularyRemove(const QJsonObject& command, Reply reply) {
    if (!m_vocabulary->remove(optionalText(command, "term").value_or(QString()))) {
        reply(EngineReplies::error(refusal("failed", QStringLiteral("The voice engine couldn't save its vocabulary."))));
        return;
    }
    reply(EngineReplies::ok());
}

void Engine::dictation(const QJsonObject& command, Reply reply) {
    const QString action = command.value(QStringLiteral("action")).toString();
    if (action == u"start") {
        Dictation::Start start;
        start.raw = command.value(QStringLiteral("raw")).toBool(false);
        start.model = optionalText(command, "model");
        start.language = optionalText(command, "language");
        return m_dictation->start(start, std::move(reply));
    }
    if (action == u"stop") return m_dictation->stop(std::move(reply));
    if (action == u"cancel") return m_dictation->cancel(std::move(reply));
    reply(EngineReplies::error(refusal("invalid-value", QStringLiteral("A dictation needs the action start, stop or cancel."))));
}

} // namespace ondel
