#pragma once

#include "TaskIntegration/TaskAPIServer.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>

// The limits on the task API's open connections, shared by its worker threads: room among the open connections,
// a slot or only a prompt request, and the per-address cap. Any thread.
class TaskAPIAdmission {
public:
    struct Ticket {
        bool prompt = false;   // taken beyond the slots: its request must come at once
        bool stream = false;   // an event stream, counted apart from requests
        QString cappedAddress; // the peer, when its connections are counted against the per-address cap
    };
    enum class Outcome { admitted, noRoom, refused };

    explicit TaskAPIAdmission(TaskAPILimits limits) : m_limits(limits) {}

    // A connection just accepted from `peer` (`loopback`: one of this machine's loopback addresses). noRoom: every
    // open connection is taken, it must wait; refused: its address has too many open, it is closed. Counted when
    // admitted.
    Outcome admit(const QString& peer, bool loopback, Ticket& ticket);
    // Counts the connection as an event stream; false when every stream is taken (it is then closed).
    bool becameStream(Ticket& ticket);
    void closed(const Ticket& ticket);
    // Called (on the thread that freed it) when there is room again after admit() said noRoom.
    std::function<void()> roomAgain;

    int connectionCount() const;
    int streamCount() const;

private:
    int requestCount() const { return m_open - m_streams; }
    void noteRoom(QMutexLocker<QMutex>& lock);

    const TaskAPILimits m_limits;
    mutable QMutex m_mutex;
    int m_open = 0;
    int m_streams = 0;
    int m_prompt = 0; // request connections beyond the slots
    bool m_full = false;
    QHash<QString, int> m_addressCounts; // open connections per capped peer address
    QSet<QString> m_logged;              // capped addresses already logged
};
