#pragma once

#include "Platform/Microphones.h"
#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class PulseSession;
struct pa_operation;
struct pa_stream;
struct pa_time_event;

// The server's sound inputs that are microphones (every source but the monitors of outputs).
struct SoundInputs {
    QStringList names;     // in the server's order
    QString defaultSource; // the server's default source, which may be a monitor
    QString server;        // the server that answered, as the library names it
    bool operator==(const SoundInputs&) const = default;
};

// Recording from a PulseAudio (or PipeWire-Pulse) server: signed 16-bit little-endian mono PCM.
namespace PulseMicrophone {

// The sources of the server; a failure when no server answers within `timeoutMs`.
Result<SoundInputs, PlatformError> inputs(const QByteArray& server = {}, int timeoutMs = 1000);

// The same, as the microphone search a person is told about: `server` as given, else $PULSE_SERVER, is named when
// no server answers.
MicrophoneSearch search(const QByteArray& server = {}, int timeoutMs = 1000);

} // namespace PulseMicrophone

// The session's default server.
class PulseMicrophones : public Microphones {
public:
    MicrophoneSearch search() override { return PulseMicrophone::search(); }
};

// One record stream on a connection of its own. The samples arrive on the sound server's thread, in reads of
// about `fragmentBytes`; `failed` is called there too when the stream or the server goes away. Destroying the
// recorder ends the stream and waits for that thread.
class PulseRecorder {
public:
    using Samples = std::function<void(QByteArray)>;
    // The samples with the moment their first one was recorded, as the server times its stream: microseconds of
    // the real-time clock (gettimeofday's); nothing until the server has told.
    using TimedSamples = std::function<void(QByteArray, std::optional<qint64> recordedUs)>;
    using Failed = std::function<void()>;

    struct Options {
        QByteArray server;     // empty: the session's default server
        QByteArray source;     // empty: the server's default source
        quint32 rate = 16000;
        quint32 fragmentBytes = 1600;
        int timeoutMs = 2000;  // connecting and starting the stream
    };

    // Returns once the stream runs: everything recorded from then on reaches `samples`.
    static Result<std::unique_ptr<PulseRecorder>, PlatformError> open(const Options& options, Samples samples, Failed failed);
    // The same, each read with its time: the server is asked for its stream's timing four times a second.
    static Result<std::unique_ptr<PulseRecorder>, PlatformError> openTimed(const Options& options, TimedSamples samples,
                                                                           Failed failed);
    ~PulseRecorder();
    PulseRecorder(const PulseRecorder&) = delete;
    PulseRecorder& operator=(const PulseRecorder&) = delete;

    // Hands what has arrived but not yet been read to `samples`, from the calling thread.
    void drain();
    // Calls `caughtUp` once everything the microphone recorded until this call has gone to `samples` (the
    // server says how far it has recorded), or `capMs` later should the server not tell or deliver it in time, or
    // when the stream ends first. Called on the sound server's thread after the last of those samples, or from the
    // destructor.
    void catchUp(int capMs, std::function<void()> caughtUp);

private:
    struct CatchUp;

    PulseRecorder() = default;
    static Result<std::unique_ptr<PulseRecorder>, PlatformError> connect(const Options& options, TimedSamples samples,
                                                                          Failed failed, bool timed);
    static void onRead(pa_stream* stream, size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    static void onTiming(pa_stream* stream, int success, void* waiter);
    static void onTimed(pa_stream* stream, int success, void* self);
    void readAvailable();
    // When the byte `index` of the stream was recorded, by the server's last timing.
    std::optional<qint64> recordedAt(qint64 index) const;
    void askTiming();
    bool owns(const CatchUp* waiter) const;
    void caughtUpTo();
    void finish(CatchUp* waiter);
    void finishAll();

    std::unique_ptr<PulseSession> m_session;
    pa_stream* m_stream = nullptr;
    TimedSamples m_samples;
    Failed m_failed;
    bool m_timed = false;
    pa_operation* m_timing = nullptr; // the timing asked for, until it is answered
    quint64 m_nextTimingUs = 0;       // of the loop's clock
    bool m_running = false;
    bool m_failureReported = false;
    qint64 m_readBytes = 0; // everything handed to `samples`, silent holes included
    std::list<std::unique_ptr<CatchUp>> m_catchUps;
};
