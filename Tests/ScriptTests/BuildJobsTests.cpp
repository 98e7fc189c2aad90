// scripts/run and scripts/test build with QUORLIN_JOBS parallel jobs when it is set, else one per processor. A
// cmake on the search path records the scripts' calls and fails the build, which ends either script there.
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Trimmed so that it can be compared with the number captured from the command line; it is empty
// if nproc cannot run.
QString processorCount() {
    QProcess nproc;
    nproc.start(QStringLiteral("nproc"), {});
    nproc.waitForFinished(10000);
    return QString::fromLatin1(nproc.readAllStandardOutput()).trimmed();
}

// The arguments of each call the script made to cmake, one line each.
QStringList cmakeCalls(const QString& script, const std::optional<QString>& jobs) {
    QTemporaryDir work;
    const QString bin = work.filePath(QStringLiteral("bin"));
    const QString calls = work.filePath(QStringLiteral("calls"));
    QDir().mkpath(bin);
    // Appends its arguments to the log as one line and fails only for a call with --build. The
    // configure call succeeds, so the script goes on to the build. The spaces around $* let
    // --build match as a whole word in first place too.
    writeFileBytes(bin + QStringLiteral("/cmake"), "#!/bin/sh\n"
                                                   "printf '%s\\n' \"$*\" >> \"$CMAKE_CALLS\"\n"
                                                   "case \" $* \" in *\" --build \"*) exit 1;; esac\n");
    // Without the execute permission the path search would pass over this file and find the real
    // cmake.
    QFile::setPermissions(bin + QStringLiteral("/cmake"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder goes in front so that its cmake wins, and the old path stays so that the scripts
    // find their other tools.
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CMAKE_CALLS"), calls);
    env.insert(QStringLiteral("QUORLIN_BUILD_DIR"), work.filePath(QStringLiteral("build")));
    // A value inherited from the caller's environment would otherwise spoil the unset case.
    env.remove(QStringLiteral("QUORLIN_JOBS"));
    if (jobs) env.insert(QStringLiteral("QUORLIN_JOBS"), *jobs);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/scripts/") + script, {});
    const bool ended = run.waitForFinished(120000);
    // The second wait lets the killed process end before its output is read.
    if (!ended) run.kill(), run.waitForFinished();
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_TRUE(ended) << output.toStdString();
    EXPECT_NE(run.exitCode(), 0) << "the failed build ends the script\n" << output.toStdString();
    return QString::fromUtf8(readFileBytes(calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(BuildScripts, BuildWithQuorlinJobsWhenItIsSetElseOnePerProcessor) {
    struct Case {
        const char* script;
        std::optional<QString> jobs;
        QString parallel;
    };
    const QList<Case> cases = {
        {"run", QStringLiteral("3"), QStringLiteral("3")},
        {"run", std::nullopt, processorCount()},
        {"test", QStringLiteral("3"), QStringLiteral("3")},
        {"test", std::nullopt, processorCount()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("scripts/") + c.script + " QUORLIN_JOBS=" + (c.jobs ? c.jobs->toStdString() : "(unset)"));
        const QStringList calls = cmakeCalls(QString::fromLatin1(c.script), c.jobs);
        // Leaves out the configure calls; exactly one build call must remain.
        const QStringList builds = calls.filter(QStringLiteral("--build "));
        ASSERT_EQ(builds.size(), 1) << calls.join(QLatin1Char('\n')).toStdString();
        static const QRegularExpression jobsArgument(QStringLiteral("--parallel (\\S+)"));
        // For "--build x --parallel 3" the capture is "3". Without the argument it is empty, and
        // the comparison fails.
        EXPECT_EQ(jobsArgument.match(builds.first()).captured(1).toStdString(), c.parallel.toStdString()) << builds.first().toStdString();
    }
}

} // namespace
