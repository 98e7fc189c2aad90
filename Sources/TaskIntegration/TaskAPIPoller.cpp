/*
 * Runs a worker's loop on one epoll instance. Each round waits for events or the earliest timer,
 * calls the handlers, then due timers, then posted jobs if the loop was woken for them, then
 * onRoundEnd. Other threads come in through post(), which fills a list under the mutex and writes
 * to an eventfd that ends the wait. The timer heap has no lock, so schedule() belongs on the
 * loop's thread, while quit() sets its flag through a job.
 */
#include "TaskIntegration/TaskAPIPoller.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// The eventfd's mark in epoll_event::data (a handler's address is never 1).
void* const wakeMark = reinterpret_cast<void*>(std::uintptr_t(1));
} // namespace

TaskAPIPoller::TaskAPIPoller()
    : m_epoll(::epoll_create1(EPOLL_CLOEXEC)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = wakeMark;
    if (m_epoll >= 0 && m_wake >= 0) ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
}

TaskAPIPoller::~TaskAPIPoller() {
    if (m_epoll >= 0) ::close(m_epoll);
    if (m_wake >= 0) ::close(m_wake);
}

std::int64_t TaskAPIPoller::now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

bool TaskAPIPoller::watch(int descriptor, Handler* handler) {
    // Output readiness only once a write would block: a new socket has room, and reporting that would cost a round.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.ptr = handler;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

void TaskAPIPoller::wantWritable(int descriptor, Handler* handler) {
    epoll_event event{};
    // Modifying the registration makes epoll look at the readiness anew, so room that appeared
    // between the blocked write and this call is still reported.
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = handler;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, descriptor, &event);
}

bool TaskAPIPoller::watchListener(int descriptor, Handler* handler, bool exclusive) {
    epoll_event event{};
    event.events = EPOLLIN | (exclusive ? unsigned(EPOLLEXCLUSIVE) : 0u);
    event.data.ptr = handler;
    return ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

void TaskAPIPoller::unwatch(int descriptor) { ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, descriptor, nullptr); }

void TaskAPIPoller::schedule(std::int64_t at, std::uint64_t key) {
    m_timers.push_back({at, key});
    std::push_heap(m_timers.begin(), m_timers.end(), Later());
}

void TaskAPIPoller::post(std::function<void()> job) {
    bool first = false;
    {
        QMutexLocker lock(&m_mutex);
        first = m_jobs.empty();
        m_jobs.push_back(std::move(job));
    }
    // Only a job that finds the list empty writes to the eventfd: later ones join a list the loop
    // has not taken yet, and the first wake-up covers them.
    if (first) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void TaskAPIPoller::quit() {
    post([this] { m_quit = true; });
}

int TaskAPIPoller::timeout() const {
    if (m_timers.empty()) return -1;
    const std::int64_t wait = m_timers.front().at - now();
    // The cap keeps the value within int. Waking early costs only an empty round, because
    // runTimers() fires nothing before its time.
    return wait <= 0 ? 0 : int(std::min<std::int64_t>(wait, 60'000));
}

void TaskAPIPoller::runJobs() {
    std::uint64_t count = 0;
    // The eventfd is emptied before the list is taken. In the other order a job posted in between
    // would find the list empty, write, and have its wake-up swallowed here.
    [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
    {
        QMutexLocker lock(&m_mutex);
        // The jobs run outside the lock, so a job may call post() itself; what it posts runs in
        // the next round.
        m_running.swap(m_jobs);
    }
    for (auto& job : m_running) job();
    m_running.clear();
}

void TaskAPIPoller::runTimers() {
    if (m_timers.empty()) return;
    const std::int64_t current = now();
    while (!m_timers.empty() && m_timers.front().at <= current) {
        std::pop_heap(m_timers.begin(), m_timers.end(), Later());
        // The timer is copied and removed first, since onTimer may call schedule(), which changes
        // the heap and can reallocate it.
        const Timer timer = m_timers.back();
        m_timers.pop_back();
        onTimer(timer.key, timer.at);
    }
    // A burst leaves a long list of timers that came due: its memory goes back once none waits.
    if (m_timers.empty() && m_timers.capacity() > 1024) std::vector<Timer>().swap(m_timers);
}

void TaskAPIPoller::run() {
    epoll_event events[64];
    while (!m_quit) {
        const int count = ::epoll_wait(m_epoll, events, 64, timeout());
        // An interrupted wait goes on with count -1: no handler is called, but due timers still
        // run.
        if (count < 0 && errno != EINTR) break;
        bool jobs = false;
        // Handlers stay valid through one round: a connection that closes is let go of in onRoundEnd.
        for (int i = 0; i < count; ++i) {
            if (events[i].data.ptr == wakeMark) {
                jobs = true;
                continue;
            }
            auto* handler = static_cast<Handler*>(events[i].data.ptr);
            if (events[i].events & (EPOLLOUT | EPOLLERR)) handler->writable();
            if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                handler->readable(events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR));
        }
        runTimers();
        if (jobs) runJobs();
        if (onRoundEnd) onRoundEnd();
    }
}
