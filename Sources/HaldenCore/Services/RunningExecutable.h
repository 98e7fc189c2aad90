#pragma once

#include "Platform/ProcessTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Finds, reads and stops the running processes of an executable file. Stateless; any thread.
// Every operation takes the process table to ask; null means the registry's.
namespace RunningExecutable {

// Processes of the executable at `executable` (links resolved on both sides), never the calling process,
// in the table's order. With `minimumAgeSeconds` > 0 only processes at least that old, and only those whose
// start time can be read.
QList<qint32> pids(const QString& executable, double minimumAgeSeconds,
                   const std::shared_ptr<ProcessTable>& table = nullptr);

// The executable path of a process with links resolved, or none.
std::optional<QString> path(qint32 pid, const std::shared_ptr<ProcessTable>& table = nullptr);

// The argument list (first entry the name it was started under), or none.
std::optional<QStringList> arguments(qint32 pid, const std::shared_ptr<ProcessTable>& table = nullptr);

// Terminates the processes, waits until they have ended or `timeoutSeconds` have passed (polling every 0.1 s),
// then kills the survivors. Blocks the calling thread.
void stop(const QList<qint32>& pids, double timeoutSeconds, const std::shared_ptr<ProcessTable>& table = nullptr);

} // namespace RunningExecutable
