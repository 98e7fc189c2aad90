#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kernel's process list. Processes that vanish or that the kernel will not show read as none.
class ProcessTable {
public:
    enum class Signal { terminate, kill };

    virtual ~ProcessTable() = default;

    // Every process identifier, in the kernel's order.
    virtual QList<qint32> allProcessIds() = 0;
    virtual qint32 currentProcessId() = 0;
    // The executable file of a process, as the kernel reports it (links not resolved).
    virtual std::optional<QString> executablePath(qint32 pid) = 0;
    // Start time in seconds since 1970, with fraction.
    virtual std::optional<double> startTime(qint32 pid) = 0;
    // The argument list, first entry the name it was started under; never environment strings.
    virtual std::optional<QStringList> arguments(qint32 pid) = 0;
    // The real user id of a process, and of this one.
    virtual std::optional<uint> userId(qint32 pid) = 0;
    virtual uint currentUserId() = 0;
    // One variable of the environment the process was started with; the kernel shows it for processes of the same
    // user only.
    virtual std::optional<QString> environmentValue(qint32 pid, const QString& name) = 0;
    // Whether the process still runs (an ended child that was not reaped yet does not).
    virtual bool isAlive(qint32 pid) = 0;
    virtual void sendSignal(qint32 pid, Signal signal) = 0;
};
