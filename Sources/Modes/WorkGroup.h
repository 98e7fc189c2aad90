#pragma once

#include <QSemaphore>

#include <atomic>

// Work spread over queues that one caller waits for: enter() before queueing each piece, leave() when it ran.
class WorkGroup {
public:
    void enter() { ++m_entered; }
    void leave() { m_left.release(); }
    // true when every piece entered so far has left within `timeoutMs`.
    bool wait(int timeoutMs) { return m_left.tryAcquire(m_entered.load(), timeoutMs); }

private:
    std::atomic<int> m_entered{0};
    QSemaphore m_left;
};
