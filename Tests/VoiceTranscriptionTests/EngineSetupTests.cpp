/*
 * Tests the steps of an engine set-up one at a time: translating older settings into a plan,
 * applying the plan, working out which model to import, finishing that import and making sure a
 * model is installed. The plan is a plain value and needs no engine; the other steps send commands
 * through a client to a scripted fake and answer through a callback. Most tests are tables that
 * compare the exact sequence of commands, because the order and the absence of a command matter as
 * much as the result. The steps also take a context object, whose end stops them.
 */
#include "VoiceTranscription/Ondel/OndelEngineSetup.h"

#include "OndelTestSupport.h"

#include "Support/FakeOndelEngine.h"
#include "Support/LogCapture.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The entries share one id, so nothing here may depend on ids being distinct.
VocabularyEntry entry(QString term, QStringList forms, bool enabled = true) {
    return VocabularyEntry{QStringLiteral("id"), std::move(term), std::move(forms), enabled};
}

// The baseline that the cases change. It leaves the microphone at its default, which the plan
// turns into system-default, and its language auto yields no language in the plan.
LegacyEngineSettings legacy() {
    LegacyEngineSettings s;
    s.selectedModelId = QStringLiteral("ggml-large-v3-turbo");
    s.language = QStringLiteral("auto");
    s.playSounds = true;
    s.muteAudioWhenDictating = true;
    return s;
}

TEST(OndelEngineImportPlan, TranslatesTheOlderSettings) {
    LegacyEngineSettings withVocabulary = legacy();
    // Covers four rules at once: terms and forms are trimmed, blank forms are dropped, disabled
    // entries are dropped, and so are entries whose term is blank. Of three entries one remains,
    // GitHub with get hub and git hub.
    withVocabulary.vocabulary = {entry("  GitHub ", {" get hub ", " ", "git hub"}), entry("Off", {"of"}, false),
                                 entry(" \n", {"blank"})};
    EXPECT_EQ(OndelEngineImportPlan(withVocabulary).vocabulary, (QList<OndelVocabularyTerm>{{"GitHub", {"get hub", "git hub"}}}));

    using V = OndelSettingValue;
    // A case names its change to the baseline and the whole map expected, so an extra setting
    // fails as well as a missing one. The built-in microphone is sent as system-default plus
    // avoid_bluetooth_microphone, which is absent otherwise. A device is sent by its name, and its
    // uid uid-7 appears nowhere. An unknown model gives no model but doesn't hold back the
    // language.
    const struct {
        const char* label;
        std::function<void(LegacyEngineSettings&)> change;
        QMap<QString, OndelSettingValue> settings;
        std::optional<QString> model;
        std::optional<QString> language;
    } cases[] = {
        {"system default", [](LegacyEngineSettings&) {},
         {{"microphone", V::string("system-default")}, {"recording_audio_behavior", V::string("mute")}, {"sound_effects", V::boolean(true)}},
         QString("whisper_large_v3_turbo"), std::nullopt},
        {"built-in microphone, no muting, no sounds",
         [](LegacyEngineSettings& s) {
             s.microphone = TranscriptionMicrophone::builtIn();
             s.muteAudioWhenDictating = false;
             s.playSounds = false;
         },
         {{"avoid_bluetooth_microphone", V::boolean(true)}, {"microphone", V::string("system-default")},
          {"recording_audio_behavior", V::string("do_nothing")}, {"sound_effects", V::boolean(false)}},
         QString("whisper_large_v3_turbo"), std::nullopt},
        {"a device sends its name", [](LegacyEngineSettings& s) { s.microphone = TranscriptionMicrophone::device("uid-7", "USB Mic"); },
         {{"microphone", V::string("USB Mic")}, {"recording_audio_behavior", V::string("mute")}, {"sound_effects", V::boolean(true)}},
         QString("whisper_large_v3_turbo"), std::nullopt},
        {"an unknown model and a language", [](LegacyEngineSettings& s) { s.selectedModelId = "tiny-en"; s.language = "de"; },
         {{"microphone", V::string("system-default")}, {"recording_audio_behavior", V::string("mute")}, {"sound_effects", V::boolean(true)}},
         std::nullopt, QString("de")},
        {"an empty language", [](LegacyEngineSettings& s) { s.selectedModelId = "parakeet-tdt-0.6b-v2"; s.language = ""; },
         {{"microphone", V::string("system-default")}, {"recording_audio_behavior", V::string("mute")}, {"sound_effects", V::boolean(true)}},
         QString("parakeet_v2"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts from a fresh baseline, so that one case's change can't reach the next.
        LegacyEngineSettings s = legacy();
        c.change(s);
        const OndelEngineImportPlan plan(s);
        EXPECT_EQ(plan.settings, c.settings);
        EXPECT_EQ(plan.model, c.model);
        EXPECT_EQ(plan.language, c.language);
    }
    // Two older names can lead to the same model: the one ending in -q5_0 gives the same result as
    // the plain one used in legacy().
    EXPECT_EQ(OndelEngineImportPlan::ondelModel("ggml-large-v3-turbo-q5_0"), "whisper_large_v3_turbo");
    EXPECT_EQ(OndelEngineImportPlan::ondelModel("parakeet-tdt-0.6b-v3"), "parakeet_v3");
    EXPECT_FALSE(OndelEngineImportPlan::ondelModel("Parakeet-tdt-0.6b-v3")) << "case counts";
}

// Members are destroyed in reverse order, so run, the context of most steps, ends before the
// client, and the client before the fake it talks to.
struct SetupFixture : ::testing::Test {
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    QObject run;
    LogCapture log{QStringLiteral("com.quorlin.VoiceTranscription")};

    // Turns a step that answers through a callback into one that returns its result, by waiting
    // for the answer.
    template <class T> OndelResult<T> step(const std::function<void(OndelClient::Done<T>)>& call) {
        return awaitResult<T>(call);
    }
    // Without a model the key is left out altogether, which is not the same as a model with empty
    // fields.
    static FakeOndelEngine::Reply status(std::optional<QJsonObject> model) {
        QJsonObject body{{"status", "status"}};
        if (model) body.insert("model", *model);
        return FakeOndelEngine::json(body);
    }
    void models(const QJsonArray& list) { fake.answer("model-list", {{"status", "models"}, {"models", list}}); }
};

// An error status in an answer is a refusal: it is logged, the remaining settings are still sent
// and the step succeeds. Failing to reach the engine is different and ends the step with an error.
TEST_F(SetupFixture, ApplyingAPlanSkipsRefusalsAndSendsSettingsInKeyOrder) {
    LegacyEngineSettings s = legacy();
    s.microphone = TranscriptionMicrophone::builtIn();
    s.vocabulary = {entry("GitHub", {"get hub"}), entry("Qt", {})};
    // Three replies serve four settings, as the last one repeats. Settings go out in key order, so
    // the second reply, the refusal, falls on microphone.
    fake.script("settings-set", {FakeOndelEngine::json({{"status", "ok"}}),
                                 FakeOndelEngine::json({{"status", "error"}, {"code", "unknown-setting"}, {"message", "No such setting"}}),
                                 FakeOndelEngine::json({{"status", "ok"}})});
    const auto result = step<void>([&](auto done) { OndelEngineSetup::applySettings(OndelEngineImportPlan(s), client, &run, done); });
    EXPECT_TRUE(result.has_value());
    QStringList keys;
    // A command carries a key or a term, and the missing one reads as an empty string, so joining
    // both labels either kind.
    for (const QJsonObject& body : fake.commands())
        keys.append(body.value("command").toString() + ":" + body.value("key").toString() + body.value("term").toString());
    EXPECT_EQ(keys, (QStringList{"vocabulary-add:GitHub", "vocabulary-add:Qt", "settings-set:avoid_bluetooth_microphone",
                                 "settings-set:microphone", "settings-set:recording_audio_behavior", "settings-set:sound_effects"}));
    EXPECT_TRUE(log.contains("Import of setting microphone refused (unknown-setting): No such setting"));

    fake.clear();
    // Without the discovery file the client takes the engine as not running.
    fake.removeDiscovery();
    const auto stopped = step<void>([&](auto done) { OndelEngineSetup::applySettings(OndelEngineImportPlan(s), client, &run, done); });
    EXPECT_EQ(stopped.error(), OndelClientError::notRunning()) << "a stopped engine fails on the first command";
}

// A pending model import has to name a model. If the plan has one, the engine isn't asked; if the
// plan has just a language, the selected model is looked up, here large and not base, which is
// listed first; with neither there is nothing to import.
TEST_F(SetupFixture, TheModelImportComesFromThePlanOrTheSelectedModel) {
    models(QJsonArray{QJsonObject{{"id", "base"}}, QJsonObject{{"id", "large"}, {"selected", true}}});
    const struct {
        const char* label;
        std::optional<QString> model;
        std::optional<QString> language;
        std::optional<PendingModelImport> expected;
        bool asksTheEngine;
    } cases[] = {
        {"the plan's model", QString("parakeet_v3"), QString("fr"), PendingModelImport{"parakeet_v3", QString("fr")}, false},
        {"a language alone takes the selected model", std::nullopt, QString("de"), PendingModelImport{"large", QString("de")}, true},
        {"neither", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.clear();
        OndelEngineImportPlan plan;
        plan.model = c.model;
        plan.language = c.language;
        const auto pending = step<std::optional<PendingModelImport>>([&](auto done) { OndelEngineSetup::modelImport(plan, client, &run, done); });
        EXPECT_EQ(pending.value(), c.expected);
        EXPECT_EQ(fake.commandNames().contains("model-list"), c.asksTheEngine);
    }
}

// The result says whether the import is done with, not whether the model is in use. The step reads
// the status first and sends an install unless the model is already there in the wanted language;
// it then reads again for as long as the model is being prepared. False leaves the import for
// another try, while a refused install gives true, since the engine has answered no.
TEST_F(SetupFixture, FinishingAModelImport) {
    // Counts as in use for language de or for no language. A request for fr sends an install, and
    // because the status still says de after the preparation, the result is false.
    const QJsonObject inUse{{"id", "large"}, {"installed", true}, {"language", "de"}};
    const QJsonObject preparing{{"id", "small"}, {"preparing", "large"}};
    const QJsonObject other{{"id", "small"}, {"installed", true}};
    const struct {
        const char* label;
        std::optional<QString> language;
        // Served in order with the last one repeating, so the single reply without a model answers
        // the read before the install and the one after it.
        QList<FakeOndelEngine::Reply> statuses;
        std::optional<FakeOndelEngine::Reply> install;
        bool finished;
        QStringList commands;
    } cases[] = {
        {"already in use", QString("de"), {status(inUse)}, std::nullopt, true, {"status"}},
        {"in use, any language", std::nullopt, {status(inUse)}, std::nullopt, true, {"status"}},
        {"in use in another language: installed", QString("fr"), {status(inUse), status(preparing), status(inUse)}, std::nullopt,
         false, {"status", "model-install", "status", "status"}},
        {"installed, prepared, then in use", QString("de"), {status(other), status(preparing), status(preparing), status(inUse)},
         std::nullopt, true, {"status", "model-install", "status", "status", "status"}},
        {"a preparation that is abandoned", QString("de"), {status(other), status(preparing), status(other)}, std::nullopt, false,
         {"status", "model-install", "status", "status"}},
        {"no model in the status", QString("de"), {status(std::nullopt)}, std::nullopt, false, {"status", "model-install", "status"}},
        {"a refused install is dropped", QString("de"), {status(other)},
         FakeOndelEngine::json({{"status", "error"}, {"code", "unavailable"}, {"message", "No downloads"}}), true,
         {"status", "model-install"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.clear();
        fake.script("status", c.statuses);
        // Cases without an install reply of their own get a plain ok.
        fake.script("model-install", {c.install.value_or(FakeOndelEngine::json({{"status", "ok"}}))});
        const PendingModelImport pending{"large", c.language};
        const auto finished = step<bool>([&](auto done) { OndelEngineSetup::finishModelImport(pending, client, 10, &run, done); });
        ASSERT_TRUE(finished.has_value());
        EXPECT_EQ(*finished, c.finished);
        EXPECT_EQ(fake.commandNames(), c.commands);
    }
    EXPECT_TRUE(log.contains("Import of model large refused (unavailable): No downloads"));
}

// The check stops at the first reason not to install: an empty list, a model already installed, or
// a preparation under way. The status is therefore read just when the list has models and none is
// installed. What then gets installed is the selected model, or the first in the list if none is
// selected.
TEST_F(SetupFixture, AtLeastOneModelIsInstalled) {
    const struct {
        const char* label;
        QJsonArray models;
        std::optional<QJsonObject> statusModel;
        QStringList commands;
        // Empty where no install is expected, which also skips the comparison of the command's
        // body.
        QString installed;
    } cases[] = {
        {"no models listed", {}, std::nullopt, {"model-list"}, {}},
        {"one installed", {QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}, {"installed", true}}}, std::nullopt, {"model-list"}, {}},
        {"something being prepared", {QJsonObject{{"id", "a"}}}, QJsonObject{{"id", "a"}, {"preparing", "a"}}, {"model-list", "status"}, {}},
        {"the selected one", {QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}, {"selected", true}}}, std::nullopt,
         {"model-list", "status", "model-install"}, "b"},
        {"none selected: the first", {QJsonObject{{"id", "a"}}, QJsonObject{{"id", "b"}}}, std::nullopt,
         {"model-list", "status", "model-install"}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.clear();
        models(c.models);
        fake.script("status", {status(c.statusModel)});
        EXPECT_TRUE(step<void>([&](auto done) { OndelEngineSetup::ensureModelInstalled(client, &run, done); }).has_value());
        EXPECT_EQ(fake.commandNames(), c.commands);
        if (!c.installed.isEmpty()) {
            // Compares the whole body, so a language or any other extra key would fail.
            // QJsonObject keeps its keys sorted, which fixes their order in the text.
            EXPECT_EQ(compactJson(fake.commands().last()),
                      QStringLiteral(R"({"command":"model-install","model":"%1","version":4})").arg(c.installed).toUtf8());
        }
    }
}

TEST_F(SetupFixture, ARunWhoseContextEndsStopsWithoutAnAnswer) {
    // This one reply repeats, so the model stays in preparation and the import would go on polling
    // for as long as its context lives.
    fake.script("status", {FakeOndelEngine::json({{"status", "status"}, {"model", QJsonObject{{"id", "x"}, {"preparing", "large"}}}})});
    auto context = std::make_unique<QObject>();
    bool answered = false;
    OndelEngineSetup::finishModelImport({"large", std::nullopt}, client, 20, context.get(), [&](OndelResult<bool>) { answered = true; });
    // Two commands show that the step has got past its first read before the context is taken
    // away.
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().size() >= 2; }));
    context.reset();
    const qsizetype reads = fake.commandNames().size();
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(answered);
    // One more read is allowed, as it may have been on its way when the context ended. At an
    // interval of 20, polling that went on would add several during the wait.
    EXPECT_LE(fake.commandNames().size(), reads + 1);
}

} // namespace
