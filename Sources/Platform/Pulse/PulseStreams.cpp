/*
 * Takes a snapshot of a sound server's streams with three list requests, one after the other: sink
 * inputs, source outputs and sources. The callbacks collect everything in one `StreamQuery`. Only
 * when all three have ended are the recordings matched against the monitor sources, so a failure
 * in any of them gives no result instead of a partial one.
 */
#include "Platform/Pulse/PulseStreams.h"

#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>

#include <QSet>

namespace {

struct StreamQuery {
    pa_threaded_mainloop* loop = nullptr;
    bool ended = false;
    SoundStreams streams;
    QSet<quint32> monitorSources;
    // Kept apart from `streams.recording` because whether a source is a monitor is known only
    // after the third request.
    QList<std::pair<quint32, quint32>> recordings; // (pid, source index)
};

// The process id is a text property set by the client; a missing or unreadable one gives 0.
quint32 processOf(pa_proplist* properties) {
    const char* pid = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    return pid ? QByteArray(pid).toUInt() : 0;
}

// Each item signals too, but the waiter goes back to sleep until `ended` is set. A nonzero `eol`
// means the end of the list or an error.
void finishItem(StreamQuery* q, int eol) {
    if (eol) q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* q = static_cast<StreamQuery*>(data);
    if (info) q->streams.playback.append({processOf(info->proplist), info->corked != 0, info->mute != 0});
    finishItem(q, eol);
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* data) {
    auto* q = static_cast<StreamQuery*>(data);
    if (info) q->recordings.append({processOf(info->proplist), info->source});
    finishItem(q, eol);
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* q = static_cast<StreamQuery*>(data);
    // A monitor source carries what a sink plays, as opposed to a microphone or line input.
    if (info && info->monitor_of_sink != PA_INVALID_INDEX) q->monitorSources.insert(info->index);
    finishItem(q, eol);
}

} // namespace

namespace PulseStreams {

std::optional<SoundStreams> list(const QByteArray& server, int timeoutMs) {
    PulseSession session(server, timeoutMs, "Quorlin presence");
    return list(session);
}

std::optional<SoundStreams> list(PulseSession& session) {
    if (!session.ready()) return std::nullopt;
    {
        // `ready()` only tells how connecting went; a session kept open may have lost its server
        // since. The loop's thread changes the state, so it is read under the lock.
        PulseLock lock(session.loop());
        if (pa_context_get_state(session.context()) != PA_CONTEXT_READY) return std::nullopt;
    }
    StreamQuery q;
    q.loop = session.loop();
    pa_context* context = session.context();
    const auto listed = [&](const std::function<pa_operation*()>& start) {
        // The three requests share the flag; without the reset the second would count as answered
        // by the end of the first.
        q.ended = false;
        return session.run(start, [&] { return q.ended; });
    };
    if (!listed([&] { return pa_context_get_sink_input_info_list(context, onSinkInput, &q); }) ||
        !listed([&] { return pa_context_get_source_output_info_list(context, onSourceOutput, &q); }) ||
        !listed([&] { return pa_context_get_source_info_list(context, onSource, &q); }))
        return std::nullopt;
    // With monitor sources {4}, the recording (812, 4) becomes {812, true} and (812, 5) becomes
    // {812, false}.
    for (const auto& [pid, source] : q.recordings) q.streams.recording.append({pid, q.monitorSources.contains(source)});
    return q.streams;
}

} // namespace PulseStreams
