#pragma once

#include "Platform/CalendarStore.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

// A calendar store told what to answer. Fetches run one at a time on a thread of the store's own; `hold()` makes
// them wait until `release()`, to show a slow fetch. `change()` reports a store change from that thread.
class FakeCalendarStore : public CalendarStore {
public:
    FakeCalendarStore() { m_thread.setMaxThreadCount(1); }
    ~FakeCalendarStore() override {
        release();
        m_thread.waitForDone();
    }

    void setSnapshot(const CalendarSnapshot& snapshot) {
        QMutexLocker lock(&m_mutex);
        m_snapshot = snapshot;
    }
    void hold() {
        QMutexLocker lock(&m_mutex);
        m_held = true;
    }
    void release() {
        QMutexLocker lock(&m_mutex);
        m_held = false;
        m_released.wakeAll();
    }
    int fetches() {
        QMutexLocker lock(&m_mutex);
        return m_fetches;
    }
    int waiting() {
        QMutexLocker lock(&m_mutex);
        return m_waiting;
    }
    QList<std::pair<QDateTime, QDateTime>> windows() {
        QMutexLocker lock(&m_mutex);
        return m_windows;
    }
    void change() {
        m_thread.start([this] {
            if (m_changed) m_changed();
        });
    }

    void fetch(const QDateTime& from, const QDateTime& to, Done done) override {
        {
            QMutexLocker lock(&m_mutex);
            m_windows.append({from, to});
        }
        m_thread.start([this, done = std::move(done)] {
            CalendarSnapshot snapshot;
            {
                QMutexLocker lock(&m_mutex);
                ++m_fetches;
                snapshot = m_snapshot; // what the store held when the fetch began
                ++m_waiting;
                while (m_held) m_released.wait(&m_mutex);
                --m_waiting;
            }
            done(snapshot);
        });
    }
    void setChangeHandler(std::function<void()> changed) override { m_changed = std::move(changed); }

private:
    QThreadPool m_thread;
    QMutex m_mutex;
    QWaitCondition m_released;
    CalendarSnapshot m_snapshot;
    bool m_held = false;
    int m_fetches = 0;
    int m_waiting = 0;
    QList<std::pair<QDateTime, QDateTime>> m_windows;
    std::function<void()> m_changed;
};
