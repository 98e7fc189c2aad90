#pragma once

#include <QList>
#include <QString>

// Which processes listen on a local TCP port.
class PortListeners {
public:
    struct Listener {
        qint32 pid = 0;
        QString command; // the process's short command name
        bool operator==(const Listener&) const = default;
    };

    virtual ~PortListeners() = default;

    // The processes that hold a listening TCP socket (IPv4 or IPv6) on `port`, each once, in process order.
    // Processes whose open files this user may not see are left out.
    virtual QList<Listener> listeners(quint16 port) = 0;
};
