#include "Fixtures.h"
#include "HelperRun.h"

#include "pennet-helper/LiveTranscriber.h"

#include "Support/SpokenSpeech.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <future>

using namespace pennet;

namespace {

// Reads of the given sizes, then the end of input; the sizes of the buffers sent.
struct PumpOutcome {
    Result<qint64> samples;
    QList<qsizetype> sent;
};

PumpOutcome pump(const QList<qsizetype>& reads, int failAt = -1) {
    qsizetype next = 0;
    QList<qsizetype> sent;
    auto samples = StdinPCM::pump(
        [&] { return next < reads.size() ? QByteArray(reads[next++], 'x') : QByteArray(); },
        [&](QByteArray buffer) -> Result<> {
            if (int(sent.size()) == failAt) return failure("no buffer");
            sent.append(buffer.size());
            return {};
        });
    return {samples, sent};
}

TEST(HelperStdinPCM, SendsAtLeastATenthOfASecondOfWholeSamples) {
    struct Case {
        const char* label;
        QList<qsizetype> reads;
        QList<qsizetype> sent;
        qint64 samples;
    };
    const Case cases[] = {
        {"closed at once", {}, {}, 0},
        {"3,199 bytes", {3199}, {3198}, 1599},
        {"reads of 1,000 bytes", {1000, 1000, 1000, 1000, 1000}, {4000, 1000}, 2500},
        {"one large read", {10000}, {10000}, 5000},
        {"an odd byte waits for its partner", {3201, 1}, {3200, 2}, 1601},
        {"a single byte is dropped", {1}, {}, 0},
        {"3,200 exactly", {3200}, {3200}, 1600},
    };
    for (const Case& c : cases) {
        const PumpOutcome out = pump(c.reads);
        ASSERT_TRUE(out.samples.has_value()) << c.label;
        EXPECT_EQ(*out.samples, c.samples) << c.label;
        EXPECT_EQ(out.sent, c.sent) << c.label;
    }
}

TEST(HelperStdinPCM, AFailedSendEndsTheReading) {
    const PumpOutcome out = pump({4000, 4000, 4000}, 1);
    ASSERT_FALSE(out.samples.has_value());
    EXPECT_EQ(out.samples.error().errorDescription, "no buffer");
    EXPECT_EQ(out.sent, QList<qsizetype>{4000});
}

TEST(HelperLiveSegments, AreTheUtterancesWordsWithoutBlanks) {
    const auto line = LiveTranscriber::segmentLine({{100, 300, "go"}, {310, 320, " "}, {300, 700, "forward "}});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, (QJsonObject{{"segment", QJsonObject{{"t0", 100}, {"t1", 700}, {"text", "go forward"}}},
                                  {"words", QJsonArray{QJsonObject{{"t0", 100}, {"t1", 300}, {"text", "go"}},
                                                       QJsonObject{{"t0", 300}, {"t1", 700}, {"text", "forward"}}}}}));
    EXPECT_FALSE(LiveTranscriber::segmentLine({}).has_value());
    EXPECT_FALSE(LiveTranscriber::segmentLine({{0, 10, "  "}}).has_value());
}

TEST(HelperLiveTranscription, EndsWithReadyAndDoneForShortInput) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    struct Case {
        QByteArray input;
        qint64 samples;
    };
    for (const Case& c : {Case{{}, 0}, Case{QByteArray(3199, '\0'), 1599}}) {
        const HelperOutcome run = runPennetHelper({"transcribe-stream"}, {}, c.input);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "{\"locale\":\"en_US\",\"ready\":true}\n{\"done\":true,\"samples\":" + QByteArray::number(c.samples) +
                               "}\n");
        EXPECT_EQ(run.err, QByteArray());
    }
}

TEST(HelperLiveTranscription, WithoutAModelFailsBeforeTheReadyLine) {
    QTemporaryDir empty;
    const HelperOutcome run = runPennetHelper({"transcribe-stream"}, [&](QProcessEnvironment& env) {
        env.insert("PENNET_SPEECH_MODELS", empty.path());
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, helperErrorLine("Speech recognition is not available on this system."));
}

// The recording written as a microphone delivers it, a tenth of a second every tenth of a second, then silence
// until the segment line arrives: it must come while standard input is still open.
TEST(HelperLiveTranscription, WritesASegmentWhileSpeechArrivesAtItsOwnPace) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    const QByteArray speech = readAll(speechTestData("goforward.raw"));
    ASSERT_FALSE(speech.isEmpty()) << "pocketsphinx-testdata is not installed";

    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {"transcribe-stream", "--locale", "en-US"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    qint64 written = 0;
    const QByteArray tenth = silencePCM(100);
    // A loaded machine may lag behind real time; the segment still has to come before the input ends.
    while (!out.contains("\"segment\"") && clock.elapsed() < 30000) {
        const QByteArray piece = written < speech.size() ? speech.mid(written, 3200) : tenth;
        helper.write(piece);
        helper.waitForBytesWritten(1000);
        written += piece.size();
        const qint64 due = written / 32;
        while (clock.elapsed() < due) {
            helper.waitForReadyRead(int(std::max<qint64>(1, due - clock.elapsed())));
            out += helper.readAllStandardOutput();
        }
    }
    ASSERT_TRUE(out.contains("\"segment\"")) << out.toStdString();
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(60000));
    out += helper.readAllStandardOutput();
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    QList<QByteArray> lines = out.split('\n');
    lines.removeAll(QByteArray());
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines.front(), "{\"locale\":\"en_US\",\"ready\":true}");
    const QJsonObject segment = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(segment.value("segment").toObject().value("text"), "go forward ten meters");
    const QJsonArray words = segment.value("words").toArray();
    ASSERT_EQ(words.size(), 4);
    qint64 previousEnd = 0;
    for (const QJsonValue& w : words) {
        const qint64 t0 = w.toObject().value("t0").toInteger();
        const qint64 t1 = w.toObject().value("t1").toInteger();
        EXPECT_GE(t0, previousEnd);
        EXPECT_GT(t1, t0);
        previousEnd = t1;
    }
    EXPECT_LE(previousEnd, speech.size() / 32);
    EXPECT_EQ(lines[2], "{\"done\":true,\"samples\":" + QByteArray::number(written / 2) + "}");
}

// The words of the segment lines the helper writes for the speech, written in pieces of the sizes in turn.
std::optional<QStringList> streamed(const QByteArray& speech, const QList<qsizetype>& pieces) {
    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {"transcribe-stream", "--locale", "en-US"});
    if (!helper.waitForStarted(10000)) return std::nullopt;
    for (qsizetype at = 0, k = 0; at < speech.size(); at += pieces[k++ % pieces.size()]) {
        helper.write(speech.mid(at, pieces[k % pieces.size()]));
        if (!helper.waitForBytesWritten(60000)) return std::nullopt;
    }
    // The input ends while the helper is still decoding what came before.
    helper.closeWriteChannel();
    if (!helper.waitForFinished(300000) || helper.exitCode() != 0) return std::nullopt;
    QStringList heard;
    for (const QByteArray& line : helper.readAllStandardOutput().split('\n')) {
        const QString text = QJsonDocument::fromJson(line).object().value("segment").toObject().value("text").toString();
        heard += text.split(u' ', Qt::SkipEmptyParts);
    }
    return heard;
}

// Recorded sentences with pauses, decoded utterance by utterance as they arrive, however the stream is cut into
// reads and wherever it ends: the words are pocketsphinx's own for the same audio as a file, searched the way live
// speech is (a narrower first pass, no flat search after each utterance).
TEST(HelperLiveTranscription, HearsTheWordsOfTheWholeRecordingHoweverTheStreamIsCut) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    if (SpokenSpeech::recordings().isEmpty()) GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    const QList<QByteArray>& recorded = SpokenSpeech::recordings();
    const QList<int> pauses{600, 800, 1000, 700, 900};
    struct Case {
        const char* label;
        QByteArray speech;
        QList<qsizetype> pieces;
    };
    const Case cases[] = {
        {"reads of every size, ending in silence", SpokenSpeech::joined(recorded, pauses, 30000) + SpokenSpeech::silence(1000),
         {1, 4095, 333, 7001, 2048, 10, 3200, 64999}},
        {"ending in the middle of an utterance",
         SpokenSpeech::joined(recorded, pauses, 10000) + SpokenSpeech::silence(700) + recorded[3].left(recorded[3].size() / 4 * 2),
         {3200}},
        {"one write of everything", SpokenSpeech::joined(recorded, pauses, 15000), {1 << 30}},
    };
    std::vector<std::future<std::optional<QStringList>>> references;
    for (const Case& c : cases)
        references.push_back(std::async(std::launch::async, [speech = c.speech] {
            return SpokenSpeech::pocketsphinxWords(speech, QStringLiteral(PENNET_POCKETSPHINX_MODELDIR "/en-us"),
                                                   {"-fwdflat", "no", "-maxhmmpf", "5000"});
        }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto heard = streamed(cases[i].speech, cases[i].pieces);
        ASSERT_TRUE(heard.has_value()) << cases[i].label;
        const auto expected = references[i].get();
        ASSERT_TRUE(expected.has_value()) << cases[i].label << ": pocketsphinx_continuous failed";
        ASSERT_GT(expected->size(), 10) << cases[i].label;
        EXPECT_EQ(heard->join(u' ').toStdString(), expected->join(u' ').toStdString()) << cases[i].label;
    }
}

// Live speech leaves out the flat search that follows each utterance's end, so that its words come right after it:
// that must not cost accuracy. Against what the speakers said, the live transcript of the recordings that come with
// their transcript has no more word errors than the thorough decoding of the same audio as a file.
TEST(HelperLiveTranscription, HearsTheSpeakersAsWellAsTheThoroughDecoding) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    const QList<QByteArray>& recorded = SpokenSpeech::recordings();
    if (recorded.isEmpty()) GTEST_SKIP() << "pocketsphinx-testdata is not installed";
    QByteArray speech;
    QStringList said;
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        if (!SpokenSpeech::transcripts()[i]) continue;
        speech += recorded[i] + SpokenSpeech::silence(800);
        said += *SpokenSpeech::transcripts()[i];
    }
    ASSERT_GT(said.size(), 50);
    auto thorough = std::async(std::launch::async, [&] {
        return SpokenSpeech::pocketsphinxWords(speech, QStringLiteral(PENNET_POCKETSPHINX_MODELDIR "/en-us"));
    });
    const auto live = streamed(speech, {3200});
    ASSERT_TRUE(live.has_value());
    const auto file = thorough.get();
    ASSERT_TRUE(file.has_value()) << "pocketsphinx_continuous failed";
    EXPECT_LE(SpokenSpeech::wordErrors(*live, said), SpokenSpeech::wordErrors(*file, said))
        << "live: " << live->join(u' ').toStdString() << "\nfile: " << file->join(u' ').toStdString();
}

} // namespace
