#pragma once

#include "Platform/Result.h"

#include <QList>
#include <QString>

#include <vector>

// The task API's listening sockets: on each address one per worker thread, all on the same port (SO_REUSEPORT), so
// that every worker accepts its own connections and the kernel spreads them over the workers.
struct TaskAPIListenSockets {
    quint16 port = 0;
    std::vector<QList<qintptr>> perWorker; // listening descriptors, one per address
};

// On every interface, or on 127.0.0.1 and ::1 only; port 0 picks a free one. A port that any other socket holds is
// refused, as a plain listener would be: the failure is the listener's own description.
Result<TaskAPIListenSockets, QString> openTaskAPIListeners(quint16 port, bool allowLocalNetwork, int workers, int backlog);
