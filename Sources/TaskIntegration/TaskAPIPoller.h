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

    // Reports each change of the socket's readiness (edge-triggered: new input, room for output, the peer's end) to
    // `handler`, which reads or writes until the socket would block; closing the socket ends the watch.
    bool watch(int descriptor, Handler* handler);

private:
    void dispatch();

    int m_epoll = -1;
    QSocketNotifier* m_notifier = nullptr;
};
