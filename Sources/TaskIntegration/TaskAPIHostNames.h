#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QString>

// Which Host header values name this machine on the task API's port. On loopback only: 127.0.0.1, [::1] and
// localhost. With local-network access also the machine's host names and the addresses of its interfaces (read
// again at most every 10 s, so an address that came later is accepted soon).
class TaskAPIHostNames {
public:
    // Whether `host` (the header's value: a name or address, an IPv6 address in brackets, an optional port)
    // names this machine; a port, when given, must be `port`.
    bool accepts(const QString& host, quint16 port, bool localNetwork);

private:
    const QSet<QString>& networkNames();

    QSet<QString> m_networkNames;
    QElapsedTimer m_readAt;
};
