/*
 * Runs a real engine process with a private sound server, plays speech into its microphone and
 * checks the meeting files it leaves. Commands go through the engine's client; results are read
 * from the data folder after the engine reports idle again. The expected sizes and texts depend on
 * the same speech sample being played once or twice.
 */
#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtEndian>

namespace {

// A macro because GTEST_SKIP and the ASSERT return from the function they stand in; inside a
// helper they would leave the test running. The skips come first, so a machine without sound or
// speech model does not count as a failure.
#define REQUIRE_SPEECH(engine)                                                                                   \
    if (!(engine).soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";          \
    if (!speechModelInstalled() || goForwardSpeech().isEmpty())                                                   \
        GTEST_SKIP() << "pocketsphinx-en-us and pocketsphinx-testdata are needed";                                \
    ASSERT_TRUE((engine).start()) << (engine).log().toStdString()

// A failed status call becomes a text that equals no awaited state, so comparisons fail with a
// readable value.
QString meetingState(EngineProcess& engine) {
    const auto status = awaitResult<OndelStatus>([&](auto done) { engine.client().status(done); });
    return status ? status->meetingState : QStringLiteral("(no status)");
}

// Every file below the data folder, relative to it.
QStringList filesIn(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting keeps failure messages comparable.
    files.sort();
    return files;
}

struct Recording {
    QString wav;
    QString text;
    // Stays -1 when the header is not accepted and becomes -2 when the header's length disagrees
    // with the file; both fail the tests' lower bounds.
    qint64 dataBytes = -1;
};

// The one meeting in the folder, once its transcript is there.
std::optional<Recording> finishedMeeting(EngineProcess& engine) {
    // Idle alone is not enough, since it could be seen with no transcript written; both conditions
    // must hold in the same check.
    const QDir meetings(engine.file("meetings"));
    if (!waitUntil([&] { return meetingState(engine) == u"idle" && !meetings.entryList({"*.txt"}).isEmpty(); }, 60000))
        return std::nullopt;
    const QStringList wavs = meetings.entryList({"*.wav"});
    if (wavs.size() != 1) return std::nullopt;
    Recording r;
    r.wav = meetings.filePath(wavs.first());
    const QByteArray bytes = readFileBytes(r.wav);
    // Expects the plain 44-byte header: the format chunk right after WAVE and the data chunk at
    // 36. The fields read below are channels at 22, sample rate at 24 and data length at 40.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " || bytes.mid(36, 4) != "data") return r;
    if (qFromLittleEndian<quint32>(bytes.constData() + 24) != 16000 || qFromLittleEndian<quint16>(bytes.constData() + 22) != 1)
        return r;
    r.dataBytes = qFromLittleEndian<quint32>(bytes.constData() + 40);
    if (r.dataBytes != bytes.size() - 44) r.dataBytes = -2;
    // completeBaseName cuts off just the last suffix. The names hold dots in their time, as in
    // "HH.mm.ss x.wav", so baseName would stop after the hour.
    r.text = QString::fromUtf8(readFileBytes(QFileInfo(r.wav).path() + '/' + QFileInfo(r.wav).completeBaseName() + ".txt"));
    return r;
}

TEST(OndelMeeting, TheRecordingBecomesAWavFileAndItsTranscriptInsideTheMeetingsFolder) {
    EngineProcess engine;
    REQUIRE_SPEECH(engine);
    auto& client = engine.client();
    const auto idleStop = awaitResult<void>([&](auto done) { client.meetingStop(done); });
    ASSERT_FALSE(idleStop.has_value());
    EXPECT_TRUE(idleStop.error().isRefused("not-recording"));

    // The title tries to climb out of the folder; only its "x" may reach the file name. The length
    // check below, 25 characters, shows that nothing else slipped in between time and title.
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.meetingRecord(QStringLiteral("../../x"), done); }));
    EXPECT_EQ(meetingState(engine), "recording");
    const auto second = awaitResult<void>([&](auto done) { client.meetingRecord(std::nullopt, done); });
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().isRefused("busy"));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.meetingStop(done); }));

    const auto meeting = finishedMeeting(engine);
    ASSERT_TRUE(meeting.has_value()) << filesIn(engine.dataFolder()).join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(meeting->wav).fileName().endsWith(" x.wav")) << meeting->wav.toStdString();
    EXPECT_EQ(QFileInfo(meeting->wav).fileName().size(), QStringLiteral("yyyy-MM-dd HH.mm.ss x.wav").size());
    const qint64 speech = goForwardSpeech().size();
    // The accepted window runs from 14464 to 80000 bytes more than the speech, so a recording that
    // lost part of the speech or ran on too long falls outside it.
    EXPECT_GE(meeting->dataBytes, speech + (80000 - 65536)) << "the recorded length";
    EXPECT_LE(meeting->dataBytes, speech + 80000);
    EXPECT_EQ(meeting->text, "go forward ten meters\n");
    EXPECT_EQ(fileMode(meeting->wav), 0600);
    EXPECT_EQ(fileMode(engine.file("meetings")), 0700);
    // Looks through the whole data folder, so audio left behind elsewhere, even in a hidden file,
    // is found.
    for (const QString& file : filesIn(engine.dataFolder()))
        EXPECT_TRUE(file.startsWith("meetings/") || !file.contains(".wav")) << file.toStdString();
}

TEST(OndelMeeting, OneMicrophoneStreamFeedsADictationAndAMeetingAtOnce) {
    EngineProcess engine;
    REQUIRE_SPEECH(engine);
    auto& client = engine.client();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.meetingRecord(std::nullopt, done); }));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.startDictation(false, std::nullopt, std::nullopt, done); }));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    // The answer carries the recognised text, so the 75 s have to cover the recognition too.
    const auto dictated = awaitResult<QString>([&](auto done) { client.stopDictation(done); }, 75000);
    ASSERT_TRUE(dictated.has_value()) << dictated.error().description().toStdString();
    EXPECT_EQ(*dictated, "go forward ten meters");
    // The meeting goes on recording after the dictation has let the microphone go.
    EXPECT_EQ(meetingState(engine), "recording");
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.meetingStop(done); }));

    const auto meeting = finishedMeeting(engine);
    ASSERT_TRUE(meeting.has_value()) << filesIn(engine.dataFolder()).join(", ").toStdString();
    // The meeting must span both playings: the first shared with the dictation, the second after
    // it. The doubled sentence below shows that the dictation took no audio away from it.
    EXPECT_GE(meeting->dataBytes, 2 * goForwardSpeech().size() + 80000);
    EXPECT_EQ(meeting->text, "go forward ten meters go forward ten meters\n");
}

} // namespace
