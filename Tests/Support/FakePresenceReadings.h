/*
 * Reads may come from several threads, so the reading, the hold and the read counters are guarded
 * by one mutex, and held reads sleep on a condition that release() signals. Watches work apart
 * from that: each one shares a live counter with this object, and lock() and blank() call the
 * newest handlers while that counter is above zero. The watch state is not under the mutex, so use
 * it from one thread.
 */
#pragma once

#include "Platform/PresenceReadings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <algorithm>

// Readings told what to answer. `hold()` makes reads wait until `release()`, to show a slow reading; it counts
// reads, the most at one time, and the watches made and still alive, and lets the test lock or blank the screen.
class FakePresenceReadings : public PresenceReadings {
public:
    void setReading(const PresenceReading& reading) {
        QMutexLocker lock(&m_mutex);
        m_reading = reading;
    }
    void hold() {
        QMutexLocker lock(&m_mutex);
        m_held = true;
    }
    void release() {
        QMutexLocker lock(&m_mutex);
        m_held = false;
        // Every held read has to wake, since several can be waiting at once.
        m_released.wakeAll();
    }
    int reads() {
        QMutexLocker lock(&m_mutex);
        return m_reads;
    }
    int readsInFlight() {
        QMutexLocker lock(&m_mutex);
        return m_inFlight;
    }
    int mostAtOnce() {
        QMutexLocker lock(&m_mutex);
        return m_mostAtOnce;
    }
    void rest() override {
        QMutexLocker lock(&m_mutex);
        ++m_rests;
        // Waiting gives up the mutex, so a rest during a held read gets in here and is seen as
        // overlapping.
        if (m_inFlight) ++m_restsDuringReads;
    }
    int rests() {
        QMutexLocker lock(&m_mutex);
        return m_rests;
    }
    int restsDuringReads() {
        QMutexLocker lock(&m_mutex);
        return m_restsDuringReads;
    }
    int watchesMade() const { return m_watchesMade; }
    int liveWatches() const { return *m_live; }

    // What the system would tell a live watch.
    void lock(bool locked) {
        // Handlers stay stored after their watch is gone; the live count is what stops them from
        // being called.
        if (m_handlers && *m_live && m_handlers->screenLock) m_handlers->screenLock(locked);
    }
    void blank(bool blanked) {
        if (m_handlers && *m_live && m_handlers->screenBlank) m_handlers->screenBlank(blanked);
    }

    PresenceReading read() override {
        QMutexLocker lock(&m_mutex);
        ++m_reads;
        // Two reads held together raise the in-flight count to 2 and the peak to 2; after release
        // the count returns to 0 and the peak stays.
        m_mostAtOnce = std::max(m_mostAtOnce, ++m_inFlight);
        while (m_held) m_released.wait(&m_mutex);
        --m_inFlight;
        // The reading is taken after the wait, so a setReading() made during the hold decides what
        // the held read returns.
        return m_reading;
    }

    std::unique_ptr<PresenceWatch> watch(Handlers handlers) override {
        ++m_watchesMade;
        m_handlers = std::make_shared<Handlers>(std::move(handlers));
        return std::make_unique<Watch>(m_live);
    }

private:
    class Watch : public PresenceWatch {
    public:
        explicit Watch(std::shared_ptr<int> live) : m_live(std::move(live)) { ++*m_live; }
        ~Watch() override { --*m_live; }

    private:
        // Shared ownership lets a watch outlive the object that made it and still count itself
        // out.
        std::shared_ptr<int> m_live;
    };

    QMutex m_mutex;
    QWaitCondition m_released;
    PresenceReading m_reading;
    bool m_held = false;
    int m_reads = 0;
    int m_inFlight = 0;
    int m_mostAtOnce = 0;
    int m_rests = 0;
    int m_restsDuringReads = 0;
    int m_watchesMade = 0;
    std::shared_ptr<int> m_live = std::make_shared<int>(0);
    std::shared_ptr<Handlers> m_handlers;
};
