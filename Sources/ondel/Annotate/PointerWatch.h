#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct xcb_connection_t;

namespace ondel {

// The pointer during a capture, from XInput2 raw events on a connection of its own: where it went (at most one
// sample per few milliseconds, and one per 50 ms for a pointer moved by warping, which sends no raw events) and
// where its buttons were pressed. Times come from `clock` (the recording's timeline, milliseconds); positions are
// root-window pixels. Reads happen on a thread of its own.
class PointerWatch {
public:
    struct Sample {
        qint64 ms = 0;
        QPointF at;
        bool operator==(const Sample&) const = default;
    };

    using Clock = std::function<qint64()>;
    static std::expected<std::unique_ptr<PointerWatch>, QString> start(const QByteArray& display, Clock clock);
    ~PointerWatch();
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;

    // Everything seen so far.
    QList<Sample> trail() const;
    QList<Sample> clicks() const;

private:
    PointerWatch() = default;
    void run();
    void sample(bool click);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_opcode = 0;
    Clock m_clock;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_lock;
    QList<Sample> m_trail;
    QList<Sample> m_clicks;
    qint64 m_lastSampleMs = -1000;
};

} // namespace ondel
