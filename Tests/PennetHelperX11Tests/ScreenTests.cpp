/*
 * Runs the helper on a display and checks its JSON answers about permissions and screen capture.
 * The first two tests wait for the process to end and then parse its output, while the last reads
 * from the running process in order to time each line.
 */
#include "HelperRun.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

TEST(HelperOnADisplay, GrantsScreenCaptureAndKeyPosting) {
    const HelperOutcome run = runPennetHelper({"permissions"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    const QJsonObject report = run.object();
    EXPECT_EQ(report.value("screen-recording"), "granted");
    EXPECT_EQ(report.value("accessibility"), "granted");
    // The exact size makes the test fail when a key is added or dropped, including the two keys
    // not checked by name.
    EXPECT_EQ(report.size(), 4);
}

TEST(HelperOnADisplay, ProbesTheScreenAt64By40) {
    const HelperOutcome run = runPennetHelper({"sck-probe"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1) << run.out.toStdString();
    const QJsonObject line = run.object();
    EXPECT_EQ(line.value("screenshot"), "64x40");
    EXPECT_EQ(line.value("ok"), true);
    EXPECT_EQ(line.value("preflight"), true);
    EXPECT_EQ(line.value("shareableContent"), true);
    EXPECT_FALSE(line.contains("error"));
}

// Each line is read as it arrives: the probes are a second and a probe apart, so how many fit in the watch
// depends on how long a probe takes on this machine (at most one a second).
TEST(HelperOnADisplay, WatchingWritesALineEverySecondUntilTheTimeIsUp) {
    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {"sck-probe", "--watch", "3.5"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    QByteArray pending;
    // Output can remain buffered after the process has ended, so the loop goes on until both the
    // process and the buffer are done.
    while (helper.state() != QProcess::NotRunning || helper.bytesAvailable() > 0) {
        helper.waitForReadyRead(100);
        pending += helper.readAllStandardOutput();
        qsizetype end;
        // One read may bring several lines or part of one; complete lines are taken off and the
        // rest waits in `pending` for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
            EXPECT_EQ(line.value("ok"), true);
            arrivals.append(clock.elapsed());
            pending.remove(0, end + 1);
        }
        if (clock.elapsed() > 30000) break;
    }
    helper.waitForFinished(5000);
    EXPECT_EQ(helper.exitCode(), 0);
    ASSERT_GE(arrivals.size(), 2);
    // Probes at least a second apart can start at about 0, 1, 2 and 3 s within the 3.5 s, hence at
    // most four.
    ASSERT_LE(arrivals.size(), 4);
    for (int i = 1; i < arrivals.size(); ++i) {
        // Arrival is timed when the line is read, not when it is written, so a gap may measure
        // somewhat under a second.
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 900) << i;
        EXPECT_LE(arrivals[i] - arrivals[i - 1], 5000) << i;
    }
}

} // namespace
