#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

namespace ondel {

// X server times on the recording's timeline. Input events carry the server's time of the moment they happened,
// however late they are read, so every event of a capture is placed by that one clock. The server's clock runs at
// the rate of ours; where it stands against ours is learnt from the events themselves: none is read before it
// happened, so the event read soonest after it happened gives the closest estimate, and the estimate only gets
// better. Stamps are the server's milliseconds without the wrap-around of its 32-bit time. Safe on any thread.
class ServerClock {
public:
    using Now = std::function<qint64()>; // the timeline's now, in milliseconds
    explicit ServerClock(Now now) : m_now(std::move(now)) {}

    // An event of server time `serverTime` has been read by now; returns its stamp.
    qint64 heard(quint32 serverTime);
    // Now, as a stamp (for what carries no server time).
    qint64 stampNow() const;
    // A stamp's place on the timeline, by what has been learnt so far.
    qint64 timeline(qint64 stamp) const;

private:
    qint64 unwrap(quint32 serverTime); // under m_lock

    Now m_now;
    mutable std::mutex m_lock;
    std::optional<quint32> m_lastTime; // the newest server time heard, and its stamp
    qint64 m_lastStamp = 0;
    std::optional<qint64> m_offset;    // stamp minus timeline
};

} // namespace ondel
