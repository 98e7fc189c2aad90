/*
 * Drives a running engine through its client and checks settings, vocabulary, models and history,
 * in its answers and in the files it keeps. The helpers wait for the client's callbacks with
 * awaitResult and hand back plain values, so a test reads as a sequence of steps. The
 * OndelSettings tests get a started engine from their fixture, while the OndelHistory tests build
 * their own, one of them because its history file must exist before the start. To show that a
 * value was kept, a test terminates the engine, starts it again and asks once more. Without a
 * sound server or the needed speech data, tests are skipped.
 */
#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>

namespace {

// A failed request is recorded as a test failure and gives an empty list, so the calling test goes
// on and sees its setting as absent.
QList<OndelSetting> settingsOf(EngineProcess& engine) {
    const auto settings = awaitResult<QList<OndelSetting>>([&](auto done) { engine.client().settings(done); });
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(QList<OndelSetting>());
}

// Asks the engine for the whole list on each call, so the value is the one in force now and not
// one remembered from before a change. A key that is not listed gives nullopt.
std::optional<OndelSetting> setting(EngineProcess& engine, const QString& key) {
    for (const OndelSetting& s : settingsOf(engine))
        if (s.key == key) return s;
    return std::nullopt;
}

// Hands the result back unjudged, because some tests expect success and others look into the error
// for the refusal's code.
OndelResult<void> set(EngineProcess& engine, const QString& key, const OndelSettingValue& value) {
    return awaitResult<void>([&](auto done) { engine.client().setSetting(key, value, done); });
}

// Each test gets a fixture object, and so an engine, of its own: a setting changed in one test
// does not reach the next, and the defaults can be expected at the start of each.
class OndelSettings : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can take a
    // started engine for granted. The sound server is asked about before the start, so that a
    // machine without one skips instead of failing.
    void SetUp() override {
        if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
        ASSERT_TRUE(engine.start()) << engine.log().toStdString();
    }
    EngineProcess engine;
};

TEST_F(OndelSettings, TheSettingsOfferTheServersMicrophonesAndTheRetentionsAndSurviveARestart) {
    const auto microphone = setting(engine, "microphone");
    ASSERT_TRUE(microphone.has_value());
    EXPECT_EQ(microphone->value, OndelSettingValue::string("system-default"));
    EXPECT_EQ(microphone->choices, (QStringList{"system-default", "microphone"})); // no monitor of the output
    EXPECT_TRUE(microphone->writable);
    const auto retention = setting(engine, "history_retention");
    ASSERT_TRUE(retention.has_value());
    EXPECT_EQ(retention->value, OndelSettingValue::string("month"));
    EXPECT_EQ(retention->choices, (QStringList{"off", "day", "week", "month", "forever"}));

    // Both values differ from the defaults checked above. Otherwise the reads after the restart
    // would also pass with an engine that had stored nothing.
    ASSERT_TRUE(set(engine, "microphone", OndelSettingValue::string("microphone")));
    ASSERT_TRUE(set(engine, "history_retention", OndelSettingValue::string("week")));
    // The mode is octal: the owner may read and write, group and others have no access.
    EXPECT_EQ(fileMode(engine.file("settings.json")), 0600);
    // The engine has to end before it starts again: only a new process shows that the values were
    // read back from disk and not just held in memory.
    ASSERT_EQ(engine.terminate(), 0);
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(setting(engine, "microphone")->value, OndelSettingValue::string("microphone"));
    EXPECT_EQ(setting(engine, "history_retention")->value, OndelSettingValue::string("week"));
}

TEST_F(OndelSettings, UnknownKeysAndValuesOutsideTheChoicesAreRefusedAndChangeNothing) {
    struct Case {
        const char* key;
        OndelSettingValue value;
        const char* code;
    };
    // None of the refused values equals the default of its setting, so one that got through would
    // show in the checks after the loop. "Month" differs from the valid "month" only by its
    // capital, which pins the comparison as case-sensitive.
    const Case cases[] = {
        {"avoid_bluetooth_microphone", OndelSettingValue::boolean(true), "unknown-setting"},
        {"history_retention", OndelSettingValue::string("year"), "invalid-value"},
        {"history_retention", OndelSettingValue::string("Month"), "invalid-value"},
        {"history_retention", OndelSettingValue::none(), "invalid-value"},
        {"microphone", OndelSettingValue::string("speakers.monitor"), "invalid-value"},
    };
    for (const Case& c : cases) {
        const auto result = set(engine, c.key, c.value);
        ASSERT_FALSE(result.has_value()) << c.key;
        EXPECT_TRUE(result.error().isRefused(c.code)) << c.key << " " << result.error().description().toStdString();
    }
    // These are the defaults of a new engine, still in force after five refused requests.
    EXPECT_EQ(setting(engine, "history_retention")->value, OndelSettingValue::string("month"));
    EXPECT_EQ(setting(engine, "microphone")->value, OndelSettingValue::string("system-default"));
}

// Adding a term that is already there replaces its forms. GitHub comes first with "get hub", then
// with "git hub" and "get hub", and is expected once, with the two forms in the order of the
// second call.
TEST_F(OndelSettings, TheVocabularyIsListedReplacedRemovedAndKept) {
    auto& client = engine.client();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.addVocabulary("GitHub", {"get hub"}, done); }));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.addVocabulary("Quorlin", {}, done); }));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.addVocabulary("GitHub", {"git hub", "get hub"}, done); }));
    // The term is only spaces and is refused although its form "x" is not blank.
    const auto blank = awaitResult<void>([&](auto done) { client.addVocabulary("  ", {"x"}, done); });
    ASSERT_FALSE(blank.has_value());
    EXPECT_TRUE(blank.error().isRefused("invalid-value"));
    const QList<OndelVocabularyTerm> expected{{"GitHub", {"git hub", "get hub"}}, {"Quorlin", {}}};
    EXPECT_EQ(awaitResult<QList<OndelVocabularyTerm>>([&](auto done) { client.vocabulary(done); }), expected);
    EXPECT_EQ(fileMode(engine.file("vocabulary.json")), 0600);

    ASSERT_EQ(engine.terminate(), 0);
    ASSERT_TRUE(engine.start());
    // The client reference was taken before the restart and is used again here, so the same client
    // object must also reach the new process.
    EXPECT_EQ(awaitResult<QList<OndelVocabularyTerm>>([&](auto done) { client.vocabulary(done); }), expected);
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.removeVocabulary("GitHub", done); }));
    EXPECT_EQ(awaitResult<QList<OndelVocabularyTerm>>([&](auto done) { client.vocabulary(done); }),
              (QList<OndelVocabularyTerm>{{"Quorlin", {}}}));
}

TEST_F(OndelSettings, ModelsComeFromTheModelFoldersAndSwitchAtOnce) {
    if (!speechModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    auto& client = engine.client();
    const auto models = awaitResult<QList<OndelModel>>([&](auto done) { client.models(done); });
    ASSERT_TRUE(models.has_value());
    // The later checks rely on exactly one installed model: with a second one, the choices for
    // English and the selected model could come out differently.
    ASSERT_EQ(models->size(), 1);
    const OndelModel& sphinx = models->first();
    EXPECT_EQ(sphinx.id, "sphinx_en_us");
    EXPECT_EQ(sphinx.name, "CMU Sphinx English");
    EXPECT_EQ(sphinx.languages, QStringList{"en"});
    EXPECT_TRUE(sphinx.installed);
    EXPECT_TRUE(sphinx.selected);
    // Only the unit is pinned, as the number depends on the model files that are installed.
    EXPECT_TRUE(sphinx.size.endsWith(" MB")) << sphinx.size.toStdString();

    // The strict reading of the choices accepts the reply; no wait is measured before the first dictation.
    const auto english = awaitResult<OndelModelChoices>([&](auto done) { client.modelChoices(QStringLiteral("en"), done); });
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(english->language, "en");
    EXPECT_EQ(english->languageName, "English");
    EXPECT_EQ(english->more, 0);
    ASSERT_EQ(english->choices.size(), 1);
    EXPECT_EQ(english->choices.first().id, "sphinx_en_us");
    EXPECT_EQ(english->choices.first().state, OndelModelChoices::Choice::State::inUse);
    EXPECT_FALSE(english->choices.first().waitMs.has_value());
    EXPECT_TRUE(english->choices.first().readsVocabulary);
    // A language without a model is not an error: the answer still carries its English name, with
    // an empty list of choices.
    const auto german = awaitResult<OndelModelChoices>([&](auto done) { client.modelChoices(QStringLiteral("de"), done); });
    ASSERT_TRUE(german.has_value());
    EXPECT_EQ(german->languageName, "German");
    EXPECT_TRUE(german->choices.isEmpty());

    EXPECT_TRUE(awaitResult<void>([&](auto done) { client.useModel("sphinx_en_us", QStringLiteral("en"), 5, 0.1, done); }));
    // Naming a model that is not there is refused. The status read further down shows that the
    // selection stayed on sphinx_en_us.
    const auto missing = awaitResult<void>([&](auto done) { client.useModel("parakeet_v3", std::nullopt, 5, 0.1, done); });
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().isRefused("model-not-installed"));
    // The whole result is compared, so the message is pinned along with the code, and changing its
    // wording breaks this test.
    EXPECT_EQ(awaitResult<void>([&](auto done) { client.installModel("parakeet_v3", std::nullopt, done); }),
              OndelResult<void>(std::unexpected(OndelClientError::refused(
                  "unavailable", "Downloading speech models is not available on this system."))));

    const auto status = awaitResult<OndelStatus>([&](auto done) { client.status(done); });
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(status->model.has_value());
    EXPECT_EQ(status->model->id, "sphinx_en_us");
    EXPECT_EQ(status->model->language, "en");
    EXPECT_FALSE(status->model->preparing.has_value());
    EXPECT_EQ(status->captureState, "unavailable");
    EXPECT_EQ(status->meetingState, "idle");
    ASSERT_TRUE(status->permissions.has_value());
    EXPECT_EQ(status->permissions->microphone, "ready");
    EXPECT_EQ(status->permissions->accessibility, "unavailable"); // no display here
    EXPECT_TRUE(status->permissions->transcriptionModel);
    // Ready holds although accessibility is unavailable, so that permission does not count against
    // it here.
    EXPECT_TRUE(status->permissions->ready);
}

QJsonObject historyEntry(qint64 timestampMs, const QString& text) {
    return {{"timestamp_ms", timestampMs}, {"raw_text", text}, {"final_text", text}, {"application", "Mail"}, {"audio_ms", 1000}};
}

// Reads the engine's file directly instead of asking the engine, so it shows what is really
// stored. Content that is not the expected JSON gives an empty list.
QStringList historyTexts(const EngineProcess& engine) {
    QStringList texts;
    for (const QJsonValue& e : QJsonDocument::fromJson(readFileBytes(engine.file("history.json"))).object().value("entries").toArray())
        texts.append(e.toObject().value("raw_text").toString());
    return texts;
}

TEST(OndelHistory, TheRetentionDropsOlderEntriesAtTheStartAndWhenItShrinks) {
    EngineProcess engine;
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    constexpr qint64 day = 86'400'000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Written before the start, because the first pruning happens as the engine starts. The ages
    // are taken from the present time: a day is 86,400,000 ms, so day / 24 is 3,600,000 ms, one
    // hour.
    writeFileBytes(engine.file("history.json"),
                   QJsonDocument(QJsonObject{{"entries", QJsonArray{historyEntry(now - 40 * day, "forty days"),
                                                                    historyEntry(now - 2 * day, "two days"),
                                                                    historyEntry(now - day / 24, "an hour")}}})
                       .toJson());
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(historyTexts(engine), (QStringList{"two days", "an hour"})); // "month" is the default

    struct Step {
        const char* retention;
        QStringList kept;
    };
    // The steps build on each other, and their order matters. "forever" does not bring back the
    // entry of forty days, which is already gone from the file. "week" keeps the one of two days,
    // "day" drops it, and "off" leaves the one of an hour.
    const Step steps[] = {
        {"forever", {"two days", "an hour"}},
        {"week", {"two days", "an hour"}},
        {"day", {"an hour"}},
        {"off", {"an hour"}}, // off keeps nothing new; what is there stays for the statistics
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(set(engine, "history_retention", OndelSettingValue::string(s.retention))) << s.retention;
        // Read straight after the answer without waiting, so the engine must have rewritten the
        // file before it reports the change as done.
        EXPECT_EQ(historyTexts(engine), s.kept) << s.retention;
    }
}

TEST(OndelHistory, RetentionOffStoresNoDictation) {
    EngineProcess engine;
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    if (!speechModelInstalled() || goForwardSpeech().isEmpty()) GTEST_SKIP() << "pocketsphinx test data is needed";
    ASSERT_TRUE(engine.start());
    // Must come before the dictation, since the default retention of a month would store it.
    ASSERT_TRUE(set(engine, "history_retention", OndelSettingValue::string("off")));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().startDictation(false, std::nullopt, std::nullopt, done); }));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    const auto text = awaitResult<QString>([&](auto done) { engine.client().stopDictation(done); }, 75000);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "go forward ten meters");
    // Answered after the history step of the stop.
    ASSERT_TRUE(engine.command({{"command", "vocabulary-list"}}).has_value());
    // The file itself must be absent. An empty list of entries would not be enough, as the engine
    // began without a history file.
    EXPECT_FALSE(QFileInfo::exists(engine.file("history.json")));
}

} // namespace
