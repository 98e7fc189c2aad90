#include "Fixtures.h"
#include "HelperRun.h"

#include "pennet-helper/MediaAudio.h"
#include "pennet-helper/Transcriber.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace pennet;

namespace {

class HelperTranscription : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SpeechModel::choose(QString("en-US"))) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
        if (readAll(speechTestData("goforward.raw")).isEmpty()) GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the helper with its temporary folder in a folder of the test's own. A minute of speech takes the
    // recognizer a minute of processor time or more, which a loaded machine stretches: its end is awaited up to
    // just below the test's own time-out.
    HelperOutcome transcribe(const QStringList& arguments) {
        return runPennetHelper(QStringList{"transcribe"} + arguments,
                               [&](QProcessEnvironment& env) { env.insert("TMPDIR", m_temp.path()); }, {}, 280000);
    }

    // The librivox clips with a second of silence after each, repeated to `ms`.
    QByteArray librivox(qint64 ms) {
        QByteArray pcm;
        const QStringList clips = QDir(speechTestData("librivox")).entryList({"*.wav"}, QDir::Files, QDir::Name);
        while (pcm.size() < ms * 32)
            for (const QString& clip : clips) pcm += readAll(speechTestData("librivox/" + clip)).mid(44) + silencePCM(1000);
        return pcm.left(ms * 32);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
};

TEST_F(HelperTranscription, TranscribesAShortRecordingInOnePass) {
    ASSERT_TRUE(writeAll(path("go.wav"), *Media::wav16kMono(readAll(speechTestData("goforward.raw")))));
    const HelperOutcome run = transcribe({path("go.wav"), "--locale", "en-US"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject result = run.object();
    EXPECT_EQ(result.value("engine"), "PocketSphinx");
    EXPECT_EQ(result.value("locale"), "en_US");
    EXPECT_EQ(result.value("text"), "go forward ten meters");
    EXPECT_EQ(result.value("segments").toArray().size(), 1);
    EXPECT_EQ(result.value("words").toArray().size(), 4);
    EXPECT_FALSE(result.contains("missing"));
}

TEST_F(HelperTranscription, ALongRecordingIsTranscribedInChunksAtTheirOwnTimes) {
    const QByteArray pcm = librivox(60000);
    ASSERT_TRUE(writeAll(path("long.wav"), *Media::wav16kMono(pcm)));
    qputenv("TMPDIR", m_temp.path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("TMPDIR"); });
    // In this process, with a time-out for each pass that no loaded machine reaches: the helper's own (120 s for a
    // 20 s chunk that takes 6 s of processor time) ran out once at the busiest moment of a loaded suite run,
    // its passes among hundreds of threads of the other tests.
    const auto transcribed = Transcriber::transcribe(path("long.wav"), SpeechModel::choose(std::nullopt), [](qint64) { return 900.0; });
    ASSERT_TRUE(transcribed.has_value()) << transcribed.error().errorDescription.toStdString();
    const QJsonObject result = *transcribed;
    const QJsonArray words = result.value("words").toArray();
    const QJsonArray segments = result.value("segments").toArray();
    ASSERT_GT(words.size(), 50);
    qint64 previous = -1;
    for (const QJsonValue& w : words) {
        EXPECT_GE(w["t0"].toInteger(), previous);
        previous = w["t0"].toInteger();
    }
    // Words of the later chunks sit where their speech is: the last clips end near 60 s.
    EXPECT_GT(words.last()["t1"].toInteger(), 50000);
    EXPECT_LE(words.last()["t1"].toInteger(), 60000);
    QStringList texts;
    for (const QJsonValue& s : segments) texts.append(s["text"].toString());
    EXPECT_EQ(result.value("text").toString(), texts.join(' '));
    EXPECT_TRUE(result.value("text").toString().contains("might have been made")) << result.value("text").toString().toStdString();
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());
}

TEST_F(HelperTranscription, LeavesNoChunkFolderWhenAPassFailsOrTimesOut) {
    ASSERT_TRUE(writeAll(path("long.wav"), *Media::wav16kMono(librivox(60000))));
    qputenv("TMPDIR", m_temp.path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("TMPDIR"); });

    // A language model that is no model: the split happens, then every pass fails to load.
    auto broken = SpeechModel::choose(QString("en-US"));
    ASSERT_TRUE(broken.has_value());
    QTemporaryDir fake;
    ASSERT_TRUE(writeAll(fake.filePath("junk.lm.bin"), "junk"));
    broken->model.languageModel = fake.filePath("junk.lm.bin");
    const auto failed = Transcriber::transcribe(path("long.wav"), broken);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().errorDescription, "The speech model for en-US could not be loaded");
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());

    const auto timedOut = Transcriber::transcribe(path("long.wav"), SpeechModel::choose(QString("en-US")), [](qint64) { return 0.001; });
    ASSERT_FALSE(timedOut.has_value());
    EXPECT_EQ(timedOut.error().errorDescription, "Speech recognition took longer than 0 s");
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());
}

// pocketsphinx itself ends the process on a broken acoustic model; the run still ends as a failure should.
TEST_F(HelperTranscription, ABrokenAcousticModelEndsTheRunWithAMessageAndNoChunkFolder) {
    ASSERT_TRUE(writeAll(path("long.wav"), *Media::wav16kMono(librivox(30000))));
    const auto real = SpeechModel::choose(QString("en-US"));
    ASSERT_TRUE(real.has_value());
    QTemporaryDir models;
    QDir(models.path()).mkpath("en-us/hmm");
    for (const char* name : {"hmm/mdef", "hmm/means"}) ASSERT_TRUE(writeAll(models.filePath(QString("en-us/") + name), "junk"));
    ASSERT_TRUE(QFile::copy(real->model.languageModel, models.filePath("en-us/en-us.lm.bin")));
    ASSERT_TRUE(QFile::copy(real->model.dictionary, models.filePath("en-us/words.dict")));
    const HelperOutcome run = runPennetHelper({"transcribe", path("long.wav")}, [&](QProcessEnvironment& env) {
        env.insert("TMPDIR", m_temp.path());
        env.insert("PENNET_SPEECH_MODELS", models.path());
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, helperErrorLine("The speech model for en-US could not be loaded"));
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());
}

TEST_F(HelperTranscription, WithoutAModelTheAnswerSaysWhatIsMissing) {
    QTemporaryDir empty;
    ASSERT_TRUE(writeAll(path("go.wav"), *Media::wav16kMono(readAll(speechTestData("goforward.raw")))));
    const HelperOutcome run = runPennetHelper({"transcribe", path("go.wav")}, [&](QProcessEnvironment& env) {
        env.insert("PENNET_SPEECH_MODELS", empty.path());
        env.insert("LANG", "C.UTF-8");
        env.remove("LC_ALL");
        env.remove("LANGUAGE");
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.object(), (QJsonObject{{"locale", "C"}, {"missing", "unsupported"}, {"segments", QJsonArray()},
                                         {"text", ""}, {"words", QJsonArray()}}));
}

TEST_F(HelperTranscription, AMissingFileIsAnError) {
    const HelperOutcome run = transcribe({path("nothing.wav")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, helperErrorLine("No such file or directory"));
}

} // namespace
