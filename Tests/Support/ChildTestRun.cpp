#include "Support/ChildTestRun.h"

#include <QCoreApplication>

namespace ChildTestRun {

namespace {
const char* const roleVariable = "QUORLIN_CHILD_TEST_ROLE";
}

QString role() { return qEnvironmentVariable(roleVariable); }

void start(QProcess& process, const QString& testName, const QString& role, const QProcessEnvironment& env) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // Offscreen unless the caller names another platform (a child that shows windows on the test's display).
    all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& key : env.keys()) all.insert(key, env.value(key));
    all.insert(QString::fromLatin1(roleVariable), role);
    process.setProcessEnvironment(all);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
}

} // namespace ChildTestRun
