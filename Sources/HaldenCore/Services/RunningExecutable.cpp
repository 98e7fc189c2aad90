/*
 * Matches processes to an executable by comparing resolved paths, and ends a list of processes in
 * two stages. Each operation picks its process table first and, without one, does nothing or
 * returns an empty result. pids yields the kind of list that stop takes; stop polls the table
 * between the terminate and the kill signals.
 */
#include "HaldenCore/Services/RunningExecutable.h"

#include "Platform/PlatformRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace RunningExecutable {

namespace {

std::shared_ptr<ProcessTable> tableOr(const std::shared_ptr<ProcessTable>& table) {
    return table ? table : PlatformRegistry::shared().get<ProcessTable>();
}

// The path with links resolved; a path that does not exist stays as it is (cleaned).
QString resolved(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

QList<qint32> pids(const QString& executable, double minimumAgeSeconds, const std::shared_ptr<ProcessTable>& table) {
    const auto processes = tableOr(table);
    if (!processes) return {};
    const QString target = resolved(executable);
    const qint32 self = processes->currentProcessId();
    QList<qint32> result;
    for (const qint32 pid : processes->allProcessIds()) {
        // Ids below 2 are dropped before the table is asked about them, so process 1 is never in
        // the result.
        if (pid < 2 || pid == self) continue;
        const auto executablePath = processes->executablePath(pid);
        if (!executablePath || resolved(*executablePath) != target) continue;
        if (minimumAgeSeconds > 0) {
            const auto started = processes->startTime(pid);
            // An unreadable start time drops the process instead of counting it as old enough.
            // With a minimum of 5, one started 3 s ago is skipped and one started 8 s ago is kept.
            if (!started || nowSeconds() - *started < minimumAgeSeconds) continue;
        }
        result.append(pid);
    }
    return result;
}

std::optional<QString> path(qint32 pid, const std::shared_ptr<ProcessTable>& table) {
    const auto processes = tableOr(table);
    if (!processes) return std::nullopt;
    const auto executablePath = processes->executablePath(pid);
    if (!executablePath) return std::nullopt;
    return resolved(*executablePath);
}

std::optional<QStringList> arguments(qint32 pid, const std::shared_ptr<ProcessTable>& table) {
    const auto processes = tableOr(table);
    if (!processes) return std::nullopt;
    return processes->arguments(pid);
}

void stop(const QList<qint32>& pids, double timeoutSeconds, const std::shared_ptr<ProcessTable>& table) {
    const auto processes = tableOr(table);
    if (!processes || pids.isEmpty()) return;
    for (const qint32 pid : pids) processes->sendSignal(pid, ProcessTable::Signal::terminate);
    const double deadline = nowSeconds() + timeoutSeconds;
    const auto anyAlive = [&] {
        return std::any_of(pids.begin(), pids.end(), [&](qint32 pid) { return processes->isAlive(pid); });
    };
    // With a timeout of 0 or less the loop is not entered and survivors are killed at once; 2 s
    // allow about 20 polls.
    while (nowSeconds() < deadline) {
        if (!anyAlive()) break;
        QThread::usleep(100000);
    }
    // Asked again for each process, since some may have ended while others outlasted the deadline.
    for (const qint32 pid : pids)
        if (processes->isAlive(pid)) processes->sendSignal(pid, ProcessTable::Signal::kill);
}

} // namespace RunningExecutable
