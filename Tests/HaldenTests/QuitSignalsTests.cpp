#include "Halden/App/QuitSignals.h"

#include "Support/ChildTestRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

// "quit-idle": the event loop runs and quits on the signal. "quit-busy": the main thread never comes back to
// its event loop, as in a start-up stuck on a silent service. The alarm ends a quit after 3 s.
TEST(QuitSignalsChild, WaitsForASignal) {
    const QString role = ChildTestRun::role();
    if (role != QStringLiteral("quit-idle") && role != QStringLiteral("quit-busy")) GTEST_SKIP() << "runs as a child process";
    QuitSignals quitSignals([] { QCoreApplication::quit(); }, 3);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (role == QStringLiteral("quit-busy")) std::this_thread::sleep_for(std::chrono::seconds(60));
    else QCoreApplication::exec();
}

// Signals within a second of the first are one request (a terminal's SIGINT to the process group, then a script's
// SIGTERM); a later one ends the process at once. What ended the process tells which path was taken.
TEST(QuitSignals, OneRequestPerBurstAndTheAlarmEndsABusyProcess) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    struct Signal {
        int number;
        int afterMs; // after the previous one
    };
    const struct {
        const char* name;
        const char* role;
        QList<Signal> signals_;
        int endedBy; // 0: a normal exit with status 0
    } cases[] = {
        {"idle: the normal quit", "quit-idle", {{SIGTERM, 0}}, 0},
        {"idle: Ctrl+C, then the script's SIGTERM", "quit-idle", {{SIGINT, 0}, {SIGTERM, 5}}, 0},
        {"busy: the alarm ends it", "quit-busy", {{SIGTERM, 0}}, SIGALRM},
        {"busy: two signals within a second are one request", "quit-busy", {{SIGINT, 0}, {SIGTERM, 200}}, SIGALRM},
        {"busy: a signal after a second ends it at once", "quit-busy", {{SIGTERM, 0}, {SIGTERM, 1500}}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("QuitSignalsChild.*"), QString::fromLatin1(c.role));
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n") && child.waitForReadyRead(10000)) output += child.readAll();
        ASSERT_TRUE(output.contains("ready\n")) << output.constData();
        for (const Signal& s : c.signals_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(s.afterMs));
            ::kill(pid_t(child.processId()), s.number);
        }
        const bool ended = child.waitForFinished(10000);
        if (!ended) child.kill(), child.waitForFinished();
        ASSERT_TRUE(ended) << "still running 10 s after the signals";
        if (c.endedBy == 0) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0) << child.readAll().constData();
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(child.exitCode(), c.endedBy) << "the signal that ended it";
        }
    }
}
