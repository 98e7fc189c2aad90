#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ondel {

// SIGTERM and SIGINT as an ordinary event on the main thread (the handler only writes a byte to a socket pair).
class Termination : public QObject {
    Q_OBJECT
public:
    explicit Termination(std::function<void()> onSignal, QObject* parent = nullptr);
    ~Termination() override;

private:
    static void handler(int);
    static int s_write;
    int m_read = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onSignal;
};

} // namespace ondel
