/*
 * Runs each git command in its own QProcess and reports the end to the log and to an optional
 * callback. Process and timer belong to a single run, so runs can overlap without sharing state. A
 * run ends by exiting, by failing to start or by timing out, and a shared flag lets the first of
 * these decide the outcome.
 */
#include "CommandPalette/Integrations/GitRunner.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGit, "com.quorlin.app.ModuleCoordinator")

GitRunner::GitRunner(QObject* parent) : QObject(parent) {}

void GitRunner::run(const QStringList& arguments, const QString& folder, const QString& label,
                    std::function<void(bool)> completion) {
    auto* process = new QProcess(this);
    process->setProgram(m_executable);
    process->setArguments(QStringList{QStringLiteral("-C"), folder} + arguments);
    // Git writes its errors to stderr; merging the channels puts them in the output logged on
    // failure.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A command that reads its input gets end of file at once instead of waiting until the
    // time-out.
    process->setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    process->setProcessEnvironment(env);

    // Shared between the copies of finish held by the handlers below. Killing a timed-out process
    // still leads to its finished signal, and the flag keeps the completion from running twice.
    auto finished = std::make_shared<bool>(false);
    auto finish = [process, finished, completion](bool outcome) {
        if (*finished) return;
        *finished = true;
        // Deletion is deferred because this runs inside the process's own signal handlers; the
        // timer, its child, goes with it.
        process->deleteLater();
        if (completion) completion(outcome);
    };

    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, process, [process, label, finish] {
        qCWarning(lcGit).noquote() << QStringLiteral("Git %1 failed: timed out").arg(label);
        process->kill();
        finish(false);
    });

    connect(process, &QProcess::errorOccurred, process, [process, label, finish](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so it is ended here. Other
        // errors, such as a crash, are left to the finished handler.
        if (error != QProcess::FailedToStart) return;
        qCWarning(lcGit).noquote() << QStringLiteral("Git %1 failed: %2").arg(label, process->errorString());
        finish(false);
    });
    connect(process, &QProcess::finished, process,
            [process, label, folder, finish](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && exitCode == 0) {
                    qCInfo(lcGit).noquote() << QStringLiteral("Git %1 succeeded at %2").arg(label, folder);
                    finish(true);
                    return;
                }
                const QString output = QString::fromUtf8(process->readAll());
                // After a crash the exit code means nothing, so -1 is logged.
                const int code = status == QProcess::NormalExit ? exitCode : -1;
                qCWarning(lcGit).noquote() << QStringLiteral("Git %1 failed (%2): %3").arg(label).arg(code).arg(output);
                finish(false);
            });

    timer->start(m_timeoutMs);
    process->start();
}
