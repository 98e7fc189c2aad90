/*
 * Reads presence from sources built for the test: a private sound server with pacat as the other
 * program, and private system and session buses with a fake login manager. Each test starts from
 * isolated(), where no source answers, and puts in the addresses of those it needs. Readings are
 * taken on a pool thread through readInPool while the test thread keeps serving the fakes.
 * LockSources follows lock changes through a watch, and other tests check that connections go away
 * with a stopped monitor or a dead server.
 */
#include "Platform/Linux/LinuxPresenceReadings.h"
#include "Platform/Pulse/PulseMicrophone.h"
#include "RazidodOruzuvudi/PresenceMonitor.h"
#include "RazidodOruzuvudi/PresenceSampler.h"
#include "Support/FakeLoginManager.h"
#include "Support/PrivateSessionBus.h"
#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

// Nothing of the desktop's own: no X server, no buses, no sound server unless a test gives one.
LinuxPresenceReadings::Options isolated() {
    LinuxPresenceReadings::Options options;
    options.display = QStringLiteral(":9999");
    options.systemBus = QStringLiteral("unix:path=/nonexistent/system_bus_socket");
    options.sessionBus = QStringLiteral("unix:path=/nonexistent/session_bus_socket");
    options.soundServer = "unix:/nonexistent/native";
    return options;
}

// A reading taken on a worker thread, as the monitor takes it, while this thread keeps serving the fakes.
PresenceReading readInPool(LinuxPresenceReadings& readings) {
    // The lambda holds the readings by reference. result() blocks until the reading has ended,
    // even if the 10 s wait ran out before, so the reference does not outlive this call.
    QFuture<PresenceReading> future = QtConcurrent::run([&] { return readings.read(); });
    waitUntil([&] { return future.isFinished(); }, 10000);
    return future.result();
}

// pacat playing silence into, or recording from, a device of the private server.
class SoundClient {
public:
    SoundClient(const PrivateSoundServer& server, const char* mode, const char* device, const char* file) {
        // With --raw the bytes of the file are taken as samples, so /dev/zero is endless silence
        // and /dev/null swallows a recording. The client therefore runs until it is killed.
        m_process.start(QStringLiteral("pacat"), {QString::fromLatin1(mode), QStringLiteral("--raw"),
                                                  QStringLiteral("--server=") + QString::fromUtf8(server.server()),
                                                  QStringLiteral("--device=") + QString::fromLatin1(device),
                                                  QString::fromLatin1(file)});
        m_process.waitForStarted();
    }
    ~SoundClient() {
        // Killed and then waited for, so the process has ended before whatever was declared
        // earlier, such as the server, is torn down.
        m_process.kill();
        m_process.waitForFinished();
    }
    // Identifies the stream in a reading; it is 0 if pacat is not running.
    quint32 pid() const { return quint32(m_process.processId()); }

private:
    QProcess m_process;
};

TEST(LinuxPresenceReadings, NothingAnsweringMeansNothingSeen) {
    LinuxPresenceReadings readings(isolated());
    QElapsedTimer clock;
    clock.start();
    const PresenceReading reading = readInPool(readings);
    // With all four sources dead, the reading must still come back soon instead of sitting out
    // long connection time-outs.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(reading.idleSeconds, 0);
    EXPECT_FALSE(reading.displaysOff);
    EXPECT_TRUE(reading.inhibitors.isEmpty());
    EXPECT_TRUE(reading.playback.isEmpty());
    EXPECT_TRUE(reading.recording.isEmpty());
    auto watch = readings.watch({}); // no source to follow; nothing breaks
    EXPECT_NE(watch, nullptr);
}

TEST(LinuxPresenceReadings, StreamsOfOtherProgramsAreAudioAndAMicrophone) {
    if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty()) GTEST_SKIP() << "no pacat";
    // Null devices need no hardware. The sink also brings its own monitor source, "quiet.monitor",
    // which records what is being played and is not a microphone.
    PrivateSoundServer server({QStringLiteral("module-null-sink sink_name=quiet channels=2"),
                               QStringLiteral("module-null-source source_name=mic")});
    if (!server.running()) GTEST_SKIP() << "no private sound server: " << server.log().toStdString();
    LinuxPresenceReadings::Options options = isolated();
    options.soundServer = server.server();
    LinuxPresenceReadings readings(options);
    // Our own pid lets signalsFrom tell our recording from one made by another program.
    const OwnProcess own = OwnProcess::current();

    SoundClient player(server, "--playback", "quiet", "/dev/zero");
    SoundClient monitorRecording(server, "--record", "quiet.monitor", "/dev/null");
    // Opened inside the test process, so this stream carries our own pid. The recorder is kept in
    // a local so that the recording goes on through the checks below.
    auto ours = PulseRecorder::open({server.server(), "mic"}, [](QByteArray) {}, [] {});
    ASSERT_TRUE(ours.has_value());
    PresenceReading reading;
    // Clients appear on the server some time after they start, so readings are repeated until one
    // playback and two recordings are seen. The last reading is kept outside the lambda for the
    // checks that follow.
    ASSERT_TRUE(waitUntil([&] {
        reading = readInPool(readings);
        return reading.playback.size() == 1 && reading.recording.size() == 2;
    }, 10000));
    EXPECT_EQ(reading.playback[0], (PlaybackStream{player.pid(), false, false}));
    // The flag separates the two recordings: true for the one from the sink's monitor, false for
    // the one from the microphone.
    EXPECT_TRUE(reading.recording.contains(RecordingStream{monitorRecording.pid(), true}));
    EXPECT_TRUE(reading.recording.contains(RecordingStream{own.pid, false}));
    PresenceSignals sample = PresenceSampler::signalsFrom(reading, own, false, false);
    EXPECT_TRUE(sample.audioPlaying);
    EXPECT_FALSE(sample.micInUse); // only the output's monitor and our own recording

    // A third recording, from the microphone and by another process, is what turns micInUse on;
    // the two before it did not.
    SoundClient call(server, "--record", "mic", "/dev/null");
    ASSERT_TRUE(waitUntil([&] {
        reading = readInPool(readings);
        return reading.recording.size() == 3;
    }, 10000));
    EXPECT_TRUE(reading.recording.contains(RecordingStream{call.pid(), false}));
    EXPECT_TRUE(PresenceSampler::signalsFrom(reading, own, false, false).micInUse);
}

// Threads of this process with the given name (the sound server connection's loop is "threaded-ml").
int threadsNamed(const QByteArray& name) {
    int count = 0;
    // Linux lists each thread of a process under /proc/self/task and keeps its name in comm,
    // followed by a newline, hence the trimming.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += readFileBytes(QStringLiteral("/proc/self/task/%1/comm").arg(task)).trimmed() == name ? 1 : 0;
    return count;
}

TEST(LinuxPresenceReadings, AStoppedMonitorLeavesNoSoundServerConnectionOrThreadBehind) {
    if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty()) GTEST_SKIP() << "no pacat";
    PrivateSoundServer server;
    if (!server.running()) GTEST_SKIP() << "no private sound server";
    LinuxPresenceReadings::Options options = isolated();
    options.soundServer = server.server();
    auto readings = std::make_shared<LinuxPresenceReadings>(options);
    // Other code in the test process may have such a thread already, so the checks compare with
    // this count and not with zero.
    const int before = threadsNamed("threaded-ml");
    QThreadPool pool;
    PresenceMonitor monitor(readings, &pool);
    // With an interval this long no tick falls into the test, so each start accounts for exactly
    // one sample.
    monitor.setInterval(3600);
    int samples = 0;
    monitor.onSample = [&](const PresenceSignals&) { ++samples; };
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return samples == 1; }, 10000));
    EXPECT_TRUE(readings->holdsSoundServer());
    EXPECT_EQ(threadsNamed("threaded-ml"), before + 1);
    monitor.stop();
    // The connection is let go some time after stop() returns, so both signs are polled: the
    // readings no longer hold it, and its thread has ended.
    EXPECT_TRUE(waitUntil([&] { return !readings->holdsSoundServer() && threadsNamed("threaded-ml") == before; }, 10000));
    // Started again, it connects again.
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return samples == 2; }, 10000));
    EXPECT_TRUE(readings->holdsSoundServer());
    monitor.stop();
    // Work still in the pool ends here, before the locals it may use are destroyed.
    pool.waitForDone();
}

TEST(LinuxPresenceReadings, ASoundServerThatGoesAwayLeavesNothingSeen) {
    if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty()) GTEST_SKIP() << "no pacat";
    // Held by pointer so that the server can be ended in the middle of the test while the readings
    // live on.
    auto server = std::make_unique<PrivateSoundServer>();
    if (!server->running()) GTEST_SKIP() << "no private sound server";
    LinuxPresenceReadings::Options options = isolated();
    options.soundServer = server->server();
    LinuxPresenceReadings readings(options);
    {
        SoundClient player(*server, "--playback", "quiet", "/dev/zero");
        // The readings must have seen the stream once; otherwise the empty playback later would
        // also pass without any connection ever made.
        ASSERT_TRUE(waitUntil([&] { return readInPool(readings).playback.size() == 1; }, 10000));
    }
    server.reset();
    QElapsedTimer clock;
    clock.start();
    const PresenceReading reading = readInPool(readings);
    // The lost connection has to be noticed quickly, and the old stream must not be reported from
    // memory. The second reading below shows that the state after the loss is stable too.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(reading.playback.isEmpty());
    EXPECT_TRUE(readInPool(readings).playback.isEmpty());
}

// Gives each test two private buses, a fake login manager on the system one and readings pointed
// at both. The watch is made by startWatching() only where a test wants it, and its lock changes
// gather in states.
class LockSources : public testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure here keeps the test body from running, but TearDown still
        // runs, so the pointers may be null there.
        if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
        systemAddress = systemBus.start();
        sessionAddress = sessionBus.start();
        ASSERT_FALSE(systemAddress.isEmpty());
        ASSERT_FALSE(sessionAddress.isEmpty());
        login = std::make_unique<FakeLoginManager>(systemAddress);
        ASSERT_TRUE(login->ready());
        LinuxPresenceReadings::Options options = isolated();
        options.systemBus = systemAddress;
        options.sessionBus = sessionAddress;
        readings = std::make_unique<LinuxPresenceReadings>(options);
    }
    void TearDown() override {
        // The watch goes before the readings that made it, and both before the login manager. The
        // buses are members and last until the fixture itself is destroyed.
        watch.reset();
        readings.reset();
        login.reset();
    }
    void startWatching() {
        PresenceReadings::Handlers handlers;
        handlers.screenLock = [this](bool locked) { states.append(locked); };
        watch = readings->watch(std::move(handlers));
    }
    // The watch follows the session once logind has named it: send until the first change arrives.
    bool arrives(const std::function<void()>& send, bool expected) {
        // With two states so far, send() is repeated on each poll until a third arrives, and then
        // the newest one must match. Repeated sends may deliver the same change more than once, so
        // the last entry is compared and not a fixed position.
        const qsizetype before = states.size();
        return waitUntil([&] {
            if (states.size() == before) send();
            return states.size() > before && states.last() == expected;
        });
    }

    PrivateSessionBus systemBus;
    PrivateSessionBus sessionBus;
    QString systemAddress;
    QString sessionAddress;
    std::unique_ptr<FakeLoginManager> login;
    std::unique_ptr<LinuxPresenceReadings> readings;
    std::unique_ptr<PresenceWatch> watch;
    QList<bool> states;
};

TEST_F(LockSources, InhibitorsComeFromTheLoginManager) {
    // The list must come back unfiltered, in order and with all fields equal, the delaying sleep
    // inhibitor included.
    const QList<PowerInhibitor> table{
        {QStringLiteral("idle"), QStringLiteral("Totem"), QStringLiteral("Playing a film"), QStringLiteral("block"), 1000, 77},
        {QStringLiteral("sleep"), QStringLiteral("NetworkManager"), QStringLiteral("Sleep"), QStringLiteral("delay"), 0, 78},
    };
    login->setInhibitors(table);
    EXPECT_EQ(readInPool(*readings).inhibitors, table);
}

TEST_F(LockSources, TheSessionsLockUnlockAndLockedHintReachTheWatch) {
    startWatching();
    // Signals and hint are tried one after the other, each going to locked and back, so neither
    // can hide behind the other.
    ASSERT_TRUE(arrives([&] { login->sendLock(true); }, true));
    ASSERT_TRUE(arrives([&] { login->sendLock(false); }, false));
    ASSERT_TRUE(arrives([&] { login->sendLockedHint(true); }, true));
    ASSERT_TRUE(arrives([&] { login->sendLockedHint(false); }, false));
}

TEST_F(LockSources, TheScreenSaverOfAnySenderLocks) {
    startWatching();
    // A second connection to the session bus, so the signal comes from a sender that has nothing
    // to do with the readings.
    QDBusConnection other = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("light-locker"));
    const auto activeChanged = [&](bool active) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        other.send(signal);
    };
    ASSERT_TRUE(arrives([&] { activeChanged(true); }, true));
    ASSERT_TRUE(arrives([&] { activeChanged(false); }, false));
    // Qt keeps a named connection registered until it is disconnected by name; leaving the scope
    // is not enough.
    QDBusConnection::disconnectFromBus(QStringLiteral("light-locker"));
}

TEST_F(LockSources, NothingArrivesOnceTheWatchIsGone) {
    startWatching();
    // Shows first that changes do arrive; silence after the reset would mean nothing if they never
    // had.
    ASSERT_TRUE(arrives([&] { login->sendLock(true); }, true));
    watch.reset();
    const qsizetype before = states.size();
    login->sendLock(false);
    login->sendLockedHint(false);
    // The condition never holds, so this simply lets 200 ms pass in which a late signal could
    // still come in.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(states.size(), before);
}

} // namespace
