/*
 * Pins the process's threads to one processor and later restores the mask saved at the start;
 * `runCallerLast` also lowers the calling thread below the others.
 */
#include "Support/OneProcessor.h"

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

namespace {

// The call sets one thread's mask, hence the walk over the thread ids.
void setForEveryThread(const cpu_set_t& set) {
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(pid_t(task.toInt()), sizeof set, &set);
}

} // namespace

OneProcessor::OneProcessor() {
    sched_getaffinity(0, sizeof m_all, &m_all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &m_all)) {
            CPU_SET(cpu, &one);
            break;
        }
    setForEveryThread(one);
}

OneProcessor::~OneProcessor() { setForEveryThread(m_all); }

void OneProcessor::runCallerLast(int poolThreads) {
    // Waiting for more threads than the pool may run would never end.
    poolThreads = std::min(poolThreads, QThreadPool::globalInstance()->maxThreadCount());
    // Each waits until all have started, so that each runs on a thread of its own.
    QSemaphore started;
    QSemaphore done;
    for (int i = 0; i < poolThreads; ++i)
        QThreadPool::globalInstance()->start([&] {
            started.release();
            // With 2: the first waits at 1, the second makes it 2, and whoever takes both returns
            // both.
            started.acquire(poolThreads);
            started.release(poolThreads);
            done.release();
        });
    done.acquire(poolThreads);
    const sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
}
