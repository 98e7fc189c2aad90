#pragma once

#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "Platform/Linux/ProcProcessTable.h"

#include "OndelTestSupport.h"

#include "Support/FakeOndelEngine.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// An AI provider that answers what the test sets, after an optional delay; records each call.
class FakeAIProvider : public AIProvider {
public:
    using AIProvider::complete;
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress, AICompletion done) override {
        calls.append({systemPrompt, userContent});
        // The answer is fixed at the time of the call, so changing text or failure during the
        // delay affects the next call only.
        const auto answer = failure ? std::expected<QString, AIFailure>(std::unexpected(AIFailure(TransportError{*failure})))
                                    : std::expected<QString, AIFailure>(text);
        // Even with a delay of 0 the timer fires from the event loop, so done never runs inside
        // complete and the caller always sees an asynchronous provider.
        QTimer::singleShot(delayMs, [done, answer] { done(answer); });
        return {};
    }
    QString model() const override { return QStringLiteral("fake"); }

    QString text = QStringLiteral("Polished text.");
    std::optional<QString> failure;
    int delayMs = 0;
    QList<QPair<QString, QString>> calls;
};

// The dictation module on an engine that runs (a sleeping stand-in process, healthy through the fake engine's
// control port), with every outside effect recorded.
struct DictationModuleFixture : ::testing::Test {
    struct Delivery {
        QString text;
        TranscriptionDeliveryMode mode;
        bool keep;
        bool operator==(const Delivery&) const = default;
    };

    QTemporaryDir temporary;
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    std::unique_ptr<OndelEngine> engine;
    std::unique_ptr<VoiceTranscriptionModule> module;
    std::shared_ptr<FakeAIProvider> provider = std::make_shared<FakeAIProvider>();
    std::optional<AIProviderEntry> aiEntry;
    QList<Delivery> delivered;
    QList<TranscriptionContextOptions> captures;
    // Window info and the focused field's text are filled in; selection, clipboard and screen are
    // absent.
    RecordingContextSnapshot snapshot{QString("Mail"), QString("mail.desktop"), QString("Inbox"), std::nullopt,
                                      QString("Dear Ann,"), std::nullopt, std::nullopt};
    QList<bool> recordingStates;
    QList<ShortcutBinding> dynamicBindings;
    QStringList unregistered;
    std::function<void()> escape;
    std::function<void(const QString&, std::function<void(bool)>)> taskHandler;
    // The module reads the time through services.uptime, so tests step this value instead of
    // waiting.
    double uptime = 1000;
    std::unique_ptr<ConfigManager> store; // the stored configuration, when a test needs one
    LogCapture log{QStringLiteral("com.quorlin.VoiceTranscription")};

    void SetUp() override {
        const QString folder = temporary.filePath("engine");
        QDir().mkpath(folder);
        engine = std::make_unique<OndelEngine>(standInOndelEngineOptions(folder + "/ondel", temporary.filePath("Ondel"), client));
        makeModule();
    }
    void TearDown() override {
        // The module holds a reference to the engine, so it goes first.
        module.reset();
        engine.reset();
    }

    void makeModule() {
        VoiceTranscriptionModule::Services services;
        // The entry is ignored and the one shared provider handed out, so its calls list covers
        // the whole test.
        services.makeProvider = [this](const AIProviderEntry&) { return std::static_pointer_cast<AIProvider>(provider); };
        services.captureContext = [this](const TranscriptionContextOptions& options, std::function<void(RecordingContextSnapshot)> done) {
            // The options are recorded before the answer is given, so an empty captures list means
            // that no context was asked for.
            captures.append(options);
            done(snapshot);
        };
        services.deliver = [this](const QString& text, TranscriptionDeliveryMode mode, bool keep) {
            delivered.append({text, mode, keep});
        };
        services.uptime = [this] { return uptime; };
        services.updateStoredSection = [this](const std::function<void(TranscriptionConfig&)>& change) {
            if (!store) return;
            // The section is changed in a copy of the whole configuration, which is then stored
            // back. Without a store the change is dropped, which suits tests that don't look at
            // it.
            HaldenConfig config = store->config();
            change(config.transcription);
            store->setConfig(config);
        };
        module = std::make_unique<VoiceTranscriptionModule>(*engine, services);
        // A short renewal period lets a pass of a few hundred milliseconds show several renewals.
        module->holdRenewalPeriodMs = 100;
        // A long reset delay keeps an error on the HUD until the test has read it.
        module->hud().resetDelayMs = 60000;
        module->aiProviderEntryResolver = [this] { return aiEntry; };
        module->onRecordingStateChanged = [this](bool recording) { recordingStates.append(recording); };
        module->registerDynamicBinding = [this](const ShortcutBinding& binding, std::function<void()> handler) {
            dynamicBindings.append(binding);
            // Keeps the handler so that a test can press Escape by calling escape(). Unregistering
            // empties it again, which is why some tests assert that it is set first.
            escape = handler;
        };
        module->unregisterDynamicBinding = [this](const QString& id) {
            unregistered.append(id);
            escape = nullptr;
        };
        module->taskIntentHandler = [this](const QString& text, std::function<void(bool)> done) {
            if (taskHandler) return taskHandler(text, done);
            done(false);
        };
    }

    // Running, with the supervisor's status read behind it: the fake has seen no command of the module yet.
    bool startEngine() {
        engine->start();
        // A running state alone is not enough: the supervisor's own status command could still
        // arrive after the clear and spoil a test that compares the full command list.
        const bool running = waitUntil([&] { return engine->state().isRunning() && fake.commandNames().contains("status"); }, 10000);
        fake.clear();
        return running;
    }
    // Enabled, with the profiles given, the engine running.
    void ready(QList<DictationProfile> profiles) {
        TranscriptionConfig config;
        config.enabled = true;
        config.profiles = std::move(profiles);
        // The profiles are applied before the engine starts, because an apply on a running engine
        // sends set-up commands of its own.
        module->setEnabled(true);
        module->apply(config);
        ASSERT_TRUE(startEngine());
    }
    static DictationProfile dictate(TranscriptionShortcutMode mode = TranscriptionShortcutMode::toggle) {
        DictationProfile p = DictationProfile::defaultDictate();
        p.shortcutMode = mode;
        return p;
    }
    static DictationProfile improved(DictationIntent intent = DictationIntent::dictation) {
        DictationProfile p;
        p.name = QStringLiteral("Email");
        p.intent = intent;
        p.postProcessingMode = TranscriptionPostProcessingMode::improve;
        // This is the one context option switched on, so tests can compare the captured options
        // exactly.
        p.contextWindowInfo = true;
        return p;
    }
    static AIProviderEntry entry() {
        AIProviderEntry e;
        e.id = QStringLiteral("local");
        e.name = QStringLiteral("Local");
        // No request goes there: makeProvider hands out the fake whatever the entry says.
        e.endpointURL = QStringLiteral("http://127.0.0.1:1/v1");
        e.isActive = true;
        return e;
    }

    void press(const DictationProfile& p) { module->handleShortcut(p.shortcutId()); }
    void release(const DictationProfile& p) { module->handleShortcutKeyUp(p.shortcutId()); }
    // A press and its release, as a person taps the shortcut.
    void tap(const DictationProfile& p) {
        press(p);
        // The key is held for 0.1 on the test's clock, a short tap rather than a hold.
        uptime += 0.1;
        release(p);
    }
    bool waitForPhase(VoiceTranscriptionModule::Phase phase, int ms = 10000) {
        return waitUntil([&] { return module->phase() == phase; }, ms);
    }
    bool waitForCommands(qsizetype count, int ms = 10000) {
        // At least this many, since more may come in between two looks; tests compare the exact
        // list afterwards.
        return waitUntil([&] { return fake.commandNames().size() >= count; }, ms);
    }
    // Lets queued work run for a while.
    static void settle(int ms = 200) { waitUntil([] { return false; }, ms); }
    // The session's commands only ("dictation ..." and "dictation-hud ..."), without the engine set-up's that an
    // apply while the engine runs starts.
    QStringList dictationCommands() const { return fake.commandNames().filter(QRegularExpression("^dictation")); }
    // Joins the command, its action and its timeout, so a body with command "dictation-hud",
    // action "hold" and timeout_ms 75000 reads "dictation-hud hold 75000". Parts that are absent
    // from the body are left out.
    QStringList commandsWithHolds() const {
        QStringList out;
        for (const QJsonObject& body : fake.commands()) {
            QString name = body.value("command").toString();
            if (body.contains("action")) name += " " + body.value("action").toString();
            if (body.contains("timeout_ms")) name += " " + QString::number(body.value("timeout_ms").toInteger());
            out.append(name);
        }
        return out;
    }
};
