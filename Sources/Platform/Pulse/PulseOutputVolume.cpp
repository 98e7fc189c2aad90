/*
 * Reads and changes the level and mute of a PulseAudio sink through blocking calls. Each method
 * builds its own `PulseSession`, gives up when it is not ready, and looks the sink up with
 * `readSink`; the two setters then send one write by sink index. The answers arrive in callbacks
 * on the loop's thread, which fill a `SinkQuery` on the caller's stack and signal the waiting
 * `run`.
 */
#include "Platform/Pulse/PulseOutputVolume.h"

#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString feature = QStringLiteral("Output volume");

// Written by the callbacks and read by the waiting caller, both under the loop's lock. `ended` is
// the condition the wait tests, so it is set before the signal.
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
    // The server info belongs to the library and lasts only for this callback, hence the copy of
    // the name.
    if (info && info->default_sink_name) q->defaultSink = info->default_sink_name;
    q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

// Called once for a sink and once more with `eol` set and no info; an error also arrives as a
// nonzero `eol`. An unknown sink therefore leaves `ended` true and `found` false.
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
        // The default sink is known to the server by name only, so its name is fetched first and
        // the sink looked up by that name in a second request.
        if (!session.run([&] { return pa_context_get_server_info(session.context(), onServerInfo, &q); }, [&] { return q.ended; }) ||
            q.defaultSink.isEmpty())
            return std::nullopt;
        // Left true, this would make the second `run` return at once, before its answer, and
        // without cancelling an operation that still points at `q`.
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
    // Two channels at 32768 and 65536 average 49152, which over 65536 gives 0.75. A sink amplified
    // beyond the norm gives more than 1.
    const float volume = float(pa_cvolume_avg(&sink->volume)) / float(PA_VOLUME_NORM);
    return OutputState{sink->index, volume, sink->muted};
}

// Writes to the sink with the given index even if the default has changed since it was read. The
// request is clamped before it is converted: 0.5 becomes 32768, and 1.3 becomes 65536.
Result<void, PlatformError> PulseOutputVolume::setVolume(float volume, quint32 deviceID) {
    PulseSession session(m_server, m_timeoutMs);
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));
    auto sink = readSink(session, deviceID);
    if (!sink) return failure(PlatformError::failed(feature, QStringLiteral("the output device is gone")));
    // Scaling every channel to the new average keeps the balance.
    const pa_volume_t target = pa_volume_t(std::lround(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM)));
    pa_cvolume scaled = sink->volume;
    // With an average of zero there are no proportions to scale from, so each channel gets the
    // target directly.
    if (pa_cvolume_avg(&scaled) == PA_VOLUME_MUTED) pa_cvolume_set(&scaled, scaled.channels, target);
    else pa_cvolume_scale(&scaled, target);
    const bool succeeded = session.runForSuccess([&](pa_context_success_cb_t answered, void* data) {
        return pa_context_set_sink_volume_by_index(session.context(), deviceID, &scaled, answered, data);
    });
    if (!succeeded) return failure(PlatformError::failed(feature, QStringLiteral("the volume could not be set")));
    return {};
}

// Takes no device: it acts on whichever sink is the default at the moment of the call, read first
// to learn its index.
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
