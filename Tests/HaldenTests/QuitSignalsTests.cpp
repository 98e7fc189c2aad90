#include "Halden/App/QuitSignals.h"

#include "Support/ChildTestRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

// "quit-idle": the event loop runs and quits on the signal. "quit-busy": the main thread never comes back to
// its event loop, as in a start-up stuck on a silent service.
TEST(QuitSignalsChild, WaitsForASignal) {
    const QString role = ChildTestRun::role();
    if (role != QStringLiteral("quit-idle") && role != QStringLiteral("quit-busy")) GTEST_SKIP() << "runs as a child process";
    QuitSignals quitSignals([] { QCoreApplication::quit(); }, 1);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (role == QStringLiteral("quit-busy")) std::this_thread::sleep_for(std::chrono::seconds(60));
    else QCoreApplication::exec();
}

TEST(QuitSignals, SigtermEndsTheProcessWhileTheMainThreadIsBusy) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    const struct {
        const char* name;
        const char* role;
        int signalCount;
        bool normalExit;
        qint64 minMs, maxMs; // from the first signal to the end
    } cases[] = {
        {"idle: the normal quit", "quit-idle", 1, true, 0, 1500},
        {"busy: the alarm ends it", "quit-busy", 1, false, 800, 3000},
        {"busy: a second signal ends it at once", "quit-busy", 2, false, 0, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("QuitSignalsChild.*"), QString::fromLatin1(c.role));
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n") && child.waitForReadyRead(10000)) output += child.readAll();
        ASSERT_TRUE(output.contains("ready\n")) << output.constData();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < c.signalCount; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid_t(child.processId()), SIGTERM);
        }
        const bool ended = child.waitForFinished(10000);
        const qint64 elapsed = clock.elapsed();
        if (!ended) child.kill(), child.waitForFinished();
        ASSERT_TRUE(ended) << "still running 10 s after SIGTERM";
        EXPECT_EQ(child.exitStatus() == QProcess::NormalExit, c.normalExit);
        if (c.normalExit) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
        }
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LE(elapsed, c.maxMs);
    }
}
