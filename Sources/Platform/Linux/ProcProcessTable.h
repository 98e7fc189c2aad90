#pragma once

#include "Platform/ProcessTable.h"

// The process table read from /proc; signals through kill(2).
class ProcProcessTable : public ProcessTable {
public:
    explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc"));

    QList<qint32> allProcessIds() override;
    qint32 currentProcessId() override;
    std::optional<QString> executablePath(qint32 pid) override;
    std::optional<double> startTime(qint32 pid) override;
    std::optional<QStringList> arguments(qint32 pid) override;
    std::optional<uint> userId(qint32 pid) override;
    uint currentUserId() override;
    std::optional<QString> environmentValue(qint32 pid, const QString& name) override;
    bool isAlive(qint32 pid) override;
    void sendSignal(qint32 pid, Signal signal) override;

    // The fields of /proc/<pid>/stat after the command name (state first), or none.
    static std::optional<QList<QByteArray>> statFields(const QByteArray& statLine);

private:
    QString pidFile(qint32 pid, const char* name) const;

    QString m_procRoot;
};
