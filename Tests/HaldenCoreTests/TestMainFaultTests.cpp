// The test main fails a test during which Qt reports a fault in our code or a critical message is logged.
#include "Support/ChildTestRun.h"

#include <QLoggingCategory>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(TestMainFaultChild, MakesAConnectionThatFails) {
    if (ChildTestRun::role() != QStringLiteral("failed-connection")) GTEST_SKIP() << "runs as a child process";
    QObject object;
    // A signal the object does not have: Qt warns "QObject::connect: No such signal".
    QObject::connect(&object, "2noSuchSignal()", &object, SLOT(deleteLater()));
}

TEST(TestMainFaultChild, StartsATimerFromAnotherThread) {
    if (ChildTestRun::role() != QStringLiteral("wrong-thread-timer")) GTEST_SKIP() << "runs as a child process";
    QTimer timer; // owned by the main thread
    // Qt warns "QObject::startTimer: Timers cannot be started from another thread".
    const std::unique_ptr<QThread> worker(QThread::create([&timer] { timer.start(1000); }));
    worker->start();
    worker->wait();
}

TEST(TestMainFaultChild, LogsACriticalMessage) {
    if (ChildTestRun::role() != QStringLiteral("critical")) GTEST_SKIP() << "runs as a child process";
    static const QLoggingCategory category("com.quorlin.HaldenCore.Test");
    qCCritical(category, "the save failed");
}

TEST(TestMainFaults, AFaultFailsTheTestThatCausedIt) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    struct Case {
        const char* test;
        const char* role;
        const char* report;
    };
    for (const Case& c : {Case{"MakesAConnectionThatFails", "failed-connection", "Qt reported a fault"},
                          Case{"StartsATimerFromAnotherThread", "wrong-thread-timer", "Qt reported a fault"},
                          Case{"LogsACriticalMessage", "critical", "Critical message logged"}}) {
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("TestMainFaultChild.") + QLatin1String(c.test), QLatin1String(c.role));
        ASSERT_TRUE(child.waitForFinished(60000)) << c.test;
        const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_NE(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.report))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  FAILED  ] TestMainFaultChild.") + QLatin1String(c.test)))
            << output.toStdString();
    }
}

} // namespace
