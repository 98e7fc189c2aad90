#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A lock that a program holds against idling or sleep, as the login manager lists it.
struct PowerInhibitor {
    QString what; // colon-separated: "idle", "sleep", "shutdown", "handle-lid-switch", ...
    QString who;  // the program's own name for itself
    QString why;
    QString mode; // "block" or "delay"
    quint32 uid = 0;
    quint32 pid = 0;
    bool operator==(const PowerInhibitor&) const = default;
};

// A playback stream of the sound server. A pid of 0 means the stream names no process.
struct PlaybackStream {
    quint32 pid = 0;
    bool corked = false;
    bool muted = false;
    bool operator==(const PlaybackStream&) const = default;
};

// A recording stream of the sound server; `fromMonitor` when its source is an output's monitor.
struct RecordingStream {
    quint32 pid = 0;
    bool fromMonitor = false;
    bool operator==(const RecordingStream&) const = default;
};

// What one look at the system found. Whatever could not be read is left at nothing seen.
struct PresenceReading {
    double idleSeconds = 0;    // since the last keyboard or pointer input
    bool displaysOff = false;  // the displays' power level is not on
    QList<PowerInhibitor> inhibitors;
    QList<PlaybackStream> playback;
    QList<RecordingStream> recording;
};

class PresenceWatch {
public:
    virtual ~PresenceWatch() = default; // no handler runs afterwards
};

// The readings that tell whether the user is at the computer: input idle time, media and recording streams,
// screen lock and display blanking. Nothing is logged; a failing source simply reports nothing.
class PresenceReadings {
public:
    struct Handlers {
        std::function<void(bool locked)> screenLock;   // each lock or unlock, from any source
        std::function<void(bool blanked)> screenBlank; // the displays blank or wake
    };
    virtual ~PresenceReadings() = default;

    // Blocks for a bounded time; called from a worker thread, one call at a time.
    virtual PresenceReading read() = 0;
    // On the main thread: reports lock and blanking changes there until the watch is destroyed.
    virtual std::unique_ptr<PresenceWatch> watch(Handlers handlers) = 0;
    // Lets go of what is kept between readings (the sound server's connection and its thread); the next reading
    // makes it again. Called from a worker thread, never during a reading.
    virtual void rest() {}
};
