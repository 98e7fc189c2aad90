#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include "Support/SpokenSpeech.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>


namespace {

#define REQUIRE_ENGINE(engine)                                                                                    \
    if (!(engine).soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";          \
    if (!speechModelInstalled() || goForwardSpeech().isEmpty())                                                   \
        GTEST_SKIP() << "pocketsphinx-en-us and pocketsphinx-testdata are needed";                                \
    ASSERT_TRUE((engine).start()) << (engine).log().toStdString()

OndelResult<void> startDictation(EngineProcess& engine, bool raw = false, std::optional<QString> model = std::nullopt) {
    return awaitResult<void>([&](auto done) { engine.client().startDictation(raw, model, std::nullopt, done); });
}

OndelResult<QString> stopDictation(EngineProcess& engine) {
    return awaitResult<QString>([&](auto done) { engine.client().stopDictation(done); }, 75000);
}

// The transcript of goforward.raw spoken after the start was acknowledged (and after a pause, as people do).
OndelResult<QString> dictateGoForward(EngineProcess& engine, bool raw = false, int pauseMs = 0) {
    if (auto started = startDictation(engine, raw); !started) return std::unexpected(started.error());
    if (pauseMs > 0) QTest::qWait(pauseMs);
    if (!engine.speak(goForwardSpeech())) return std::unexpected(OndelClientError::transport("the microphone pipe took no audio"));
    return stopDictation(engine);
}

// The engine answers commands one after another on one thread and stores a dictation right after answering its
// stop: once a later command is answered, the history holds the dictation.
QJsonArray historyEntries(EngineProcess& engine) {
    EXPECT_TRUE(engine.command({{"command", "vocabulary-list"}}).has_value());
    return QJsonDocument::fromJson(readFileBytes(engine.file("history.json"))).object().value("entries").toArray();
}

TEST(OndelDictation, TheStopAnswersTheWordsSpokenAndTheHistoryKeepsThem) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const auto text = dictateGoForward(engine);
    ASSERT_TRUE(text.has_value()) << text.error().description().toStdString() << engine.log().toStdString();
    EXPECT_EQ(*text, "go forward ten meters");

    const QJsonArray entries = historyEntries(engine);
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    EXPECT_EQ(entry.keys(), (QStringList{"application", "audio_ms", "final_text", "raw_text", "timestamp_ms"}));
    EXPECT_EQ(entry.value("raw_text"), "go forward ten meters");
    EXPECT_EQ(entry.value("final_text"), "go forward ten meters");
    EXPECT_TRUE(entry.value("application").isNull()); // no display, so no window in front
    EXPECT_GE(entry.value("timestamp_ms").toInteger(), before);
    EXPECT_LE(entry.value("timestamp_ms").toInteger(), QDateTime::currentMSecsSinceEpoch());
    // All of the speech and most of the silence after it; the rest may still sit in the pipe at the stop.
    const qint64 speechMs = goForwardSpeech().size() / 32;
    EXPECT_GE(entry.value("audio_ms").toInteger(), speechMs + (80000 - 65536) / 32);
    EXPECT_LE(entry.value("audio_ms").toInteger(), speechMs + 80000 / 32);
    EXPECT_EQ(fileMode(engine.file("history.json")), 0600);

    // The model's measured wait now shows among the choices.
    const auto choices = awaitResult<OndelModelChoices>([&](auto done) { engine.client().modelChoices(std::nullopt, done); });
    ASSERT_TRUE(choices.has_value());
    ASSERT_EQ(choices->choices.size(), 1);
    ASSERT_TRUE(choices->choices.first().waitMs.has_value());
    EXPECT_GT(*choices->choices.first().waitMs, 0);
}

// A history cut short (as a crash of another writer or a full disk leaves one) is set aside and logged before the
// dictation starts a new one; so is a vocabulary cut mid-term before the added term does.
TEST(OndelDictation, AHistoryOrVocabularyThatDoesNotReadIsSetAsideBeforeItStartsAnew) {
    EngineProcess engine;
    QJsonArray three;
    for (int i = 0; i < 3; ++i)
        three.append(QJsonObject{{"timestamp_ms", QDateTime::currentMSecsSinceEpoch()}, {"raw_text", "an older dictation"},
                                 {"final_text", "An older dictation."}, {"application", "Mail"}, {"audio_ms", 2400}});
    const QByteArray history = QJsonDocument(QJsonObject{{"entries", three}}).toJson().left(300);
    writeFileBytes(engine.file("history.json"), history);
    const QByteArray vocabulary = R"({"entries": [{"term": "GitHub", "sounds_like": ["get hub"]}, {"term": "Kub)";
    writeFileBytes(engine.file("vocabulary.json"), vocabulary);
    REQUIRE_ENGINE(engine);
    const auto text = dictateGoForward(engine);
    ASSERT_TRUE(text.has_value()) << text.error().description().toStdString() << engine.log().toStdString();
    const QJsonArray entries = historyEntries(engine);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("raw_text"), "go forward ten meters");
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().addVocabulary("Ten", {}, done); }));
    const QJsonArray terms = QJsonDocument::fromJson(readFileBytes(engine.file("vocabulary.json"))).object().value("entries").toArray();
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms[0].toObject().value("term"), "Ten");

    const QString log = engine.log();
    for (const auto& [name, bytes] : {std::pair{"history.json", history}, std::pair{"vocabulary.json", vocabulary}}) {
        SCOPED_TRACE(name);
        const QStringList aside = QDir(engine.dataFolder()).entryList({QStringLiteral("%1.corrupt-*").arg(name)});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFileBytes(engine.file(aside[0])), bytes);
        EXPECT_TRUE(log.contains(QStringLiteral("%1 could not be read").arg(name))) << log.toStdString();
    }
}

TEST(OndelDictation, TheVocabularyRewritesTheTranscriptUnlessTheStartAskedForRawText) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().addVocabulary("GoForward", {"go forward"}, done); }));

    const auto corrected = dictateGoForward(engine);
    ASSERT_TRUE(corrected.has_value()) << corrected.error().description().toStdString();
    EXPECT_EQ(*corrected, "GoForward ten meters");
    const auto raw = dictateGoForward(engine, true);
    ASSERT_TRUE(raw.has_value()) << raw.error().description().toStdString();
    EXPECT_EQ(*raw, "go forward ten meters");

    const QJsonArray entries = historyEntries(engine);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("raw_text"), "go forward ten meters");
    EXPECT_EQ(entries[0].toObject().value("final_text"), "GoForward ten meters");
    EXPECT_EQ(entries[1].toObject().value("final_text"), "go forward ten meters");
}

// Recorded sentences with pauses, written into the microphone faster than they are decoded: utterances are still
// being decoded at the stop, which waits for them. The transcript has the words pocketsphinx hears in the same
// audio as a file, searched the way live speech is (a narrower first pass, no flat
// search after each utterance).
TEST(OndelDictation, ATranscriptDecodedWhileRecordingHasTheWordsOfTheWholeRecording) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    if (SpokenSpeech::recordings().isEmpty()) GTEST_SKIP() << "pocketsphinx-testdata is needed";
    const QByteArray speech = SpokenSpeech::joined(SpokenSpeech::recordings(), {600, 800, 1000, 700, 900}, 30000);

    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(engine.speak(speech));
    // The whole half minute is decoded after the stop, which takes a loaded machine longer than the client's usual
    // wait: the engine keeps waiting while the recognizer gives lines, and so does this client.
    engine.client().timeouts.stop = 240;
    const auto text = awaitResult<QString>([&](auto done) { engine.client().stopDictation(done); }, 250000);
    ASSERT_TRUE(text.has_value()) << text.error().description().toStdString();
    // The reference decoding runs afterwards, so that it takes no processor from the engine's.
    const auto expected = SpokenSpeech::pocketsphinxWords(speech + SpokenSpeech::silence(1000), QStringLiteral(ONDEL_TEST_MODELDIR "/en-us"),
                                                          {"-fwdflat", "no", "-maxhmmpf", "5000"});
    ASSERT_TRUE(expected.has_value()) << "pocketsphinx_continuous failed";
    ASSERT_GT(expected->size(), 50);
    EXPECT_EQ(text->toStdString(), expected->join(u' ').toStdString());
}

// The end of the phrase is still in the microphone when the stop comes, and the sound server, starved of processor
// time, hands it over late: the stop waits for it, and the last words are in the transcript.
TEST(OndelDictation, TheLastWordsSurviveAStopWhileTheSoundServerLagsBehind) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    const QByteArray speech = goForwardSpeech();
    const qsizetype tail = 48000; // the last one and a half seconds, which the microphone's pipe holds
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(engine.feed(speech.left(speech.size() - tail)));
    ASSERT_TRUE(engine.heard());
    engine.pauseSoundServer();
    ASSERT_TRUE(engine.feed(speech.right(tail)));
    std::optional<OndelResult<QString>> text;
    engine.client().stopDictation([&](OndelResult<QString> result) { text = std::move(result); });
    // The server stays stopped a while: longer than the stop takes to reach the engine on a busy machine, shorter
    // than the longest the engine waits for the server.
    QTest::qWait(600);
    engine.resumeSoundServer();
    ASSERT_TRUE(waitUntil([&] { return text.has_value(); }, 75000));
    ASSERT_TRUE(text->has_value()) << text->error().description().toStdString();
    EXPECT_EQ(**text, "go forward ten meters");
}

// Utterances decoded while a dictation was recorded go with it when it is cancelled.
TEST(OndelDictation, ACancelledDictationLeavesNoWordsForTheNext) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    if (SpokenSpeech::recordings().isEmpty()) GTEST_SKIP() << "pocketsphinx-testdata is needed";
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(engine.speak(SpokenSpeech::joined(SpokenSpeech::recordings(), {800}, 10000)));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }));

    const auto next = dictateGoForward(engine);
    ASSERT_TRUE(next.has_value()) << next.error().description().toStdString();
    EXPECT_EQ(*next, "go forward ten meters");
    const QJsonArray entries = historyEntries(engine);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("raw_text"), "go forward ten meters");
}

TEST(OndelDictation, SilenceIsNoSpeechAndACancelledDictationHasNothingToStopButFreesTheMicrophone) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(engine.speak(QByteArray(32000, '\0')));
    const auto silent = stopDictation(engine);
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(silent.error(), OndelClientError::noSpeech());
    EXPECT_TRUE(historyEntries(engine).isEmpty());

    ASSERT_TRUE(startDictation(engine));
    const auto cancelled = engine.command({{"command", "dictation"}, {"action", "cancel"}});
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->value("status"), "ok");
    for (const char* action : {"stop", "cancel"}) {
        const auto idle = engine.command({{"command", "dictation"}, {"action", action}});
        ASSERT_FALSE(idle.has_value()) << action;
        EXPECT_TRUE(idle.error().isRefused("not-recording")) << action;
    }
    // A start right after a cancel records: the microphone's release of the cancelled dictation, still
    // collecting its tail, does not end the new one's stream.
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }));
    const auto next = dictateGoForward(engine, false, 250);
    ASSERT_TRUE(next.has_value()) << next.error().description().toStdString();
    EXPECT_EQ(*next, "go forward ten meters");
}

TEST(OndelDictation, OneDictationAtATimeAndOnlyWithAnInstalledModel) {
    EngineProcess engine;
    REQUIRE_ENGINE(engine);
    const auto unknown = startDictation(engine, false, QStringLiteral("whisper_large_v3_turbo"));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_TRUE(unknown.error().isRefused("model-not-installed"));
    const auto noModelForLanguage =
        awaitResult<void>([&](auto done) { engine.client().startDictation(false, std::nullopt, QStringLiteral("de"), done); });
    ASSERT_FALSE(noModelForLanguage.has_value());
    EXPECT_TRUE(noModelForLanguage.error().isRefused("model-not-installed"));

    ASSERT_TRUE(awaitResult<void>([&](auto done) {
        engine.client().startDictation(false, QStringLiteral("sphinx_en_us"), QStringLiteral("en-US"), done);
    }));
    const auto second = startDictation(engine);
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().isRefused("busy"));
    EXPECT_TRUE(awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }));
}

TEST(OndelDictation, WithoutAMicrophoneTheStartIsRefusedAndTheStatusSaysSo) {
    struct Case {
        const char* label;
        EngineProcess::Options options;
        // The message for the server the engine asked.
        std::function<QString(const EngineProcess&)> message;
    };
    const Case cases[] = {
        {"no sound server", {.soundServer = false}, [](const EngineProcess& e) {
             return QStringLiteral("No microphone was found: the PulseAudio server “unix:%1” did not answer.").arg(e.file("none"));
         }},
        {"a server with an output only", {.microphone = false}, [](const EngineProcess& e) {
             return QStringLiteral("No microphone was found on the PulseAudio server “%1”.").arg(QString::fromUtf8(e.soundServer()));
         }},
    };
    for (const Case& c : cases) {
        EngineProcess engine(c.options);
        if (c.options.soundServer && !engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server";
        ASSERT_TRUE(engine.start()) << c.label;
        const auto started = startDictation(engine);
        ASSERT_FALSE(started.has_value()) << c.label;
        EXPECT_EQ(started.error(), OndelClientError::refused("no-microphone", c.message(engine))) << c.label;
        const auto status = awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); });
        ASSERT_TRUE(status.has_value()) << c.label;
        ASSERT_TRUE(status->permissions.has_value()) << c.label;
        EXPECT_EQ(status->permissions->microphone, "unavailable") << c.label;
        EXPECT_FALSE(status->permissions->ready) << c.label;
        // Nothing is left recording: the next start is refused the same way, not as busy.
        const auto again = startDictation(engine);
        ASSERT_FALSE(again.has_value()) << c.label;
        EXPECT_TRUE(again.error().isRefused("no-microphone")) << c.label;
    }
}

TEST(OndelDictation, ARecognizerThatFailsGivesItsMessage) {
    // A model folder whose files are there but hold no model: the helper starts, then cannot load it.
    QTemporaryDir models;
    QDir(models.path()).mkpath("en-us/en-us");
    for (const char* name : {"en-us/en-us/mdef", "en-us/en-us/means", "en-us/en-us.lm.bin", "en-us/words.dict"})
        writeFileBytes(models.filePath(name), "not a model\n");
    EngineProcess engine(EngineProcess::Options{.environment = [&](QProcessEnvironment& env) {
        env.insert("PENNET_SPEECH_MODELS", models.path());
    }});
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(startDictation(engine));
    const auto stopped = stopDictation(engine);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(), OndelClientError::refused("recognizer-failed", "The speech model for en-US could not be loaded"));
    EXPECT_FALSE(QFileInfo::exists(engine.file("history.json")));
    // The failed dictation is over; the next one can start.
    ASSERT_TRUE(startDictation(engine));
    EXPECT_TRUE(awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }));
}

} // namespace
