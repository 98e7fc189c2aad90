#include "ondel/Annotate/ServerClock.h"

#include <algorithm>

namespace ondel {

qint64 ServerClock::unwrap(quint32 serverTime) {
    // Events of one capture lie within days of each other, far inside half the 49-day period.
    if (!m_lastTime) m_lastStamp = serverTime;
    else m_lastStamp += qint32(serverTime - *m_lastTime);
    m_lastTime = serverTime;
    return m_lastStamp;
}

qint64 ServerClock::heard(quint32 serverTime) {
    // Read before taking the lock: the timeline's clock may be slow to answer.
    const qint64 now = m_now();
    std::lock_guard lock(m_lock);
    const qint64 stamp = unwrap(serverTime);
    m_offset = std::max(m_offset.value_or(stamp - now), stamp - now);
    return stamp;
}

qint64 ServerClock::stampNow() const {
    const qint64 now = m_now();
    std::lock_guard lock(m_lock);
    return now + m_offset.value_or(0);
}

qint64 ServerClock::timeline(qint64 stamp) const {
    std::lock_guard lock(m_lock);
    return stamp - m_offset.value_or(0);
}

} // namespace ondel
