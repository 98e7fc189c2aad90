#pragma once

#include <QObject>

class QSocketNotifier;

// Readiness of many sockets through one epoll instance, which the thread's event loop watches as a single
// descriptor: connections come and go without registering with the event loop each time. One per worker thread.
class TaskAPIPoller : public QObject {
public:
    class Handler {
    public:
        virtual void readable() = 0;
        virtual void writable() = 0;

    protected:
        ~Handler() = default;
    };

    explicit TaskAPIPoller(QObject* parent = nullptr);
    ~TaskAPIPoller() override;

    // Reports the socket's readiness to `handler` (level-triggered) until unwatch(); `write` adds writability.
    bool watch(int descriptor, Handler* handler, bool read, bool write);
    void modify(int descriptor, Handler* handler, bool read, bool write);
    // Before the descriptor is closed.
    void unwatch(int descriptor);

private:
    void dispatch();

    int m_epoll = -1;
    QSocketNotifier* m_notifier = nullptr;
};
