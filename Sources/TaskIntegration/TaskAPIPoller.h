#pragma once

#include <QMutex>

#include <cstdint>
#include <functional>
#include <vector>

// The event loop of one task API worker thread, without Qt's: one epoll instance for the listening sockets and every
// connection, jobs handed over from other threads, and deadlines. A connection costs no registration with a
// dispatcher, no timer object and no posted event; its socket is registered once for its whole life.
class TaskAPIPoller {
public:
    class Handler {
    public:
        // `ended`: the peer has ended its side (or the socket failed), so reading goes on to the end.
        virtual void readable(bool ended) = 0;
        virtual void writable() = 0;

    protected:
        ~Handler() = default;
    };

    TaskAPIPoller();
    ~TaskAPIPoller();
    TaskAPIPoller(const TaskAPIPoller&) = delete;
    TaskAPIPoller& operator=(const TaskAPIPoller&) = delete;

    // Milliseconds of a monotonic clock.
    static std::int64_t now();

    // Reports each change of a connected socket's readiness to `handler` (edge-triggered: new input, the peer's
    // end; room for output once wantWritable() was called), which reads or writes until the socket would block.
    // The watch ends with unwatch(), called before the socket is closed: closing alone ends it only when no other
    // descriptor of the socket is open (a child process holds copies between its fork and its exec).
    bool watch(int descriptor, Handler* handler);
    void wantWritable(int descriptor, Handler* handler);
    // A listening socket, reported while connections wait (level-triggered); with `exclusive` only one of the
    // threads waiting on the same socket is woken for a connection.
    bool watchListener(int descriptor, Handler* handler, bool exclusive);
    void unwatch(int descriptor);

    // Calls `onTimer(key)` on this thread at `at` (now() + ms) or soon after. The owner tells a timer it still
    // wants from one it replaced by its key and time.
    void schedule(std::int64_t at, std::uint64_t key);
    std::function<void(std::uint64_t key, std::int64_t at)> onTimer;
    // Called after each round of events, timers and jobs (closed connections are let go of there).
    std::function<void()> onRoundEnd;

    // Runs `job` on the loop's thread. Any thread.
    void post(std::function<void()> job);
    // Runs until quit() (a job, or from any thread).
    void run();
    void quit();

private:
    struct Timer {
        std::int64_t at;
        std::uint64_t key;
        bool operator>(const Timer& other) const { return at > other.at; }
    };
    using Later = std::greater<Timer>;
    void runJobs();
    void runTimers();
    int timeout() const;

    int m_epoll = -1;
    int m_wake = -1; // eventfd: jobs are waiting
    std::vector<Timer> m_timers; // a heap, earliest first
    QMutex m_mutex;
    std::vector<std::function<void()>> m_jobs;
    std::vector<std::function<void()>> m_running;
    bool m_quit = false;
};
