#pragma once

#include <QString>

// The lock that makes one Quorlin per user session, taken first in main(): an exclusive lock on a file in the
// runtime folder, held by the open file until the process ends (a crash releases it too). It does not depend on
// the holder's main thread answering anything.
class SingleInstanceLock {
public:
    enum class State {
        held,           // this process is the one Quorlin
        heldByAnother,  // another process holds it
        unavailable,    // the lock file cannot be opened (no runtime folder): nothing can be told
    };

    // "<runtime folder>/quorlin.lock".
    static QString defaultPath();

    explicit SingleInstanceLock(const QString& path = defaultPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::unavailable;
};
