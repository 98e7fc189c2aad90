#pragma once

#include "ondel/EngineReplies.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PulseRecorder;

namespace ondel {

// One raw screen recording: an area of the X screen through FFmpeg's X11 grabber, encoded as H.264, with the
// microphone (PulseAudio, 48 kHz mono PCM) beside it, into a Matroska file that stays readable up to the last
// frame written. Every time of the recording is on one timeline, milliseconds since the recording began (`nowMs`).
// Grabbing and encoding run on a thread of their own; the samples arrive on the sound server's thread.
class ScreenRecorder {
public:
    struct Options {
        QString file;
        QRect area;               // in screen pixels; odd sizes lose their last column or row
        QByteArray display;       // "" takes DISPLAY
        int fps = 30;
        QByteArray soundServer;   // "" is the session's server
        QByteArray microphone;    // "" is the server's default source
        bool sound = true;
        qint64 minimumFreeBytes = 256ll << 20; // the recording stops before the disk is this full
    };
    struct Facts {
        qint64 durationMs = 0;
        int width = 0;
        int height = 0;
        bool sound = false;                 // the file holds the microphone
        std::optional<QString> failure;     // why it stopped by itself, or could not finish the file
        bool diskFull = false;              // ... because the disk is (almost) full
    };
    // Called once from the recording thread when the recording stops by itself (disk full, display gone).
    using Stopped = std::function<void(const QString& why)>;

    // Whether this FFmpeg has the X11 grabber.
    static bool hasGrabber();
    // Whether the folder has `minimumFreeBytes` free (or cannot tell).
    static bool hasRoom(const QString& folder, qint64 minimumFreeBytes);
    // "There is not enough free space in <folder> <toDo>.", the folder as the user reads it.
    static QString notEnoughSpace(const QString& folder, const QString& toDo);

    // Refusal codes: "unavailable" (no grabber or encoder), "no-display", "no-space", "failed".
    static std::expected<std::unique_ptr<ScreenRecorder>, Refusal> start(const Options& options, Stopped stopped);
    // Stops and finishes the file.
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // Now on the recording's timeline.
    qint64 nowMs() const;
    // Ends the recording; the file is complete when this returns. Further calls return the same facts.
    Facts stop();

    struct Private;

private:
    explicit ScreenRecorder(std::unique_ptr<Private> d);
    void run();

    std::unique_ptr<Private> d;
    std::unique_ptr<PulseRecorder> m_microphone;
    std::thread m_thread;
    std::optional<Facts> m_facts;
};

} // namespace ondel
