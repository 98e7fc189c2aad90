#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;
typedef void (*pa_context_success_cb_t)(pa_context* c, int success, void* userdata);

// One connection to a PulseAudio server on a threaded main loop, ended when the object goes. Every wait ends at
// the deadline given at construction (or set again with `restartDeadline`), so a server that does not answer
// never freezes the caller.
class PulseSession {
public:
    // An empty server means the session's default server; `name` is the client name the server shows.
    PulseSession(const QByteArray& server, int timeoutMs, const char* name = "Quorlin");
    ~PulseSession();
    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    bool ready() const { return m_ready; }
    pa_context* context() const { return m_context; }
    pa_threaded_mainloop* loop() const { return m_loop; }

    // A fresh time budget for the waits that follow (long-lived sessions).
    void restartDeadline(int timeoutMs) { m_deadline = QDeadlineTimer(timeoutMs); }

    // Runs an operation under the loop's lock and waits until `done` says so, the operation ends or time runs out.
    bool run(const std::function<pa_operation*()>& start, const std::function<bool()>& done);
    // Runs an operation that answers with a success callback (given the callback and its data to pass on);
    // whether it ended in time and succeeded.
    bool runForSuccess(const std::function<pa_operation*(pa_context_success_cb_t, void*)>& start);
    // With the loop's lock held: waits for a signal of the loop; false once the deadline has passed.
    bool waitLocked();

    // Wakes a waiter; usable as a state callback with the loop as its data.
    static void signal(pa_context*, void* loop);

private:
    QDeadlineTimer m_deadline;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_started = false;
    bool m_ready = false;
};

// Holds the loop's lock for a scope.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop* loop);
    ~PulseLock();
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};
