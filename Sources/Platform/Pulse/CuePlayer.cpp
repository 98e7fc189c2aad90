#include "Platform/Pulse/CuePlayer.h"

#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>
#include <sndfile.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// The file's samples as mono floats, with its rate; empty when it cannot be read.
std::pair<QList<float>, int> readMono(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) return {{}, 0};
    QList<float> frames(qsizetype(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if (read <= 0 || info.channels <= 0) return {{}, 0};
    QList<float> mono(qsizetype(read), 0.0f);
    for (sf_count_t i = 0; i < read; ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += frames[qsizetype(i) * info.channels + c];
        mono[qsizetype(i)] = sum / float(info.channels);
    }
    return {mono, info.samplerate};
}

// A stream with a short target latency starts at once and a stop silences it at once. The sound itself is not
// written as the stream asks for it but ahead, as far as the server's buffer goes: a stream that ran out of data
// because this process or the server woke late would play a gap of silence, and every later cue would come late.
constexpr pa_usec_t targetLatencyUsec = 40'000;

} // namespace

CuePlayer::CuePlayer(QByteArray server, int timeoutMs) : m_server(std::move(server)), m_timeoutMs(timeoutMs) {}

CuePlayer::~CuePlayer() {
    if (m_session) {
        PulseLock lock(m_session->loop());
        stopLocked();
    }
}

CuePlayer::Mix CuePlayer::mix(const QList<Cue>& cues, double volume) {
    Mix mix;
    const float gain = float(std::clamp(volume, 0.0, 1.0));
    for (const Cue& cue : cues) {
        const auto [samples, rate] = readMono(cue.file);
        if (samples.isEmpty()) continue;
        if (mix.rate == 0) mix.rate = rate;
        if (rate != mix.rate) continue;
        const qsizetype offset = qsizetype(std::llround(std::max(0.0, cue.at) * rate));
        if (mix.samples.size() < offset + samples.size()) mix.samples.resize(offset + samples.size(), 0.0f);
        for (qsizetype i = 0; i < samples.size(); ++i) mix.samples[offset + i] += samples[i] * gain;
    }
    for (float& s : mix.samples) s = std::clamp(s, -1.0f, 1.0f);
    return mix;
}

bool CuePlayer::connect() {
    if (m_session && m_session->ready() && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_session->context()))) return true;
    m_session = std::make_unique<PulseSession>(m_server, m_timeoutMs, "Quorlin sounds");
    return m_session->ready();
}

bool CuePlayer::play(const QList<Cue>& cues, double volume, std::function<void()> finished) {
    if (m_session) {
        PulseLock lock(m_session->loop());
        stopLocked();
    }
    Mix sound = mix(cues, volume);
    if (sound.samples.isEmpty() || !connect()) return false;

    PulseLock lock(m_session->loop());
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, quint32(sound.rate), 1};
    m_stream = pa_stream_new(m_session->context(), "Cue", &spec, nullptr);
    if (!m_stream) return false;
    m_samples = std::move(sound.samples);
    m_written = 0;
    m_draining = false;
    m_finished = std::move(finished);
    pa_stream_set_state_callback(m_stream, &CuePlayer::onState, this);
    pa_stream_set_write_callback(m_stream, &CuePlayer::onWrite, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = quint32(-1);
    attributes.tlength = quint32(pa_usec_to_bytes(targetLatencyUsec, &spec));
    attributes.prebuf = quint32(-1);
    attributes.minreq = quint32(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        stopLocked();
        return false;
    }
    m_session->restartDeadline(m_timeoutMs);
    while (true) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state) || !m_session->waitLocked()) {
            stopLocked();
            return false;
        }
    }
}

void CuePlayer::stop() {
    if (!m_session) return;
    PulseLock lock(m_session->loop());
    stopLocked();
}

bool CuePlayer::isPlaying() const { return m_stream != nullptr; }

// With the loop's lock held. Disconnecting drops what the server still holds: the sound ends at once.
void CuePlayer::stopLocked() {
    m_finished = nullptr;
    // A cancelled drain never calls back.
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(std::exchange(m_drain, nullptr));
    }
    if (!m_stream) return;
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_samples.clear();
}

void CuePlayer::onWrite(pa_stream*, size_t bytes, void* self) { static_cast<CuePlayer*>(self)->writeLocked(bytes); }

void CuePlayer::onState(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<CuePlayer*>(self)->m_session->loop(), 0);
}

void CuePlayer::writeLocked(size_t bytes) {
    if (!m_stream || m_draining) return;
    // The server asks for `bytes` when it holds its target length less that; it holds up to its largest length.
    size_t room = bytes;
    if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(m_stream); attr && attr->maxlength > attr->tlength)
        room += attr->maxlength - attr->tlength;
    const qsizetype remaining = m_samples.size() - m_written;
    const qsizetype count = std::min<qsizetype>(remaining, qsizetype(room / sizeof(float)));
    if (count > 0) {
        pa_stream_write(m_stream, m_samples.constData() + m_written, size_t(count) * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
        m_written += count;
    }
    if (m_written < m_samples.size()) return;
    m_draining = true;
    m_drain = pa_stream_drain(m_stream, [](pa_stream*, int, void* self) {
        auto* player = static_cast<CuePlayer*>(self);
        if (player->m_drain) pa_operation_unref(std::exchange(player->m_drain, nullptr));
        auto finished = std::exchange(player->m_finished, nullptr);
        // A stream left open would keep the output from ever suspending.
        player->stopLocked();
        if (finished) finished();
    }, this);
}
