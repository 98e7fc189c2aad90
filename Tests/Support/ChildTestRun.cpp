#include "Support/ChildTestRun.h"

#include <QCoreApplication>

namespace ChildTestRun {

namespace {
const char* const roleVariable = "QUORLIN_CHILD_TEST_ROLE";
}

QString role() { return qEnvironmentVariable(roleVariable); }

void start(QProcess& process, const QString& testName, const QString& role, const QProcessEnvironment& env) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) all.insert(key, env.value(key));
    all.insert(QString::fromLatin1(roleVariable), role);
    all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(all);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
}

} // namespace ChildTestRun
