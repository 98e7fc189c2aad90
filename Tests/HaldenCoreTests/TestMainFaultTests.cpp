// The test main fails a test during which Qt reports a fault in our code.
#include "Support/ChildTestRun.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

TEST(TestMainFaultChild, MakesAConnectionThatFails) {
    if (ChildTestRun::role() != QStringLiteral("failed-connection")) GTEST_SKIP() << "runs as a child process";
    QObject object;
    // A signal the object does not have: Qt warns "QObject::connect: No such signal".
    QObject::connect(&object, "2noSuchSignal()", &object, SLOT(deleteLater()));
}

TEST(TestMainFaults, AFailedConnectionFailsTheTestThatMadeIt) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("TestMainFaultChild.MakesAConnectionThatFails"),
                        QStringLiteral("failed-connection"));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_NE(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Qt reported a fault"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  FAILED  ] TestMainFaultChild.MakesAConnectionThatFails")))
        << output.toStdString();
}

} // namespace
