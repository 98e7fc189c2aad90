/*
 * Runs presence readings in a thread pool and hands each result on as signals. The timer, a lock
 * change and a blanking change all lead to sample(), which starts a pool task; the future watcher
 * brings the result to finishSample(), which calls onSample. Readings and rests share the
 * m_sampling flag, so one pool task at most is under way, and a set m_timer is what means running.
 */
#include "RazidodOruzuvudi/PresenceMonitor.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <cmath>
#include <utility>

PresenceMonitor::PresenceMonitor(std::shared_ptr<PresenceReadings> readings, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_readings(std::move(readings)), m_pool(pool ? pool : QThreadPool::globalInstance()) {
    connect(&m_reading, &QFutureWatcher<PresenceReading>::finished, this,
            [this] { finishSample(m_sampleRun, m_reading.result()); });
    connect(&m_resting, &QFutureWatcher<void>::finished, this, &PresenceMonitor::finishRest);
}

PresenceMonitor::~PresenceMonitor() { stop(); }

void PresenceMonitor::start() {
    if (m_timer) return;
    // A reading begun in run 1 that ends after a stop and a new start finds m_run at 2, so
    // finishSample() drops it and samples afresh.
    ++m_run;
    // Cancels a rest that stop() left waiting for a reading, since the readings are wanted again.
    m_restAfterSample = false;
    QPointer<PresenceMonitor> self(this);
    PresenceReadings::Handlers handlers;
    handlers.screenLock = [self](bool locked) {
        if (self) self->screenLockChanged(locked);
    };
    handlers.screenBlank = [self](bool blanked) {
        if (self) self->screenBlankChanged(blanked);
    };
    m_watch = m_readings->watch(std::move(handlers));
    schedule();
}

void PresenceMonitor::stop() {
    const bool wasRunning = m_timer || m_watch;
    m_timer.reset();
    m_watch.reset();
    if (!wasRunning) return;
    if (m_sampling) m_restAfterSample = true; // after the reading under way
    else rest();
}

// In the pool like a reading, and never beside one.
void PresenceMonitor::rest() {
    m_sampling = true;
    m_resting.setFuture(QtConcurrent::run(m_pool, [readings = m_readings] { readings->rest(); }));
}

void PresenceMonitor::finishRest() {
    m_sampling = false;
    if (m_timer) sample(); // started again meanwhile
}

void PresenceMonitor::setInterval(double seconds) {
    if (seconds == m_interval) return;
    m_interval = seconds;
    if (m_timer) schedule();
}

void PresenceMonitor::schedule() {
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        connect(m_timer.get(), &QTimer::timeout, this, &PresenceMonitor::sample);
    }
    // At least 1 ms: 0.0002 s would round to 0, and a zero-interval QTimer fires on each pass of
    // the event loop.
    m_timer->start(std::max(1, int(std::lround(m_interval * 1000)))); // restarts a running timer
    sample();
}

void PresenceMonitor::sample() {
    if (m_sampling) return; // a tick during a slow reading is dropped
    m_sampling = true;
    m_sampleRun = m_run;
    // The task holds the readings, never the monitor.
    m_reading.setFuture(QtConcurrent::run(m_pool, [readings = m_readings] { return readings->read(); }));
}

void PresenceMonitor::finishSample(quint64 run, const PresenceReading& reading) {
    // Cleared before onSample runs: a listener that changes the interval there leads back to
    // sample(), which would be dropped while the flag is set.
    m_sampling = false;
    if (!m_timer) {
        if (std::exchange(m_restAfterSample, false)) rest();
        return;
    }
    if (run != m_run) {
        sample(); // begun before a stop; the new run's first sample was skipped meanwhile
        return;
    }
    if (onSample) onSample(PresenceSampler::signalsFrom(reading, m_own, m_screenLocked, m_displaysAsleep));
}

// A change during a reading starts no second one, but finishSample() reads the flag at delivery,
// so that reading already carries the new state.
void PresenceMonitor::screenLockChanged(bool locked) {
    m_screenLocked = locked;
    if (m_timer) sample();
}

void PresenceMonitor::screenBlankChanged(bool blanked) {
    m_displaysAsleep = blanked;
    if (m_timer) sample();
}
