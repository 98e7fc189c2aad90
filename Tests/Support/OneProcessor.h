#pragma once

#include <sched.h>

// Every thread of this process on one processor while it lives, all of them again after: a thread woken by another
// then runs ahead of it, as a loaded machine has it often enough.
class OneProcessor {
public:
    OneProcessor();
    ~OneProcessor();
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

    // From now on the calling thread runs only while no other thread of its processor can, as a thread the machine
    // keeps waiting: on one processor, work it hands to a worker thread is done before its next step. For good (a
    // thread's priority may be lowered but not raised again), so only in a process of its own
    // (ChildTestRun::runsInOwnProcess). Threads the caller starts from now on would take its priority: `poolThreads`
    // threads of the global thread pool are started first.
    static void runCallerLast(int poolThreads = 2);

private:
    cpu_set_t m_all;
};
