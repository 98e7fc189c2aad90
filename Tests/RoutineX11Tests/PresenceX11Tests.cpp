/*
 * Checks the presence readings against a live X server, once by reading LinuxPresenceReadings
 * directly and once through a PresenceMonitor that hands its samples to a callback. Input and
 * screen blanking are produced by separate programs, xdotool and xset, and a test skips when its
 * program is missing. Changes arrive with a delay, so the tests mostly poll with waitUntil.
 */
#include "Platform/Linux/LinuxPresenceReadings.h"
#include "RazidodOruzuvudi/PresenceMonitor.h"
#include "Support/TestFolders.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

LinuxPresenceReadings::Options displayOnly() {
    LinuxPresenceReadings::Options options; // the test's own X server, nothing else
    options.systemBus = QStringLiteral("unix:path=/nonexistent/system_bus_socket");
    options.sessionBus = QStringLiteral("unix:path=/nonexistent/session_bus_socket");
    options.soundServer = "unix:/nonexistent/native";
    return options;
}

// False also when the program cannot be started, runs over ten seconds or crashes; the exit code
// is only looked at after a normal exit.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(PresenceX11, IdleTimeGrowsAndInputResetsIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "no xdotool";
    LinuxPresenceReadings readings(displayOnly());
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}));
    const double first = readings.read().idleSeconds;
    QThread::msleep(1500);
    const double later = readings.read().idleSeconds;
    // The pause is 1.5 seconds, so asking for 1.0 leaves half a second of slack.
    EXPECT_GE(later - first, 1.0);

    // Idle time is first let up to 1.5 seconds, so a value below 1.0 afterwards can only come from
    // the new key press.
    ASSERT_TRUE(waitUntil([&] { return readings.read().idleSeconds >= 1.5; }));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}));
    EXPECT_LT(readings.read().idleSeconds, 1.0);
    EXPECT_FALSE(readings.read().displaysOff); // Xvfb has no display power control
}

TEST(PresenceX11, TheScreenSaverBlankingPutsTheDisplaysToSleep) {
    if (QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty()) GTEST_SKIP() << "no xset";
    auto readings = std::make_shared<LinuxPresenceReadings>(displayOnly());
    PresenceMonitor monitor(readings);
    monitor.setInterval(3600);
    QList<PresenceSignals> samples;
    // Set before start() so that the first sample is not missed.
    monitor.onSample = [&](const PresenceSignals& sample) { samples.append(sample); };
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return samples.size() == 1; }));
    EXPECT_FALSE(samples.last().displaysAsleep);

    ASSERT_TRUE(run(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("activate")}));
    ASSERT_TRUE(waitUntil([&] { return !samples.isEmpty() && samples.last().displaysAsleep; }));
    EXPECT_EQ(samples.last().presence(), PresenceState::away);
    ASSERT_TRUE(run(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("reset")}));
    ASSERT_TRUE(waitUntil([&] { return !samples.last().displaysAsleep; }));
    monitor.stop();
}

} // namespace
