/*
 * A test fills the processes map, and the overrides answer from it, so no real process is
 * inspected or signalled. Sending a signal can clear an entry's alive flag, which later isAlive()
 * calls then report.
 */
#pragma once

#include "Platform/ProcessTable.h"

#include <QMap>
#include <QPair>

#include <functional>

// A process table told by the test. Signals are recorded; `onSignal` may end a process.
class FakeProcessTable : public ProcessTable {
public:
    struct Process {
        // An empty optional stands for a detail that cannot be read although the process is
        // listed.
        std::optional<QString> executablePath;
        std::optional<double> startTime;
        std::optional<QStringList> arguments;
        std::optional<uint> userId = 1000; // the table's own user unless told
        QMap<QString, QString> environment;
        bool alive = true;
        bool ignoresTerminate = false;
    };
    // Sets only the path and start time; user, environment and flags keep their defaults, so the
    // process is alive and belongs to user 1000.
    static Process running(std::optional<QString> path, std::optional<double> startTime = std::nullopt) {
        Process p;
        p.executablePath = std::move(path);
        p.startTime = startTime;
        return p;
    }

    // QMap keeps its keys sorted, so pids come in ascending order, dead entries included.
    QList<qint32> allProcessIds() override { return processes.keys(); }
    qint32 currentProcessId() override { return selfPid; }
    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<double> startTime(qint32 pid) override;
    std::optional<QStringList> arguments(qint32 pid) override;
    std::optional<uint> userId(qint32 pid) override;
    uint currentUserId() override { return selfUser; }
    std::optional<QString> environmentValue(qint32 pid, const QString& name) override;
    bool isAlive(qint32 pid) override;
    void sendSignal(qint32 pid, Signal signal) override;

    QMap<qint32, Process> processes;
    // This pid has no entry in processes unless the test adds one.
    qint32 selfPid = 1000;
    uint selfUser = 1000;
    QList<QPair<qint32, Signal>> signalsSent;
    int startTimeReads = 0;
};
