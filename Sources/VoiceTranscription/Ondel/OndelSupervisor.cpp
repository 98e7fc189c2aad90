/*
 * Runs the engine process for one start of OndelEngine and relaunches it when it quits. Control
 * goes from begin to supervise, which prepares the folder and stops leftovers, then to loop, which
 * launches the process; probe waits for the first healthy answer and watch keeps asking after
 * that. An exit leads to exited, which launches again after a delay or gives up. The steps are
 * chained by callbacks, so they ask current() again whether a newer start or a stop has replaced
 * this one. A replaced supervisor ends in finish, whose signal lets its successor begin.
 */
#include "VoiceTranscription/Ondel/OndelSupervisor.h"

#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Services/RunningExecutable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <filesystem>

#include <sys/prctl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcOndelEngine)

namespace {

// Seconds to whole milliseconds for QTimer: 0.25 gives 250, and a negative time gives 0. The
// result must fit an int, which allows about 2.1 million seconds.
int ms(double seconds) { return seconds <= 0 ? 0 : int(seconds * 1000.0); }

QString canonicalFolder(const QString& path) {
    // canonicalFilePath is empty for a path that doesn't exist; the fallback then only tidies the
    // text and resolves no symbolic links.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// An engine of this application: run by this user, on this application's engine folder. Engines of other
// instances (another login, a test beside the application, another user) have folders of their own.
bool isOwnEngine(ProcessTable& table, qint32 pid, const QString& folder) {
    if (table.userId(pid) != std::optional<uint>(table.currentUserId())) return false;
    // An engine started without this variable, or with an empty one, is not taken for ours and is
    // left running.
    const auto dataFolder = table.environmentValue(pid, QStringLiteral("ONDEL_APPLICATION_SUPPORT_DIR"));
    return dataFolder && !dataFolder->isEmpty() && canonicalFolder(*dataFolder) == canonicalFolder(folder);
}

QString joinedPids(const QList<qint32>& pids) {
    QStringList texts;
    for (const qint32 pid : pids) texts.append(QString::number(pid));
    return texts.join(QStringLiteral(", "));
}

} // namespace

OndelSupervisor::OndelSupervisor(OndelEngine& engine, qint64 token, QPointer<OndelSupervisor> previous)
    : QObject(&engine), m_engine(engine), m_token(token), m_previous(std::move(previous)) {}

// The token was given to this supervisor at construction; once the engine counts another one as
// current, this stays behind and has to wind down.
bool OndelSupervisor::current() const { return m_engine.isCurrent(m_token); }

void OndelSupervisor::begin() {
    // A newer start launches nothing until the older supervisor (waiting for its engine to exit, or sleeping in a
    // restart delay) has ended.
    if (m_previous) {
        // Queued, so the successor starts from the event loop and not inside the older
        // supervisor's finish.
        connect(m_previous, &OndelSupervisor::finished, this, &OndelSupervisor::supervise, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, &OndelSupervisor::supervise, Qt::QueuedConnection);
}

void OndelSupervisor::supervise() {
    if (!current()) return finish(); // stopped or started anew before its turn
    const auto executable = m_engine.m_options.locateExecutable ? m_engine.m_options.locateExecutable() : std::nullopt;
    if (!executable) return fail(QStringLiteral("The voice engine isn't included in this build of Quorlin."));
    m_executable = *executable;
    // This has to come before the search for leftovers, as canonicalFolder resolves links only in
    // a folder that exists, and before loop, which puts the log there.
    if (const auto problem = prepareDataDirectory())
        return fail(QStringLiteral("Couldn't prepare the voice engine: ") + *problem);
    stopStaleHelper([this] {
        // Stopping leftovers takes time on a worker, so the start may have been replaced
        // meanwhile.
        if (!current()) return finish();
        m_restartCount = 0;
        loop();
    });
}

// Gives the text of the problem, or none when the folder is ready.
std::optional<QString> OndelSupervisor::prepareDataDirectory() {
    const QString folder = m_engine.folder();
    if (!AppPaths::makeOwnerOnlyPath(folder)) {
        std::error_code error;
        // Tried again only to learn the reason, since makeOwnerOnlyPath tells no more than success
        // or failure. The start fails even if this attempt succeeds.
        std::filesystem::create_directories(folder.toStdString(), error);
        return error ? QString::fromStdString(error.message()) : QStringLiteral("The folder “%1” couldn't be created.").arg(folder);
    }
    const QString marker = QDir(folder).filePath(QStringLiteral("onboarding-complete"));
    // An existing marker is left untouched, because opening it for writing would empty it.
    if (!QFile::exists(marker)) {
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly, AppPaths::ownerOnlyFile)) return file.errorString();
    }
    return std::nullopt;
}

// Runs before every launch, the first and each restart.
void OndelSupervisor::stopStaleHelper(std::function<void()> then) {
    QFile::remove(QDir(m_engine.folder()).filePath(QStringLiteral("local-api.json")));
    const QString executable = m_executable;
    const auto table = m_engine.processTable();
    const double grace = m_engine.timing().leftoverGrace;
    const QString folder = m_engine.folder();
    // The worker gets copies of all it needs, so it doesn't touch the supervisor or the engine
    // from another thread.
    runOnWorker<bool>(this, [executable, table, grace, folder] {
        // Without a process table nothing can be searched, and the launch goes ahead. The returned
        // value is always true and carries no meaning.
        if (!table) return true;
        QList<qint32> leftovers;
        for (const qint32 pid : RunningExecutable::pids(executable, 0, table))
            if (isOwnEngine(*table, pid, folder)) leftovers.append(pid);
        if (leftovers.isEmpty()) return true;
        qCInfo(lcOndelEngine).noquote() << QStringLiteral("Stopping a leftover Ondel engine, pid %1").arg(joinedPids(leftovers));
        RunningExecutable::stop(leftovers, grace, table);
        return true;
    }, [then = std::move(then)](bool) { then(); });
}

void OndelSupervisor::loop() {
    // Both describe a single run. A launch that never becomes ready must leave m_readyAt empty, or
    // exited would measure the health of an earlier run.
    m_readyAt.reset();
    m_hung = false;
    const QString log = QDir(m_engine.folder()).filePath(QStringLiteral("engine.log"));
    auto* process = new QProcess(this);
    process->setProgram(m_executable);
    process->setArguments({QStringLiteral("app")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ONDEL_EMBEDDED"), QStringLiteral("1"));
    // isOwnEngine recognises a leftover by this very variable, so name and value must agree in
    // both places.
    environment.insert(QStringLiteral("ONDEL_APPLICATION_SUPPORT_DIR"), m_engine.folder());
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The engine ends with this process, however it ends: no engine is left over for a later start to find. A
    // terminate request, so that a capture under way is kept when this process crashes; a quit that runs its course
    // ends also a stopped or hung engine itself (OndelEngine::stopBeforeQuit).
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, where only simple system calls are allowed: no
    // allocation, no Qt. The signal is tied to the thread that started the child, so loop must run
    // on a thread that lives as long as the application.
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127); // the parent was gone before the signal was set up
    });
    // The log holds the latest launch only; when it cannot be made the output goes nowhere.
    QFile logFile(log);
    // Opened here just to create it for the owner only and to empty it; the process then appends
    // to it.
    const bool logReady = logFile.open(QIODevice::WriteOnly | QIODevice::Truncate, AppPaths::ownerOnlyFile);
    logFile.close();
    process->setStandardOutputFile(logReady ? log : QProcess::nullDevice(), QIODevice::Append);

    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failed start is handled here, because QProcess sends no finished signal for it. A
        // crash sends both, and handling it here too would count one exit twice.
        if (error != QProcess::FailedToStart) return;
        const QString outcome = QStringLiteral("Couldn't launch it: ") + process->errorString();
        process->deleteLater();
        exited(outcome);
    });
    connect(process, &QProcess::started, this, [this, process] { launched(process); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus) {
        process->deleteLater();
        // m_hung tells an engine ended by endHung from one that quit by itself.
        exited(m_hung ? QStringLiteral("It stopped answering.") : QStringLiteral("It exited with status %1.").arg(exitCode));
    });
    // The handlers are connected and the process is handed over before the start, so that even an
    // immediate failure is noticed.
    m_engine.adoptProcess(process);
    process->start();
}

void OndelSupervisor::launched(QProcess* process) {
    if (!current()) {
        // Superseded while launching: the finished handler ends this run once the engine has gone.
        process->terminate();
        return;
    }
    qCInfo(lcOndelEngine).noquote() << QStringLiteral("Ondel engine launched, pid %1").arg(process->processId());
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    probe(process, sinceLaunch);
}

// Asks again and again until the engine answers. The timer is passed on by value and keeps
// counting from the launch, so the limit covers all attempts together.
void OndelSupervisor::probe(QProcess* process, QElapsedTimer sinceLaunch) {
    QPointer<QProcess> guard(process);
    const auto notReady = [this, guard] {
        // Given up (stopped or 60 s without a healthy answer): the engine is terminated and its exit counted.
        if (guard && guard->state() != QProcess::NotRunning) guard->terminate();
    };
    if (!guard || guard->state() != QProcess::Running || !current()
        || sinceLaunch.elapsed() >= qint64(ms(m_engine.timing().readinessTimeout)))
        return notReady();
    m_engine.client().isRunning([this, guard, sinceLaunch, notReady](bool healthy) {
        // The process may have ended while the request was under way; its finished handler deals
        // with that.
        if (!guard || guard->state() != QProcess::Running) return;
        if (healthy && current()) return becameReady(guard);
        if (!current()) return notReady();
        // The process is the timer's context, so a pending attempt disappears with it.
        QTimer::singleShot(ms(m_engine.timing().probeInterval), guard, [this, guard, sinceLaunch] {
            if (guard) probe(guard, sinceLaunch);
        });
    });
}

void OndelSupervisor::becameReady(QProcess* process) {
    QElapsedTimer readyAt;
    readyAt.start();
    // Health is counted from the first healthy answer, not from the launch or the status reply.
    m_readyAt = readyAt;
    QPointer<QProcess> guard(process);
    m_engine.client().status([this, guard](OndelResult<OndelStatus> status) {
        if (!current()) return;
        // A failed status request doesn't hold the engine back: it counts as running, with an
        // empty version.
        m_engine.setState(OndelEngine::State::running(status ? status->appVersion : QString()));
        watch(guard, 0);
    });
}

// Counts the failed checks in a row; one healthy answer sets the count back to 0. With a limit of
// 3, the third failure in a row ends the engine. The next check is scheduled only after an answer,
// so checks don't overlap.
void OndelSupervisor::watch(QPointer<QProcess> process, int unanswered) {
    QTimer::singleShot(ms(m_engine.timing().healthCheckInterval), this, [this, process, unanswered] {
        if (!process || process->state() != QProcess::Running || !current()) return;
        m_engine.client().isRunning([this, process, unanswered](bool healthy) {
            if (!process || process->state() != QProcess::Running || !current()) return;
            if (healthy) return watch(process, 0);
            if (unanswered + 1 < m_engine.timing().unansweredChecks) return watch(process, unanswered + 1);
            endHung(process);
        });
    });
}

void OndelSupervisor::endHung(QProcess* process) {
    qCCritical(lcOndelEngine).noquote()
        << QStringLiteral("Ondel engine stopped answering, pid %1; ending it").arg(process->processId());
    // Must be set before the terminate request, since the finished handler reads it.
    m_hung = true;
    // A hung engine may not act on the terminate request; its exit is counted like any other.
    QPointer<QProcess> guard(process);
    process->terminate();
    // If the process object is deleted within the grace time, this timer goes with it. Either way
    // of ending leads to the finished handler and so to exited.
    QTimer::singleShot(ms(m_engine.timing().killGrace), process, [guard] {
        if (guard && guard->state() != QProcess::NotRunning) guard->kill();
    });
}

// Decides what follows an exit. With delays of 1 and 5 seconds, the first exit waits 1 and the
// second 5; the third finds index 2 equal to the size and fails. An engine that was healthy for
// healthyReset starts again at the first delay.
void OndelSupervisor::exited(const QString& outcome) {
    if (!current()) return finish();
    int index = m_restartCount;
    if (m_readyAt && m_readyAt->elapsed() >= qint64(ms(m_engine.timing().healthyReset))) index = 0;
    const QList<double>& delays = m_engine.timing().restartDelays;
    if (index >= delays.size()) return fail(QStringLiteral("The voice engine keeps quitting. ") + outcome);
    qCCritical(lcOndelEngine).noquote() << QStringLiteral("Ondel engine quit unexpectedly (%1); restarting").arg(outcome);
    m_engine.setState(OndelEngine::State::starting());
    // A supervisor replaced during the delay finishes only after it, and its successor waits until
    // then.
    QTimer::singleShot(ms(delays.at(index)), this, [this, index] {
        stopStaleHelper([this, index] {
            if (!current()) return finish();
            m_restartCount = index + 1;
            loop();
        });
    });
}

void OndelSupervisor::fail(const QString& message) {
    qCCritical(lcOndelEngine).noquote() << message;
    // A replaced supervisor must not overwrite the state that a newer start has set.
    if (current()) m_engine.setState(OndelEngine::State::failed(message));
    finish();
}

void OndelSupervisor::finish() {
    // Several paths can end here, but the signal goes out once, so the successor isn't started
    // twice. Deletion is deferred because callers further up the stack still use this object.
    if (m_finished) return;
    m_finished = true;
    Q_EMIT finished();
    deleteLater();
}
