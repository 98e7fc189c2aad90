#pragma once

#include "Platform/Result.h"

#include <QList>
#include <QString>

#include <vector>

// The task API's listening sockets: one on each address, with a descriptor of it for every worker thread, so that
// each worker accepts connections itself and whichever is free takes the next one.
struct TaskAPIListenSockets {
    quint16 port = 0;
    std::vector<QList<qintptr>> perWorker; // listening descriptors, one per address
};

// On every interface, or on 127.0.0.1 and ::1 only; port 0 picks a free one. The failure is Qt's listener's own
// description.
Result<TaskAPIListenSockets, QString> openTaskAPIListeners(quint16 port, bool allowLocalNetwork, int workers, int backlog);
