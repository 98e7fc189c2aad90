/*
 * Plays cues into the null sink of a private PulseAudio server and measures what comes out of its
 * monitor: when sounds begin, how loud they are and when they stop. Each playing test starts the
 * server, then the recording, then the player, because a recording started later could miss the
 * first onset. One test moves the player into a child process so that it or the server can be
 * frozen in mid-cue. The last test needs no server and inspects the mixed samples directly.
 */
#include "Platform/Pulse/CuePlayer.h"
#include "Platform/Pulse/PulseMicrophone.h"
#include "Platform/Pulse/PulseSession.h"

#include "Support/ChildTestRun.h"
#include "Support/OutputRecording.h"
#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <pulse/pulseaudio.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <csignal>

namespace {

QString soundFile(const QString& set, const QString& cue) {
    return QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Sources/HaldenCore/Resources/Sounds/%1/%2.wav").arg(set, cue);
}

// An argument with a slash is taken as a folder, any other as the name of a bundled set. The
// offsets are seconds from the start of the preview, and the tests expect the same numbers back as
// onsets.
QList<CuePlayer::Cue> preview(const QString& folderOrSet) {
    const auto file = [&](const char* cue) {
        return folderOrSet.contains(u'/') ? QDir(folderOrSet).filePath(QString::fromLatin1(cue) + ".wav")
                                          : soundFile(folderOrSet, QString::fromLatin1(cue));
    };
    return {{file("start"), 0.0}, {file("stop"), 1.4}, {file("done"), 2.1}};
}

// A 16-bit mono WAV file of a steady tone.
void writeTone(const QString& path, double seconds, int rate = 22050) {
    const qint32 frames = qint32(seconds * rate);
    QByteArray wav("RIFF");
    // The length is passed explicitly because these bytes often contain zeros, which would end a C
    // string early.
    const auto le32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    const auto le16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    // The RIFF size counts all that follows it: 4 bytes for WAVE, 24 for the format chunk and 8
    // for the data header, plus two bytes a frame. A tone of 0.1 s at 8000 Hz has 800 frames,
    // giving 36 + 1600 = 1636.
    le32(36 + frames * 2);
    wav += "WAVEfmt ";
    // In order: chunk length, PCM format, one channel, frames per second, bytes per second, bytes
    // per frame and bits per sample. The rates have to agree with the two-byte mono frames written
    // below.
    le32(16), le16(1), le16(1), le32(rate), le32(rate * 2), le16(2), le16(16);
    wav += "data";
    le32(frames * 2);
    for (qint32 i = 0; i < frames; ++i) le16(quint16(qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate)))));
    writeFileBytes(path, wav);
}

// A private server whose null sink never rewinds, so its monitor records every sample a stream plays: a rewind at a
// stream's start plays again a moment the monitor may already have handed to the recording, which would then miss
// the beginning of the first cue.
class CueServer : public PrivateSoundServer {
public:
    // The sink's name decides that of its monitor, "quiet.monitor", which the recordings open.
    CueServer() : PrivateSoundServer({QStringLiteral("module-null-sink sink_name=quiet channels=2 norewinds=1")}) {}
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself.
#define REQUIRE_SERVER(server)                                                                                      \
    if (!(server).running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << (server).log().toStdString()

// Onsets count from the first sound, not from the start of the recording, so the first is expected
// at 0.0. Each may be off by 20 ms: a cue due at 1.4 s passes between 1.38 and 1.42. The size is
// asserted first to keep the indexing in range.
void expectOnsets(const QList<double>& onsets, const QList<double>& expected) {
    ASSERT_EQ(onsets.size(), expected.size()) << ::testing::PrintToString(onsets);
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_NEAR(onsets[i], expected[i], 0.020) << "cue " << i;
}

TEST(CuePlayer, AFullPreviewHasItsThreeOnsetsAndSaysWhenItIsDone) {
    CueServer server;
    REQUIRE_SERVER(server);
    OutputRecording output(server.server(), "quiet.monitor");
    ASSERT_TRUE(output.recording()) << output.error();
    CuePlayer player(server.server());
    // Atomic, so that the callback may set it from another thread while the test polls it.
    std::atomic<bool> finished{false};
    ASSERT_TRUE(player.play(preview("classic"), 1.0, [&] { finished = true; }));
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 10000));
    // The recording runs on a little after the end is reported, so that it takes in the tail of
    // the preview and any onset too many.
    ASSERT_TRUE(output.waitUntilSeconds(output.seconds() + 0.3));
    expectOnsets(output.onsets(), {0.0, 1.4, 2.1});
}

TEST(CuePlayer, AMissingFileLeavesAGapAndTheOtherCuesKeepTheirTimes) {
    CueServer server;
    REQUIRE_SERVER(server);
    QTemporaryDir set;
    for (const char* cue : {"start", "stop"}) ASSERT_TRUE(QFile::copy(soundFile("wood", cue), set.filePath(QString(cue) + ".wav")));
    // The file exists but holds no sound, so this covers a cue that cannot be decoded rather than
    // one that is absent.
    writeFileBytes(set.filePath("done.wav"), "not a sound");
    OutputRecording output(server.server(), "quiet.monitor");
    ASSERT_TRUE(output.recording()) << output.error();
    CuePlayer player(server.server());
    std::atomic<bool> finished{false};
    ASSERT_TRUE(player.play(preview(set.path()), 1.0, [&] { finished = true; }));
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 10000));
    ASSERT_TRUE(output.waitUntilSeconds(output.seconds() + 1.0)); // past where the done cue would sound
    expectOnsets(output.onsets(), {0.0, 1.4});

    // With two cues now absent and the third unreadable, nothing can be loaded, and play reports
    // that by returning false.
    QFile::remove(set.filePath("start.wav"));
    QFile::remove(set.filePath("stop.wav"));
    EXPECT_FALSE(player.play(preview(set.path()), 1.0)) << "nothing to play";
    EXPECT_FALSE(player.isPlaying());
}

// The player of the stall test, in a process of its own that the test can hold up: plays the full classic preview on
// the server it is given and ends once it has been played.
TEST(CuePlayer, PlaysAPreviewForTheStallTest) {
    // In an ordinary run of the suite the role is not set to this value, so the test does its work
    // only when the stall test starts it.
    if (ChildTestRun::role() != QStringLiteral("cue-player")) GTEST_SKIP() << "runs as a child process";
    CuePlayer player(qgetenv("QUORLIN_CUE_SERVER"));
    std::atomic<bool> finished{false};
    ASSERT_TRUE(player.play(preview("classic"), 1.0, [&] { finished = true; }));
    // The process has to live until playback has ended, since its exit would cut the stream off.
    // Its exit code then tells the parent whether these checks passed.
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 10000));
}

enum class Held { soundServer, player };

const char* name(Held held) { return held == Held::soundServer ? "SoundServer" : "Player"; }
// GoogleTest finds this function by the argument's type and uses it to print the parameter in its
// messages.
void PrintTo(Held held, std::ostream* out) { *out << name(held); }

// A busy machine holds up the playing process or the sound server for longer than the sound server's latency;
// the cue that sounds goes on after the pause and the later cues keep their times.
class CuePlayerHeldUp : public ::testing::TestWithParam<Held> {};

TEST_P(CuePlayerHeldUp, WhileTheFirstCueSoundsShiftsNoLaterCue) {
    // A child runs this same test program, and it must not start children of its own.
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    CueServer server;
    REQUIRE_SERVER(server);
    OutputRecording output(server.server(), "quiet.monitor");
    ASSERT_TRUE(output.recording()) << output.error();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORLIN_CUE_SERVER"), QString::fromUtf8(server.server()));
    QProcess player;
    ChildTestRun::start(player, QStringLiteral("CuePlayer.PlaysAPreviewForTheStallTest"), QStringLiteral("cue-player"), env);
    ASSERT_TRUE(player.waitForStarted(5000));
    // Waiting for recorded sound puts the hold inside the first cue rather than before playback.
    ASSERT_TRUE(waitUntil([&] { return output.lastSound() > 0; }, 10000)) << "the first cue sounds";

    const pid_t held = pid_t(GetParam() == Held::soundServer ? server.pid() : player.processId());
    // SIGSTOP cannot be caught or ignored, so the whole process freezes with all its threads until
    // SIGCONT.
    ASSERT_EQ(::kill(held, SIGSTOP), 0);
    QThread::msleep(250); // the length of the hold, far past the server's latency
    ASSERT_EQ(::kill(held, SIGCONT), 0);

    ASSERT_TRUE(player.waitForFinished(15000));
    EXPECT_EQ(player.exitCode(), 0) << player.readAll().toStdString();
    ASSERT_TRUE(output.waitUntilSeconds(output.seconds() + 0.3));
    // If the hold of 0.25 s pushed the later cues back, the second would come near 1.65 s instead
    // of 1.4, far outside the 20 ms allowed.
    expectOnsets(output.onsets(), {0.0, 1.4, 2.1});
}

// The generator makes the test names end in SoundServer and Player instead of an index.
INSTANTIATE_TEST_SUITE_P(, CuePlayerHeldUp, ::testing::Values(Held::soundServer, Held::player),
                         [](const auto& info) { return name(info.param); });

TEST(CuePlayer, TheVolumeScalesThePeakLevel) {
    CueServer server;
    REQUIRE_SERVER(server);
    CuePlayer player(server.server());
    QList<int> peaks;
    for (double volume : {1.0, 0.25}) {
        // A new recording for each volume keeps the louder first peak out of the second reading,
        // while the same player serves both.
        OutputRecording output(server.server(), "quiet.monitor");
        ASSERT_TRUE(output.recording()) << output.error();
        std::atomic<bool> finished{false};
        ASSERT_TRUE(player.play({{soundFile("classic", "start"), 0}}, volume, [&] { finished = true; }));
        ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 5000));
        ASSERT_TRUE(output.waitUntilSeconds(output.seconds() + 0.2));
        peaks.append(output.peak());
    }
    // Rules out silence before the division. A first peak of 20000 would then require a second
    // between 4600 and 5400.
    ASSERT_GT(peaks[0], 1000);
    EXPECT_NEAR(double(peaks[1]) / peaks[0], 0.25, 0.02);
}

// The cue streams the server plays.
int cueStreams(PulseSession& session) {
    // Everything the C callback needs travels through its one data pointer. This lives on the
    // stack, which holds as long as the wait below lasts.
    struct Count {
        pa_threaded_mainloop* loop;
        int streams = 0;
        bool ended = false;
    } count{session.loop()};
    // It captures nothing, so it converts to the plain function pointer PulseAudio takes. It is
    // called once for each stream and then once more without info and with `eol` set; an error
    // also sets `eol`, so the wait ends either way.
    const auto listed = [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        auto* c = static_cast<Count*>(data);
        if (info && info->name && qstrcmp(info->name, "Cue") == 0) ++c->streams;
        if (eol) c->ended = true;
        pa_threaded_mainloop_signal(c->loop, 0);
    };
    // The session is reused for many polls, so each query gets its own five seconds.
    session.restartDeadline(5000);
    // A failed query gives -1, which the caller, waiting for 0, cannot mistake for a server
    // without cue streams.
    if (!session.run([&] { return pa_context_get_sink_input_info_list(session.context(), listed, &count); },
                     [&] { return count.ended; }))
        return -1;
    return count.streams;
}

TEST(CuePlayer, StopSilencesAtOnce) {
    CueServer server;
    REQUIRE_SERVER(server);
    QTemporaryDir dir;
    writeTone(dir.filePath("long.wav"), 3.0);
    OutputRecording output(server.server(), "quiet.monitor");
    ASSERT_TRUE(output.recording()) << output.error();
    PulseSession watch(server.server(), 5000);
    ASSERT_TRUE(watch.ready());
    CuePlayer player(server.server());
    bool finished = false;
    ASSERT_TRUE(player.play({{dir.filePath("long.wav"), 0}}, 1.0, [&] { finished = true; }));
    ASSERT_TRUE(waitUntil([&] { return output.lastSound() > 0; }, 5000)) << "the tone sounds";
    const double toneStart = output.firstSound();
    // At least 0.3 s of tone is heard before the stop, so playback is well under way and most of
    // the 3 s is still to come.
    ASSERT_TRUE(waitUntil([&] { return output.lastSound() > toneStart + 0.3; }, 5000));
    player.stop();
    EXPECT_FALSE(player.isPlaying());

    // The server drops the stream some time after stop returns, so silence is measured from the
    // moment the stream has gone from its list.
    ASSERT_TRUE(waitUntil([&] { return cueStreams(watch) == 0; }, 5000)) << "the server lets the stream go";
    // The recording may lag behind the server; it has to catch up before its position can mark
    // that moment.
    ASSERT_TRUE(output.catchUp());
    const double gone = output.seconds();
    ASSERT_TRUE(output.waitUntilSeconds(gone + 1.0));
    // The resampling of the recording may carry the last few samples on.
    EXPECT_LT(output.lastSound(), gone + 0.005) << "nothing sounds once the server has let the stream go";
    // The limit leaves a slow machine time to notice and stop the tone, yet is well short of the
    // full 3 s.
    EXPECT_LT(output.lastSound() - toneStart, 2.0) << "the rest of the 3 s tone is dropped, not played out";
    EXPECT_FALSE(finished) << "a stopped sound is not reported as played";
}

TEST(CuePlayer, MixingPlacesEachCueAtItsOffsetAtTheFirstFilesRate) {
    QTemporaryDir dir;
    writeTone(dir.filePath("a.wav"), 0.1, 8000);
    writeTone(dir.filePath("other-rate.wav"), 0.1, 16000);
    // The first file in the list sets the rate, even though the second sounds earlier. The missing
    // one adds no length, or its offset of 3 s would stretch the mix to 24000 samples.
    const CuePlayer::Mix mix = CuePlayer::mix({{dir.filePath("a.wav"), 0.5}, {dir.filePath("other-rate.wav"), 0},
                                               {dir.filePath("missing.wav"), 3}}, 0.5);
    EXPECT_EQ(mix.rate, 8000);
    // The offset of 0.5 s is 4000 samples at 8000 Hz and the 0.1 s tone adds 800. The other tone,
    // converted from 16000 Hz, fills about the first 800.
    ASSERT_EQ(mix.samples.size(), 4000 + 800);
    // This is the last sample before the later cue, and it lies in the silent gap between the two.
    EXPECT_EQ(mix.samples[3999], 0.0f);
    float peak = 0;
    for (float s : mix.samples) peak = std::max(peak, std::abs(s));
    // The tone's amplitude of 12000 is about 0.366 of full scale, and the volume of 0.5 halves it
    // to about 0.183.
    EXPECT_NEAR(peak, 0.5f * 12000 / 32768, 0.01);
}

} // namespace
