#pragma once

#include "Platform/PortListeners.h"

// Listening sockets from /proc/net/tcp and /proc/net/tcp6, matched to processes through /proc/<pid>/fd.
class ProcPortListeners : public PortListeners {
public:
    explicit ProcPortListeners(QString procRoot = QStringLiteral("/proc"));
    QList<Listener> listeners(quint16 port) override;

    // The socket inodes of listening sockets on `port` in one /proc/net/tcp{,6} table.
    static QList<quint64> listeningInodes(const QByteArray& table, quint16 port);

private:
    QString m_procRoot;
};
