#pragma once

#include "Platform/PresenceReadings.h"
#include "RazidodOruzuvudi/PresenceSampler.h"
#include "RazidodOruzuvudi/PresenceSignals.h"
#include "RazidodOruzuvudi/PresenceSource.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>

class QThreadPool;
class QTimer;

// Samples the user's presence every `interval` seconds and at once on a lock, unlock, blanking or wake. The
// readings run in a pool task, never two at a time; each sample reaches `onSample` on the main thread, and
// none after `stop()`. Stopped, it lets the readings go of what they keep (the sound server's connection and
// its thread), so nothing of it runs while the routine is off.
class PresenceMonitor final : public QObject, public PresenceSource {
    Q_OBJECT
public:
    // `pool` defaults to the global thread pool.
    explicit PresenceMonitor(std::shared_ptr<PresenceReadings> readings, QThreadPool* pool = nullptr,
                             QObject* parent = nullptr);
    ~PresenceMonitor() override;

    void start() override;
    void stop() override;
    // A different value restarts the timer while running and samples at once.
    void setInterval(double seconds) override;

    bool isRunning() const { return m_timer != nullptr; }
    double interval() const { return m_interval; }

private:
    void schedule();
    void sample();
    void finishSample(quint64 run, const PresenceReading& reading);
    void rest();
    void finishRest();
    void screenLockChanged(bool locked);
    void screenBlankChanged(bool blanked);

    std::shared_ptr<PresenceReadings> m_readings;
    QThreadPool* m_pool;
    const OwnProcess m_own = OwnProcess::current();
    std::unique_ptr<QTimer> m_timer;
    double m_interval = 5;
    bool m_sampling = false; // a reading or a rest is under way
    bool m_restAfterSample = false;
    bool m_screenLocked = false;
    bool m_displaysAsleep = false;
    std::unique_ptr<PresenceWatch> m_watch;
    quint64 m_run = 0; // counts starts, so a sample begun before a stop is never delivered
    quint64 m_sampleRun = 0;
    QFutureWatcher<PresenceReading> m_reading;
    QFutureWatcher<void> m_resting;
};
