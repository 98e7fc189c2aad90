/*
 * Starts the running executable again with a filter for one test and a role in an environment
 * variable, which is how the child knows why it runs. The parent's call to runsInOwnProcess starts
 * that child, waits and checks its output; the same call in the child finds its role and returns
 * true.
 */
#include "Support/ChildTestRun.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ChildTestRun {

namespace {
const char* const roleVariable = "QUORLIN_CHILD_TEST_ROLE";
}

QString role() { return qEnvironmentVariable(roleVariable); }

void start(QProcess& process, const QString& testName, const QString& role, const QProcessEnvironment& env,
           const QStringList& wrapper) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // Offscreen unless the caller names another platform (a child that shows windows on the test's display).
    all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The caller's variables go in after the offscreen default so they can replace it, and the
    // role goes in last so they cannot replace that.
    for (const QString& key : env.keys()) all.insert(key, env.value(key));
    all.insert(QString::fromLatin1(roleVariable), role);
    process.setProcessEnvironment(all);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = wrapper;
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + testName;
    process.start(command.takeFirst(), command);
}

bool runsInOwnProcess(const QProcessEnvironment& env, const QStringList& wrapper) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name());
    const QString ownRole = QStringLiteral("own-process ") + name;
    // The role contains the full test name, so a child started for another purpose does not match.
    if (role() == ownRole) return true;
    QProcess child;
    start(child, name, ownRole, env, wrapper);
    const bool finished = child.waitForFinished(240000);
    if (!finished) child.kill();
    const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
    EXPECT_TRUE(finished) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    // The exit code alone is not enough: a filter that matches no test also exits with 0.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    return false;
}

} // namespace ChildTestRun
