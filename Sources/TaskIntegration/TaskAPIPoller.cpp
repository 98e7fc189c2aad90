#include "TaskIntegration/TaskAPIPoller.h"

#include <QSocketNotifier>

#include <sys/epoll.h>
#include <unistd.h>

TaskAPIPoller::TaskAPIPoller(QObject* parent) : QObject(parent), m_epoll(::epoll_create1(EPOLL_CLOEXEC)) {
    if (m_epoll < 0) return;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TaskAPIPoller::dispatch);
}

TaskAPIPoller::~TaskAPIPoller() {
    if (m_epoll >= 0) ::close(m_epoll);
}

bool TaskAPIPoller::watch(int descriptor, Handler* handler) {
    // One registration for the socket's whole life: no call per change of interest.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = handler;
    return m_epoll >= 0 && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

void TaskAPIPoller::dispatch() {
    // Handlers stay valid through one round: a connection that closes is deleted later, by the event loop, and
    // reports nothing once closed.
    epoll_event events[64];
    const int count = ::epoll_wait(m_epoll, events, 64, 0);
    for (int i = 0; i < count; ++i) {
        auto* handler = static_cast<Handler*>(events[i].data.ptr);
        if (events[i].events & (EPOLLOUT | EPOLLERR)) handler->writable();
        if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) handler->readable();
    }
}
