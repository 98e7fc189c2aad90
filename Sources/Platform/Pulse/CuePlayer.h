#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PulseSession;
struct pa_operation;
struct pa_stream;

// Short sounds played at their offsets as one sound on the sound server's default output: the cues are mixed
// into one buffer and played as one playback stream, so their spacing is exact whatever the server's latency,
// and the buffer is handed to the server whole, so a late wake-up of this process cannot put a pause between them.
// Main thread; `finished` callbacks come on the sound server's thread.
class CuePlayer {
public:
    struct Cue {
        QString file; // a WAV (or any file libsndfile reads)
        double at = 0; // seconds after the start of the sound
    };
    struct Mix {
        QList<float> samples; // mono
        int rate = 0;
    };

    // `server` empty: the session's sound server.
    explicit CuePlayer(QByteArray server = {}, int timeoutMs = 2000);
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Stops what plays, then plays the cues that can be read, scaled by `volume` (0 to 1); a cue whose file is
    // missing or unreadable (or of another rate than the first) leaves its gap. False when no cue could be read
    // or the server did not take the sound; `finished` runs once the whole sound has been played.
    bool play(const QList<Cue>& cues, double volume, std::function<void()> finished = {});
    // Silences what plays at once.
    void stop();
    bool isPlaying() const;

    // The cues mixed into one buffer at the first readable file's rate; no samples when none could be read.
    static Mix mix(const QList<Cue>& cues, double volume);

private:
    bool connect();
    void stopLocked();
    static void onWrite(pa_stream* stream, size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    void writeLocked(size_t bytes);

    QByteArray m_server;
    int m_timeoutMs;
    std::unique_ptr<PulseSession> m_session;
    pa_stream* m_stream = nullptr;
    QList<float> m_samples;
    qsizetype m_written = 0;
    bool m_draining = false;
    std::function<void()> m_finished;
    pa_operation* m_drain = nullptr;
};
