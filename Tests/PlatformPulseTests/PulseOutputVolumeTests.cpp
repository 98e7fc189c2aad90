#include "Platform/Pulse/PulseOutputVolume.h"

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

// A PulseAudio daemon of this test only: its own runtime folder, one null sink, one socket.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                  QStringLiteral("--disable-shm"), QStringLiteral("-L"),
                                  QStringLiteral("module-null-sink sink_name=quiet channels=2"), QStringLiteral("-L"),
                                  QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket()});
        waitUntil([&] { return QFile::exists(socket()) || m_process.state() == QProcess::NotRunning; }, 5000);
    }
    ~PrivateSoundServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool running() const { return m_process.state() == QProcess::Running && QFile::exists(socket()); }
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    QByteArray server() const { return "unix:" + socket().toUtf8(); }
    QString log() { return QString::fromUtf8(m_process.readAll()); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

TEST(PulseOutputVolume, ReadsLowersAndRestoresTheDefaultSink) {
    PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << server.log().toStdString();
    PulseOutputVolume volume(2000, server.server());

    auto state = volume.outputState();
    ASSERT_TRUE(state.has_value()) << state.error().description().toStdString();
    EXPECT_FALSE(state->isMuted);
    const float original = state->volume;
    EXPECT_GT(original, 0.0f);

    ASSERT_TRUE(volume.setVolume(0.2f, state->deviceID).has_value());
    auto lowered = volume.outputState();
    ASSERT_TRUE(lowered.has_value());
    EXPECT_EQ(lowered->deviceID, state->deviceID);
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
    PulseOutputVolume volume(2000, "unix:" + nowhere.filePath(QStringLiteral("none")).toUtf8());
    QElapsedTimer clock;
    clock.start();
    const auto state = volume.outputState();
    EXPECT_FALSE(state.has_value());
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
    EXPECT_GE(clock.elapsed(), 550);
}

} // namespace
