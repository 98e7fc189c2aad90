#include "Platform/Pulse/PulseOutputVolume.h"

#include <pulse/pulseaudio.h>

#include <QDeadlineTimer>
#include <QString>

#include <cmath>
#include <functional>

namespace {

const QString feature = QStringLiteral("Output volume");

// One connection to the server on a threaded main loop, ended when the object goes.
class PulseSession {
public:
    PulseSession(const QByteArray& server, int timeoutMs) : m_deadline(timeoutMs) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) return;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quorlin");
        if (!m_context) return;
        pa_context_set_state_callback(m_context, &PulseSession::signal, m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) return;
        m_started = true;
        pa_threaded_mainloop_lock(m_loop);
        if (pa_context_connect(m_context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            while (true) {
                const pa_context_state_t state = pa_context_get_state(m_context);
                if (state == PA_CONTEXT_READY) { m_ready = true; break; }
                if (!PA_CONTEXT_IS_GOOD(state) || !waitLocked()) break;
            }
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~PulseSession() {
        if (m_started) pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop) pa_threaded_mainloop_free(m_loop);
    }

    bool ready() const { return m_ready; }
    pa_context* context() const { return m_context; }

    // Runs an operation under the loop's lock and waits until `done` says so, the operation ends or time runs out.
    bool run(const std::function<pa_operation*()>& start, const std::function<bool()>& done) {
        pa_threaded_mainloop_lock(m_loop);
        pa_operation* op = start();
        bool finished = false;
        if (op) {
            while (!(finished = done()) && pa_operation_get_state(op) == PA_OPERATION_RUNNING && waitLocked()) {}
            finished = finished || done();
            if (!finished) pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(m_loop);
        return finished;
    }

    // Runs an operation that answers with a success callback (given the callback and its data to pass on);
    // whether it ended in time and succeeded.
    bool runForSuccess(const std::function<pa_operation*(pa_context_success_cb_t, void*)>& start) {
        struct Outcome { pa_threaded_mainloop* loop; bool succeeded = false; bool ended = false; } outcome{m_loop};
        const auto onSuccess = [](pa_context*, int success, void* data) {
            auto* o = static_cast<Outcome*>(data);
            o->succeeded = success != 0;
            o->ended = true;
            pa_threaded_mainloop_signal(o->loop, 0);
        };
        return run([&] { return start(onSuccess, &outcome); }, [&] { return outcome.ended; }) && outcome.succeeded;
    }

    static void signal(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
    pa_threaded_mainloop* loop() const { return m_loop; }

private:
    // pa_threaded_mainloop_wait has no time-out: a timer event of the loop wakes the waiter when time is up.
    bool waitLocked() {
        if (m_deadline.hasExpired()) return false;
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        struct timeval when;
        pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(std::max<qint64>(1, m_deadline.remainingTime())) * 1000);
        pa_time_event* wake = api->time_new(api, &when, [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        }, m_loop);
        pa_threaded_mainloop_wait(m_loop);
        api->time_free(wake);
        return !m_deadline.hasExpired();
    }

    QDeadlineTimer m_deadline;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_started = false;
    bool m_ready = false;
};

struct SinkQuery {
    pa_threaded_mainloop* loop = nullptr;
    bool found = false;
    bool ended = false;
    QByteArray defaultSink;
    quint32 index = 0;
    pa_cvolume volume{};
    bool muted = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* q = static_cast<SinkQuery*>(data);
    if (info && info->default_sink_name) q->defaultSink = info->default_sink_name;
    q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* q = static_cast<SinkQuery*>(data);
    if (info && !q->found) {
        q->found = true;
        q->index = info->index;
        q->volume = info->volume;
        q->muted = info->mute != 0;
    }
    if (eol) q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

// The default sink as the server reports it; `byIndex` asks for one sink by its index instead.
std::optional<SinkQuery> readSink(PulseSession& session, std::optional<quint32> byIndex) {
    SinkQuery q;
    q.loop = session.loop();
    if (!byIndex) {
        if (!session.run([&] { return pa_context_get_server_info(session.context(), onServerInfo, &q); }, [&] { return q.ended; }) ||
            q.defaultSink.isEmpty())
            return std::nullopt;
        q.ended = false;
    }
    const bool done = session.run(
        [&] {
            return byIndex ? pa_context_get_sink_info_by_index(session.context(), *byIndex, onSinkInfo, &q)
                           : pa_context_get_sink_info_by_name(session.context(), q.defaultSink.constData(), onSinkInfo, &q);
        },
        [&] { return q.ended; });
    if (!done || !q.found) return std::nullopt;
    return q;
}

} // namespace

PulseOutputVolume::PulseOutputVolume(int timeoutMs, QByteArray server) : m_timeoutMs(timeoutMs), m_server(std::move(server)) {}

Result<OutputState, PlatformError> PulseOutputVolume::outputState() {
    PulseSession session(m_server, m_timeoutMs);
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));
    const auto sink = readSink(session, std::nullopt);
    if (!sink) return failure(PlatformError::failed(feature, QStringLiteral("the default output could not be read")));
    const float volume = float(pa_cvolume_avg(&sink->volume)) / float(PA_VOLUME_NORM);
    return OutputState{sink->index, volume, sink->muted};
}

Result<void, PlatformError> PulseOutputVolume::setVolume(float volume, quint32 deviceID) {
    PulseSession session(m_server, m_timeoutMs);
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));
    auto sink = readSink(session, deviceID);
    if (!sink) return failure(PlatformError::failed(feature, QStringLiteral("the output device is gone")));
    // Scaling every channel to the new average keeps the balance.
    const pa_volume_t target = pa_volume_t(std::lround(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM)));
    pa_cvolume scaled = sink->volume;
    if (pa_cvolume_avg(&scaled) == PA_VOLUME_MUTED) pa_cvolume_set(&scaled, scaled.channels, target);
    else pa_cvolume_scale(&scaled, target);
    const bool succeeded = session.runForSuccess([&](pa_context_success_cb_t answered, void* data) {
        return pa_context_set_sink_volume_by_index(session.context(), deviceID, &scaled, answered, data);
    });
    if (!succeeded) return failure(PlatformError::failed(feature, QStringLiteral("the volume could not be set")));
    return {};
}

Result<void, PlatformError> PulseOutputVolume::setMuted(bool muted) {
    PulseSession session(m_server, m_timeoutMs);
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));
    const auto sink = readSink(session, std::nullopt);
    if (!sink) return failure(PlatformError::failed(feature, QStringLiteral("the default output could not be read")));
    const bool succeeded = session.runForSuccess([&](pa_context_success_cb_t answered, void* data) {
        return pa_context_set_sink_mute_by_index(session.context(), sink->index, muted ? 1 : 0, answered, data);
    });
    if (!succeeded) return failure(PlatformError::failed(feature, QStringLiteral("the mute could not be set")));
    return {};
}
