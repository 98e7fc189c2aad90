/*
 * Drives the voice module against a scripted engine and checks when a set-up run starts, what it
 * sends and what it leaves stored. A test stores and applies a section with pending(), starts the
 * engine with runs(), and then waits for the run to end. Two stored fields carry the work: an
 * engine import is applied first and can leave a model import behind, which stays until it is
 * finished or given up. Outcomes are read from the fake's commands, the captured log and the
 * configuration in memory and on disk.
 */
#include "DictationModuleFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Phase = VoiceTranscriptionModule::Phase;

struct SetupRunFixture : DictationModuleFixture {
    void SetUp() override {
        // The base goes first because the lines below use its temporary directory and its module.
        DictationModuleFixture::SetUp();
        store = std::make_unique<ConfigManager>(temporary.filePath("store"));
        // Keeps polls close together, so that an import goes through several status reads within
        // the short waits of these tests.
        module->setupPollIntervalMs = 20;
    }
    // The stored section with a pending import, as an older configuration leaves it, applied to the module.
    void pending(std::optional<LegacyEngineSettings> engineImport, std::optional<PendingModelImport> modelImport) {
        // Works on a copy of the whole configuration, so that settings outside the transcription
        // section stay as the store had them.
        HaldenConfig config = store->config();
        config.transcription.enabled = true;
        config.transcription.pendingEngineImport = engineImport;
        config.transcription.pendingModelImport = modelImport;
        store->setConfig(config);
        store->save();
        module->setEnabled(true);
        module->apply(config.transcription);
    }
    // Reads the file and not the store's memory, so callers save the store first. A file that
    // can't be decoded yields a default section.
    TranscriptionConfig onDisk() const {
        const auto decoded = Json::decode<HaldenConfig>(readFileBytes(store->configFileURL()));
        return decoded ? decoded->transcription : TranscriptionConfig{};
    }
    bool runs() {
        module->activate();
        return waitUntil([&] { return engine->state().isRunning(); }, 10000);
    }
    // This also holds when no run has begun, so a test that could get here too early first waits
    // for a trace of the run, such as a command or a log message.
    bool waitForRun() { return waitUntil([&] { return !module->isSettingUpEngine(); }, 10000); }
    // Carries one enabled term, so that an import has a vocabulary-add to send before its
    // settings.
    static LegacyEngineSettings legacy(QString model, QString language) {
        LegacyEngineSettings s;
        s.selectedModelId = std::move(model);
        s.language = std::move(language);
        s.vocabulary = {{"id", "GitHub", {"get hub"}, true}};
        return s;
    }
    static QJsonObject statusWith(const QJsonObject& model) { return {{"status", "status"}, {"model", model}}; }
};

// An installed model ends the check at the list, with no model-install after it.
TEST_F(SetupRunFixture, WithNothingPendingOnlyTheInstalledModelIsChecked) {
    pending(std::nullopt, std::nullopt);
    fake.answer("model-list", {{"status", "models"}, {"models", QJsonArray{QJsonObject{{"id", "base"}, {"installed", true}}}}});
    ASSERT_TRUE(runs());
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().contains("model-list"); }));
    ASSERT_TRUE(waitForRun());
    QStringList names = fake.commandNames();
    names.removeAll("status"); // the supervisor's own read when the engine came up
    EXPECT_EQ(names, QStringList{"model-list"});
}

// The engine import becomes a model import of whisper_large_v3_turbo with language de. The second
// status reply shows another model, so an install is sent; the third shows it being prepared, so
// the run polls again; the fourth shows it installed in the right language, which finishes the
// import.
TEST_F(SetupRunFixture, APendingImportIsAppliedClearedAndItsModelImportFinishedInTheSameRun) {
    pending(legacy("ggml-large-v3-turbo", "de"), std::nullopt);
    fake.script("status", {FakeOndelEngine::json(statusWith({{"id", "small"}, {"installed", true}})), // the supervisor's read
                           FakeOndelEngine::json(statusWith({{"id", "small"}, {"installed", true}})),
                           FakeOndelEngine::json(statusWith({{"id", "small"}, {"preparing", "whisper_large_v3_turbo"}})),
                           FakeOndelEngine::json(statusWith({{"id", "whisper_large_v3_turbo"}, {"installed", true}, {"language", "de"}}))});
    ASSERT_TRUE(runs());
    // The model import is also empty before the engine import has been applied, so the wait asks
    // for the other field and the install command as well.
    ASSERT_TRUE(waitUntil([&] { return !module->config().pendingModelImport && !module->config().pendingEngineImport
                                       && fake.commandNames().contains("model-install"); }));
    ASSERT_TRUE(waitForRun());
    const QStringList names = fake.commandNames();
    EXPECT_TRUE(names.contains("vocabulary-add"));
    // Microphone, audio behaviour and sound effects; a built-in microphone would add a fourth.
    EXPECT_EQ(names.count("settings-set"), 3);
    EXPECT_EQ(names.count("model-install"), 1);
    store->save();
    const TranscriptionConfig stored = onDisk();
    EXPECT_FALSE(stored.pendingEngineImport) << "cleared in config.json";
    EXPECT_FALSE(stored.pendingModelImport);
    EXPECT_FALSE(store->config().transcription.pendingEngineImport);
}

// Vocabulary is sent before settings, so a 503 on the first term ends the import before any
// settings-set. The field stays in memory and on disk for a later run.
TEST_F(SetupRunFixture, AFailingImportKeepsItsFieldAndIsLogged) {
    pending(legacy("tiny", "auto"), std::nullopt);
    fake.script("vocabulary-add", {FakeOndelEngine::raw(503, "")});
    ASSERT_TRUE(runs());
    ASSERT_TRUE(waitUntil([&] { return log.contains("Voice engine setup failed: The voice engine answered with HTTP 503"); }));
    ASSERT_TRUE(waitForRun());
    EXPECT_TRUE(module->config().pendingEngineImport);
    store->save();
    EXPECT_TRUE(onDisk().pendingEngineImport);
    EXPECT_FALSE(fake.commandNames().contains("settings-set"));
}

TEST_F(SetupRunFixture, ASecondTriggerStartsNothingAndDeactivationEndsTheRunSilently) {
    pending(std::nullopt, PendingModelImport{"large", std::nullopt});
    fake.answer("status", statusWith({{"id", "small"}, {"preparing", "large"}})); // prepared for ever
    ASSERT_TRUE(runs());
    // The supervisor's read, the import's first read and at least one more show that the run is
    // now polling.
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().count("status") >= 3; }));
    EXPECT_TRUE(module->isSettingUpEngine());
    // Taken as a baseline, since what matters below is that applying the configuration adds no
    // install.
    const qsizetype installs = fake.commandNames().count("model-install");
    module->apply(module->config()); // a configuration applied while the run goes on
    // A condition that never holds turns waitUntil into a plain delay, here long enough for a
    // second run to show itself.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(fake.commandNames().count("model-install"), installs);
    EXPECT_EQ(fake.commandNames().count("model-list"), 0) << "no second run";
    // The run must count as over as soon as deactivate() returns. Ending it this way is no
    // failure, so nothing is logged and the import is kept.
    module->deactivate();
    EXPECT_FALSE(module->isSettingUpEngine());
    waitUntil([] { return false; }, 150);
    EXPECT_TRUE(log.messages().filter("Voice engine setup failed").isEmpty());
    EXPECT_TRUE(module->config().pendingModelImport) << "kept for the next run";
}

// Both ways of failing count as attempts: a status that never shows the model, and a status
// request that fails. The cases share one model name, so the second also needs the count to start
// afresh after the first was given up.
TEST_F(SetupRunFixture, AModelImportThatKeepsFailingIsDroppedAfterThreeRunsWithOneReport) {
    const QJsonObject small = statusWith({{"id", "small"}, {"installed", true}});
    const struct {
        const char* label;
        QList<FakeOndelEngine::Reply> statuses; // the first is the supervisor's read; the last repeats
        QString reason;
    } cases[] = {
        {"never taken up", {FakeOndelEngine::json(small)}, "the engine did not take it up"},
        {"no status", {FakeOndelEngine::json(small), FakeOndelEngine::raw(503, "")}, "The voice engine answered with HTTP 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        module->deactivate();
        engine->stop();
        // The old engine has to be gone before the fake is cleared and scripted again, or the
        // first status reply might not go to the new engine's start.
        ASSERT_TRUE(waitUntil([&] { return engine->processId() == 0 || engine->state() == OndelEngine::State::stopped(); }));
        fake.clear();
        log.clear();
        fake.script("status", c.statuses);
        pending(std::nullopt, PendingModelImport{"parakeet_v3", std::nullopt});
        ASSERT_TRUE(runs());
        for (int run = 1; run <= VoiceTranscriptionModule::modelImportAttempts; ++run) {
            // A run adds one message about the model, so the number of messages tells which run
            // has got as far as its report.
            ASSERT_TRUE(waitUntil([&] { return log.messages().filter("Import of model parakeet_v3 ").size() == run; })) << run;
            ASSERT_TRUE(waitForRun());
            if (run < VoiceTranscriptionModule::modelImportAttempts) {
                EXPECT_TRUE(module->config().pendingModelImport) << "kept for another try after run " << run;
                module->apply(module->config()); // the next start of a set-up run
            }
        }
        EXPECT_FALSE(module->config().pendingModelImport);
        store->save();
        EXPECT_FALSE(onDisk().pendingModelImport) << "cleared in config.json";
        EXPECT_EQ(log.count(QStringLiteral("Import of model parakeet_v3 given up after 3 attempts: ") + c.reason), 1);
        // A failing model import has its own messages and doesn't use the general failure message
        // that a failing engine import gets.
        EXPECT_TRUE(log.messages().filter("Voice engine setup failed").isEmpty());
        module->apply(module->config());
        ASSERT_TRUE(waitForRun());
        EXPECT_EQ(log.messages().filter("Import of model parakeet_v3").size(), 3) << "no further try, no further report";
    }
}

// The import is stored and the engine does run, so being disabled is what keeps the commands from
// being sent.
TEST_F(SetupRunFixture, ADisabledModuleRunsNoSetUp) {
    pending(legacy("tiny", "de"), std::nullopt);
    module->setEnabled(false);
    ASSERT_TRUE(runs());
    waitUntil([] { return false; }, 300);
    QStringList names = fake.commandNames();
    names.removeAll("status");
    EXPECT_TRUE(names.isEmpty()) << names.join(", ").toStdString();
}

} // namespace
