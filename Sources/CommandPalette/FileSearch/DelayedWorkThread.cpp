#include "CommandPalette/FileSearch/DelayedWorkThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include <pthread.h>

using Clock = std::chrono::steady_clock;

struct DelayedWorkThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<Clock::time_point, std::function<void()>> due; // equal times keep the order they came in
    bool stopped = false;
    std::thread thread; // started with the first work
};

DelayedWorkThread::DelayedWorkThread() : m_shared(std::make_shared<Shared>()) {}

DelayedWorkThread::~DelayedWorkThread() { stop(); }

void DelayedWorkThread::schedule(int delayMs, std::function<void()> work) {
    Shared& s = *m_shared;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopped) return;
        s.due.emplace(Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(work));
        if (!s.thread.joinable()) s.thread = std::thread([shared = m_shared] { runDueWork(shared); });
    }
    s.changed.notify_all();
}

void DelayedWorkThread::stop() {
    Shared& s = *m_shared;
    std::multimap<Clock::time_point, std::function<void()>> dropped; // released outside the lock
    std::thread thread;
    {
        std::lock_guard lock(s.mutex);
        s.stopped = true;
        dropped.swap(s.due);
        thread = std::move(s.thread);
    }
    s.changed.notify_all();
    dropped.clear();
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) thread.detach(); // the work ends its own owner
    else thread.join();
}

void DelayedWorkThread::runDueWork(const std::shared_ptr<Shared>& shared) {
    pthread_setname_np(pthread_self(), "file-index");
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    while (!s.stopped) {
        if (s.due.empty()) {
            s.changed.wait(lock);
            continue;
        }
        const auto next = s.due.begin();
        // A copy: the wait reads the time again once woken, when stop() may have freed the work's node.
        if (const Clock::time_point wake = next->first; Clock::now() < wake) {
            s.changed.wait_until(lock, wake);
            continue;
        }
        std::function<void()> work = std::move(next->second);
        s.due.erase(next);
        lock.unlock();
        work();
        work = nullptr; // what it holds goes before the lock is taken again
        lock.lock();
    }
}
