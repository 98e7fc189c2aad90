#pragma once

#include "ondel/Annotate/ServerClock.h"

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <deque>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct xcb_connection_t;

namespace ondel {

// The pointer during a capture, on a connection of its own: where it went (at most one place per 8 ms) and where
// its buttons were pressed. XInput2 raw events say that something happened and when; the places come from the X
// server's own record of the pointer's motion with the time of each, so a watch that reads late still has every
// place at the time the pointer was there. Times are on `clock`'s timeline (milliseconds); positions are
// root-window pixels. Reads happen on a thread of its own.
class PointerWatch {
public:
    struct Sample {
        qint64 ms = 0;
        QPointF at;
        bool operator==(const Sample&) const = default;
    };

    static std::expected<std::unique_ptr<PointerWatch>, QString> start(const QByteArray& display,
                                                                      std::shared_ptr<ServerClock> clock);
    ~PointerWatch();
    PointerWatch(const PointerWatch&) = delete;
    PointerWatch& operator=(const PointerWatch&) = delete;

    // Reads what the server has noted up to now and stops watching.
    void stop();

    // Everything seen so far.
    QList<Sample> trail() const;
    QList<Sample> clicks() const;

private:
    PointerWatch() = default;
    void run();
    // Takes the raw events that have come.
    void takeEvents();
    // Takes in the server's record of the motion since the last look, and the pointer's place now.
    void catchUp();
    void add(qint64 stamp, QPointF at);  // under m_lock
    QPointF placeAt(qint64 stamp) const; // under m_lock

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_opcode = 0;
    std::shared_ptr<ServerClock> m_clock;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    // Read and written on the watch's thread only (and before it starts).
    quint32 m_since = 0;                // server time from which the motion record is still to be read
    std::optional<qint64> m_leftFrom;   // stamp of the newest motion whose end place is not known yet
    std::optional<qint64> m_rawMotion;  // stamp of the newest raw motion since the last look
    std::deque<quint32> m_motionTimes;  // server times of raw motion not yet found in the record
    bool m_moved = false;               // raw motion since the last look
    mutable std::mutex m_lock;
    QList<Sample> m_trail;  // stamps, in order
    QList<qint64> m_clicks; // stamps
};

} // namespace ondel
