/*
 * Lists a sound server's inputs and records from one of them. Listing opens a short-lived session
 * and waits for two queries in turn, while recording keeps a session and a stream whose callbacks
 * run on the server's thread. Each read goes through readAvailable, which hands the samples out,
 * counts their bytes and then finishes the catch-up waiters whose byte target has been reached.
 * The loop's lock guards the stream, the counters and the waiter list, so the callbacks given to a
 * recorder run with that lock held.
 */
#include "Platform/Pulse/PulseMicrophone.h"

#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString feature = QStringLiteral("Microphone input");

// Filled in by the callbacks on the server's thread while inputs waits; `ended` is what that wait
// checks.
struct SourceQuery {
    pa_threaded_mainloop* loop = nullptr;
    bool ended = false;
    SoundInputs inputs;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* q = static_cast<SourceQuery*>(data);
    // A failed query passes a null info: the default source then stays empty, but `ended` is still
    // set so that the wait stops.
    if (info && info->default_source_name) q->inputs.defaultSource = QString::fromUtf8(info->default_source_name);
    q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* q = static_cast<SourceQuery*>(data);
    // Called once for each source and a last time with a null info and `eol` set, at the end of
    // the list or on an error. A source that monitors no output has an invalid sink index here.
    if (info && info->monitor_of_sink == PA_INVALID_INDEX) q->inputs.names.append(QString::fromUtf8(info->name));
    if (eol) q->ended = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

} // namespace

namespace PulseMicrophone {

Result<SoundInputs, PlatformError> inputs(const QByteArray& server, int timeoutMs) {
    PulseSession session(server, timeoutMs, "Quorlin microphone");
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));
    SourceQuery q;
    q.loop = session.loop();
    if (!session.run([&] { return pa_context_get_server_info(session.context(), onServerInfo, &q); }, [&] { return q.ended; }))
        return failure(PlatformError::failed(feature, QStringLiteral("the sound server did not answer")));
    // The flag is used for both queries; left set, it would end the second wait before any source
    // had arrived.
    q.ended = false;
    if (!session.run([&] { return pa_context_get_source_info_list(session.context(), onSourceInfo, &q); }, [&] { return q.ended; }))
        return failure(PlatformError::failed(feature, QStringLiteral("the sound server did not list its inputs")));
    {
        PulseLock lock(session.loop());
        if (const char* name = pa_context_get_server(session.context())) q.inputs.server = QString::fromUtf8(name);
    }
    return q.inputs;
}

MicrophoneSearch search(const QByteArray& server, int timeoutMs) {
    MicrophoneSearch found;
    const auto listed = inputs(server, timeoutMs);
    if (!listed) {
        // Any failure of inputs leads here, so the name is the server that was asked for and not
        // one that replied.
        found.server = QString::fromUtf8(server.isEmpty() ? qgetenv("PULSE_SERVER") : server);
        return found;
    }
    found.serverAnswered = true;
    found.server = listed->server;
    found.microphones = listed->names;
    return found;
}

} // namespace PulseMicrophone

Result<std::unique_ptr<PulseRecorder>, PlatformError> PulseRecorder::open(const Options& options, Samples samples, Failed failed) {
    // Drops the time so that both kinds of recorder share one callback type; with `timed` false
    // that time is empty anyway and the server is not asked for it.
    const auto untimed = [samples = std::move(samples)](QByteArray pcm, std::optional<qint64>) {
        if (samples) samples(std::move(pcm));
    };
    return connect(options, untimed, std::move(failed), false);
}

Result<std::unique_ptr<PulseRecorder>, PlatformError> PulseRecorder::openTimed(const Options& options, TimedSamples samples,
                                                                                Failed failed) {
    return connect(options, std::move(samples), std::move(failed), true);
}

Result<std::unique_ptr<PulseRecorder>, PlatformError> PulseRecorder::connect(const Options& options, TimedSamples samples,
                                                                              Failed failed, bool timed) {
    // On the heap from the start, because the stream callbacks registered below keep this address
    // after the recorder is handed to the caller.
    std::unique_ptr<PulseRecorder> recorder(new PulseRecorder);
    recorder->m_samples = std::move(samples);
    recorder->m_failed = std::move(failed);
    recorder->m_timed = timed;
    recorder->m_session = std::make_unique<PulseSession>(options.server, options.timeoutMs, "Quorlin microphone");
    PulseSession& session = *recorder->m_session;
    if (!session.ready()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no sound server answered")));

    // Declared after `recorder`, so a failing return releases the lock before the recorder's
    // destructor runs, which waits for the server's thread and would hang if the lock were still
    // held.
    PulseLock lock(session.loop());
    const pa_sample_spec spec{PA_SAMPLE_S16LE, options.rate, 1};
    recorder->m_stream = pa_stream_new(session.context(), "Dictation", &spec, nullptr);
    if (!recorder->m_stream) return failure(PlatformError::failed(feature, QStringLiteral("no record stream could be made")));
    pa_stream_set_state_callback(recorder->m_stream, &PulseRecorder::onState, recorder.get());
    pa_stream_set_read_callback(recorder->m_stream, &PulseRecorder::onRead, recorder.get());
    pa_buffer_attr attributes{};
    // The largest value leaves the buffer's maximum to the server. The fragment size sets the
    // delay: 1600 bytes at 16000 Hz are 800 samples of two bytes, or 50 ms for each read.
    attributes.maxlength = quint32(-1);
    attributes.fragsize = options.fragmentBytes;
    if (pa_stream_connect_record(recorder->m_stream, options.source.isEmpty() ? nullptr : options.source.constData(),
                                 &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        return failure(PlatformError::failed(feature, QString::fromUtf8(pa_strerror(pa_context_errno(session.context())))));
    while (true) {
        // The state is read under the lock before each wait, so a change signalled by onState
        // cannot slip in between. The deadline is not restarted here, so one timeout covers both
        // connecting and starting.
        const pa_stream_state_t state = pa_stream_get_state(recorder->m_stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state))
            return failure(PlatformError::failed(feature, QString::fromUtf8(pa_strerror(pa_context_errno(session.context())))));
        if (!session.waitLocked()) return failure(PlatformError::failed(feature, QStringLiteral("the recording did not start in time")));
    }
    // From here on onState reports a lost stream through `failed`; until now such a loss was
    // returned as an error instead.
    recorder->m_running = true;
    if (timed) recorder->askTiming();
    return recorder;
}

// One pending catchUp call. The list in the recorder owns it, while the timing request and the
// timer hold its bare address, so finish has to end both before it is erased.
struct PulseRecorder::CatchUp {
    PulseRecorder* recorder = nullptr;
    std::function<void()> done;
    pa_operation* timing = nullptr;
    pa_time_event* cap = nullptr;
    std::optional<qint64> target; // read bytes at which the audio recorded until the call is in
};

namespace {

// What the server's timing answer says is recorded but not yet read: queued for us, on its way, and still in the
// source (the device's buffer, data on its way into our queue).
std::optional<qint64> bytesStillComing(pa_stream* stream) {
    // There is no timing until the server has answered once, and a corrupt index would give a
    // meaningless distance.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) return std::nullopt;
    // For example, one frame at 48000 Hz lasts 20.83 µs and is reported as 20; 20 * 48000 + 999999
    // divided by 1000000 gives 1 frame again, where plain division would give 0.
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    // Whole frames, rounded up: the server rounded them down into its time.
    const qint64 inSource = qint64((timing->source_usec * spec->rate + PA_USEC_PER_SEC - 1) / PA_USEC_PER_SEC) * qint64(pa_frame_size(spec));
    return std::max<qint64>(0, timing->write_index - timing->read_index) + inSource;
}

} // namespace

PulseRecorder::~PulseRecorder() {
    if (!m_stream) return;
    {
        PulseLock lock(m_session->loop());
        // Runs the outstanding callbacks while the stream and the session still exist.
        finishAll();
        if (m_timing) {
            pa_operation_cancel(m_timing);
            pa_operation_unref(std::exchange(m_timing, nullptr));
        }
        // Cleared before disconnecting, so that the recorder's own shutdown is not reported as a
        // failure.
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    m_stream = nullptr;
    // Outside the locked block, since the server's thread needs the lock to come to its end.
    m_session.reset();
}

void PulseRecorder::drain() {
    // The lock keeps this read from overlapping one on the server's thread, so samples stay in
    // order.
    PulseLock lock(m_session->loop());
    readAvailable();
}

void PulseRecorder::catchUp(int capMs, std::function<void()> caughtUp) {
    PulseLock lock(m_session->loop());
    readAvailable();
    auto owned = std::make_unique<CatchUp>();
    CatchUp* waiter = owned.get();
    waiter->recorder = this;
    waiter->done = std::move(caughtUp);
    m_catchUps.push_back(std::move(owned));
    // With the stream already gone no answer would come, so `caughtUp` runs here, on the calling
    // thread, before catchUp returns. The same happens when the request cannot be made.
    if (m_failureReported || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return finish(waiter);
    waiter->timing = pa_stream_update_timing_info(m_stream, &PulseRecorder::onTiming, waiter);
    if (!waiter->timing) return finish(waiter);
    const auto onCap = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* waiter = static_cast<CatchUp*>(data);
        waiter->recorder->readAvailable();
        if (waiter->recorder->owns(waiter)) waiter->recorder->finish(waiter);
    };
    // The cap is an absolute time on the loop's clock: 300 ms becomes now plus 300000 µs.
    waiter->cap = pa_context_rttime_new(m_session->context(), pa_rtclock_now() + pa_usec_t(capMs) * PA_USEC_PER_MSEC, onCap, waiter);
}

void PulseRecorder::onTiming(pa_stream* stream, int success, void* data) {
    auto* waiter = static_cast<CatchUp*>(data);
    PulseRecorder* recorder = waiter->recorder;
    // Released and nulled first, so that finish does not cancel a request that has already been
    // answered.
    pa_operation_unref(std::exchange(waiter->timing, nullptr));
    const auto coming = success ? bytesStillComing(stream) : std::nullopt;
    // Without usable figures there is nothing to wait for, so the waiter ends now and not at its
    // cap.
    if (!coming) return recorder->finish(waiter);
    // With 32000 bytes read, 640 queued and 320 still in the source, the target is 32960. It may
    // be reached already, hence the check right after.
    waiter->target = recorder->m_readBytes + *coming;
    recorder->caughtUpTo();
}

bool PulseRecorder::owns(const CatchUp* waiter) const {
    return std::any_of(m_catchUps.begin(), m_catchUps.end(), [waiter](const auto& w) { return w.get() == waiter; });
}

// Every waiter whose audio is in.
void PulseRecorder::caughtUpTo() {
    // Collected first, because finish erases entries from the list being walked.
    std::vector<CatchUp*> done;
    for (const auto& waiter : m_catchUps)
        if (waiter->target && m_readBytes >= *waiter->target) done.push_back(waiter.get());
    for (CatchUp* waiter : done) finish(waiter);
}

// Ends a waiter with the lock held. The timer and the request go first, so neither can call back
// with a dead address; the callback is moved out and runs last, when the waiter has left the list.
void PulseRecorder::finish(CatchUp* waiter) {
    if (waiter->cap) pa_threaded_mainloop_get_api(m_session->loop())->time_free(waiter->cap);
    if (waiter->timing) {
        pa_operation_cancel(waiter->timing);
        pa_operation_unref(waiter->timing);
    }
    const auto done = std::move(waiter->done);
    m_catchUps.remove_if([waiter](const auto& w) { return w.get() == waiter; });
    if (done) done();
}

// Takes the front anew each time, since finish removes it and its callback may change the list.
void PulseRecorder::finishAll() {
    while (!m_catchUps.empty()) finish(m_catchUps.front().get());
}

// The server's answer holds, at the moment it was made, how far the stream has been written for us (the write
// index) and how long the source holds what it recorded before that reaches the stream; for the monitor of an
// output, how long before it is played. The bytes before the write index were recorded before, one frame after the
// other.
std::optional<qint64> PulseRecorder::recordedAt(qint64 index) const {
    const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
    if (!timing || timing->write_index_corrupt) return std::nullopt;
    const pa_sample_spec* spec = pa_stream_get_sample_spec(m_stream);
    // With the write index at 6400 and `index` at 3200, 1600 frames lie between, so at 16000 Hz
    // the byte is 100000 µs older than the newest one. An index past the last answer gives a
    // negative count and thus a later time.
    const qint64 framesAfter = (timing->write_index - index) / qint64(pa_frame_size(spec));
    return qint64(pa_timeval_load(&timing->timestamp)) - qint64(timing->source_usec) + qint64(timing->sink_usec)
           - framesAfter * qint64(PA_USEC_PER_SEC) / qint64(spec->rate);
}

// Asked again a quarter of a second after the last answer: the source's clock and ours drift apart, and a source
// that lost samples is then placed right again.
void PulseRecorder::askTiming() {
    // One request at a time. The next time starts at 0, so the first request goes out as soon as
    // the recorder opens.
    if (m_timing || pa_rtclock_now() < m_nextTimingUs || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) return;
    m_timing = pa_stream_update_timing_info(m_stream, &PulseRecorder::onTimed, this);
}

// The answer itself stays in the stream, where recordedAt looks it up. A failed request also waits
// out the quarter second before the next.
void PulseRecorder::onTimed(pa_stream*, int, void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    if (recorder->m_timing) pa_operation_unref(std::exchange(recorder->m_timing, nullptr));
    recorder->m_nextTimingUs = pa_rtclock_now() + 250 * PA_USEC_PER_MSEC;
}

// With the loop's lock held (the server thread holds it while it calls back).
void PulseRecorder::readAvailable() {
    // The stream index of the first byte of this read, kept before the counter moves on, because
    // the time handed out belongs to that byte.
    const qint64 first = m_readBytes;
    QByteArray pcm;
    while (pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        // Zero bytes mean the queue is empty, and then there is nothing to drop.
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0) break;
        // A null pointer with a length marks a hole. Filling it keeps the byte count in step with
        // the server's indexes, on which times and targets depend.
        if (data) pcm.append(static_cast<const char*>(data), qsizetype(bytes));
        else pcm.append(QByteArray(qsizetype(bytes), '\0')); // a hole in the recording stays silent time
        // Without the drop, the next peek would return the same fragment again.
        pa_stream_drop(m_stream);
    }
    if (pcm.isEmpty()) return;
    m_readBytes += pcm.size();
    // Before caughtUpTo, so that a waiter's callback comes after the last samples it waited for.
    if (m_samples) m_samples(std::move(pcm), m_timed ? recordedAt(first) : std::nullopt);
    if (m_timed) askTiming();
    caughtUpTo();
}

void PulseRecorder::onRead(pa_stream*, size_t, void* self) { static_cast<PulseRecorder*>(self)->readAvailable(); }

void PulseRecorder::onState(pa_stream* stream, void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    // Wakes connect, which waits for the stream to become ready.
    pa_threaded_mainloop_signal(recorder->m_session->loop(), 0);
    if (recorder->m_running && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && !recorder->m_failureReported) {
        // Set before the callback, so the failure is reported once and a catchUp made from inside
        // it finishes immediately. The remaining waiters are ended after it, as no more audio will
        // come.
        recorder->m_failureReported = true;
        if (recorder->m_failed) recorder->m_failed();
        recorder->finishAll();
    }
}
