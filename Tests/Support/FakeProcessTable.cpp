/*
 * Queries look the pid up in the test's map, and an unknown pid gives no value or counts as not
 * alive.
 */
#include "Support/FakeProcessTable.h"

std::optional<QString> FakeProcessTable::executablePath(qint32 pid) {
    // The contains() check matters because operator[] on a QMap would add an entry for an unknown
    // pid.
    return processes.contains(pid) ? processes[pid].executablePath : std::nullopt;
}

std::optional<double> FakeProcessTable::startTime(qint32 pid) {
    // Lookups of unknown pids are counted as well.
    ++startTimeReads;
    return processes.contains(pid) ? processes[pid].startTime : std::nullopt;
}

std::optional<QStringList> FakeProcessTable::arguments(qint32 pid) {
    return processes.contains(pid) ? processes[pid].arguments : std::nullopt;
}

std::optional<uint> FakeProcessTable::userId(qint32 pid) {
    return processes.contains(pid) ? processes[pid].userId : std::nullopt;
}

std::optional<QString> FakeProcessTable::environmentValue(qint32 pid, const QString& name) {
    if (!processes.contains(pid) || !processes[pid].environment.contains(name)) return std::nullopt;
    return processes[pid].environment.value(name);
}

bool FakeProcessTable::isAlive(qint32 pid) { return processes.contains(pid) && processes[pid].alive; }

void FakeProcessTable::sendSignal(qint32 pid, Signal signal) {
    // Recorded first, so signals to unknown pids show up too.
    signalsSent.append({pid, signal});
    if (!processes.contains(pid)) return;
    Process& process = processes[pid];
    // A process that ignores termination still dies from kill. Its entry stays in the map, so its
    // path and arguments remain readable.
    if (signal == Signal::kill || !process.ignoresTerminate) process.alive = false;
}
