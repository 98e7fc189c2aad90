/*
 * Reads and changes the default sink of a private PulseAudio server, then repeats the calls where
 * no server can reply. A read yields the device ID that a volume write has to name, while muting
 * takes no ID. Failures come back as results without a value, and the last two tests also measure
 * how long they take.
 */
#include "Platform/Pulse/PulseOutputVolume.h"

#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(PulseOutputVolume, ReadsLowersAndRestoresTheDefaultSink) {
    PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << server.log().toStdString();
    PulseOutputVolume volume(2000, server.server());

    auto state = volume.outputState();
    ASSERT_TRUE(state.has_value()) << state.error().description().toStdString();
    EXPECT_FALSE(state->isMuted);
    // Kept so that the last write can put the sink back to the level it started with.
    const float original = state->volume;
    EXPECT_GT(original, 0.0f);

    ASSERT_TRUE(volume.setVolume(0.2f, state->deviceID).has_value());
    // The first state is a snapshot, so the effect of a write shows only in a new read.
    auto lowered = volume.outputState();
    ASSERT_TRUE(lowered.has_value());
    EXPECT_EQ(lowered->deviceID, state->deviceID);
    // PulseAudio keeps a volume as an integer step, so a float need not come back bit for bit;
    // 0.198 to 0.202 passes for 0.2.
    EXPECT_NEAR(lowered->volume, 0.2f, 0.002f);

    ASSERT_TRUE(volume.setVolume(original, state->deviceID).has_value());
    EXPECT_NEAR(volume.outputState()->volume, original, 0.002f);

    // A device that is not there is a failed write, not a crash.
    EXPECT_FALSE(volume.setVolume(0.5f, 4242).has_value());
}

TEST(PulseOutputVolume, MutesAndUnmutesTheDefaultSink) {
    PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << server.log().toStdString();
    PulseOutputVolume volume(2000, server.server());
    ASSERT_TRUE(volume.setMuted(true).has_value());
    EXPECT_TRUE(volume.outputState()->isMuted);
    ASSERT_TRUE(volume.setMuted(false).has_value());
    EXPECT_FALSE(volume.outputState()->isMuted);
}

TEST(PulseOutputVolume, NoServerIsAFailedReadWithinTheTimeOut) {
    QTemporaryDir nowhere;
    // The path lies in a fresh, empty folder, so there is no socket to connect to.
    PulseOutputVolume volume(2000, "unix:" + nowhere.filePath(QStringLiteral("none")).toUtf8());
    QElapsedTimer clock;
    clock.start();
    const auto state = volume.outputState();
    EXPECT_FALSE(state.has_value());
    // The time-out of 2000 ms plus 500 ms of slack for a busy machine.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(volume.setVolume(0.3f, 0).has_value());
}

TEST(PulseOutputVolume, AServerThatNeverAnswersEndsAsAFailureAfterTheTimeOut) {
    QTemporaryDir dir;
    QLocalServer silent; // accepts connections and never says a word
    ASSERT_TRUE(silent.listen(dir.filePath(QStringLiteral("silent"))));
    PulseOutputVolume volume(300, "unix:" + dir.filePath(QStringLiteral("silent")).toUtf8());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(volume.outputState().has_value());
    EXPECT_FALSE(volume.setVolume(0.2f, 0).has_value());
    EXPECT_LT(clock.elapsed(), 1500);
    // Each of the two calls waits out its own 300 ms, about 600 in all. The lower bound of 550
    // shows that both waited: had the write failed at once after the read, the total would be near
    // 300.
    EXPECT_GE(clock.elapsed(), 550);
}

} // namespace
