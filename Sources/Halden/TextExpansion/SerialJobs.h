#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

// Runs jobs one after another on the owner's thread. A job calls its Done when it has finished (perhaps later,
// from a callback); the next job starts from the event loop, and `onIdle` runs when the queue has run dry.
// A member of its owner: nothing runs after the owner is gone.
class SerialJobs {
public:
    using Done = std::function<void()>;
    using Job = std::function<void(Done)>;

    SerialJobs(QObject* owner, std::function<void()> onIdle) : m_owner(owner), m_onIdle(std::move(onIdle)) {}

    void enqueue(Job job) {
        m_jobs.push_back(std::move(job));
        if (!m_running) runNext();
    }
    bool isIdle() const { return !m_running && m_jobs.empty(); }

private:
    void runNext() {
        if (m_jobs.empty()) {
            m_running = false;
            if (m_onIdle) m_onIdle();
            return;
        }
        m_running = true;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        QPointer<QObject> owner(m_owner);
        job([owner, this] {
            if (owner) QTimer::singleShot(0, owner, [owner, this] { if (owner) runNext(); });
        });
    }

    QObject* m_owner;
    std::function<void()> m_onIdle;
    std::deque<Job> m_jobs;
    bool m_running = false;
};
