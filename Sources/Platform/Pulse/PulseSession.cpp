/*
 * Turns PulseAudio's asynchronous calls into blocking ones with a time limit. The loop runs on its
 * own thread and holds its lock while it calls back; callers take the same lock, start an
 * operation and sleep in `waitLocked` until a callback signals. Connecting and the later
 * operations draw on one deadline, so a slow connection leaves less time for what follows unless
 * the deadline is restarted.
 */
#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

// Any early return leaves `m_ready` false and the members telling how far it got, which is what
// the destructor goes by.
PulseSession::PulseSession(const QByteArray& server, int timeoutMs, const char* name) : m_deadline(timeoutMs) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), name);
    if (!m_context) return;
    // Set before the thread starts, so no lock is needed yet and no state change goes unsignalled.
    pa_context_set_state_callback(m_context, &PulseSession::signal, m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) return;
    m_started = true;
    PulseLock lock(m_loop);
    if (pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    while (true) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY) {
            m_ready = true;
            break;
        }
        // A failed or terminated context will not become ready, so waiting on would only use up
        // the deadline.
        if (!PA_CONTEXT_IS_GOOD(state) || !waitLocked()) break;
    }
}

PulseSession::~PulseSession() {
    // Stopping joins the loop's thread, so it must be done without the lock. After it no callback
    // can run, and the context can be taken down unlocked.
    if (m_started) pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        // Disconnecting changes the context's state; the callback is removed first so that it does
        // not fire during teardown. The context goes before the loop whose API it uses.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop) pa_threaded_mainloop_free(m_loop);
}

bool PulseSession::run(const std::function<pa_operation*()>& start, const std::function<bool()>& done) {
    PulseLock lock(m_loop);
    pa_operation* op = start();
    if (!op) return false;
    bool finished = false;
    // A wake-up does not say what happened, so the condition is tested again each time. An
    // operation that ends without an answer, as when the connection drops, also leaves the loop.
    while (!(finished = done()) && pa_operation_get_state(op) == PA_OPERATION_RUNNING && waitLocked()) {}
    // The answer may have come in during the very wait that ran out of time; this last test still
    // counts it.
    finished = finished || done();
    // Without the cancel a late answer would call back into the caller's data, which usually lives
    // on a stack frame that is gone by then.
    if (!finished) pa_operation_cancel(op);
    pa_operation_unref(op);
    return finished;
}

bool PulseSession::runForSuccess(const std::function<pa_operation*(pa_context_success_cb_t, void*)>& start) {
    struct Outcome {
        pa_threaded_mainloop* loop;
        bool succeeded = false;
        bool ended = false;
    } outcome{m_loop};
    const auto onSuccess = [](pa_context*, int success, void* data) {
        auto* o = static_cast<Outcome*>(data);
        o->succeeded = success != 0;
        o->ended = true;
        pa_threaded_mainloop_signal(o->loop, 0);
    };
    // False covers a refusal by the server, a timeout and an operation that could not be started
    // alike.
    return run([&] { return start(onSuccess, &outcome); }, [&] { return outcome.ended; }) && outcome.succeeded;
}

// pa_threaded_mainloop_wait has no time-out: a timer event of the loop wakes the waiter when time is up.
bool PulseSession::waitLocked() {
    if (m_deadline.hasExpired()) return false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    struct timeval when;
    // The milliseconds left become microseconds, so 250 gives 250000. At least 1 ms is used, as
    // the remainder may round down to 0 just before expiry.
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(std::max<qint64>(1, m_deadline.remainingTime())) * 1000);
    pa_time_event* wake = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        m_loop);
    pa_threaded_mainloop_wait(m_loop);
    // Freed after each wait, whoever woke it, so that timers of earlier waits do not pile up and
    // fire later.
    api->time_free(wake);
    return !m_deadline.hasExpired();
}

void PulseSession::signal(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

PulseLock::PulseLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
PulseLock::~PulseLock() { pa_threaded_mainloop_unlock(m_loop); }
