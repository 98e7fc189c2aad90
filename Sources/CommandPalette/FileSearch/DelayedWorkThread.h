#pragma once

#include <functional>
#include <memory>
#include <thread>

// Runs work after a delay on one thread of its own ("file-index"), in the order it falls due. stop() drops the
// work that has not started, waits for the work under way and ends the thread; work handed in later is dropped.
// Any thread; stop() called by the work itself does not wait for itself.
class DelayedWorkThread {
public:
    DelayedWorkThread();
    ~DelayedWorkThread(); // stops
    DelayedWorkThread(const DelayedWorkThread&) = delete;
    DelayedWorkThread& operator=(const DelayedWorkThread&) = delete;

    void schedule(int delayMs, std::function<void()> work);
    void stop();

private:
    struct Shared;
    static void runDueWork(const std::shared_ptr<Shared>& shared);
    std::shared_ptr<Shared> m_shared;
};
