#pragma once

// Where a capture's sound lies against its picture, measured on the screen and the microphone themselves. A clock
// at the top of the screen shows the milliseconds of the real-time clock (the clock recordings are stamped by), so
// each recorded frame tells when it was grabbed and, against its stamp, where the recording's time 0 lies; a tone
// is written into a pipe microphone of a private sound server when the screen below the clock turns white, and the
// server counts a pipe's samples as recorded when they are written.

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

struct AVFrame;

namespace soundsync {

// Microseconds of the real-time clock.
qint64 nowUs();

// The clock strip: one cell per bit of the milliseconds since `baseUs`, white for a one, redrawn every two
// milliseconds from a thread of its own with one copy onto the screen each time (so that no grab sees half of
// an update). Below it, the rest of the screen in one colour, black or white.
class ScreenClock {
public:
    static constexpr int bits = 20, cellWidth = 40, cellHeight = 32, stripHeight = 48;

    explicit ScreenClock(qint64 baseUs);
    ~ScreenClock();
    ScreenClock(const ScreenClock&) = delete;
    ScreenClock& operator=(const ScreenClock&) = delete;

    bool running() const { return m_running; }
    // The screen below the strip turns white (or black again); returns once the X server has done it.
    void setWhite(bool white);

    // What a recorded picture shows: the clock's milliseconds (nothing when a cell is neither black nor white)
    // and whether the screen below the strip is white.
    struct Reading {
        std::optional<qint64> clockMs;
        bool white = false;
    };
    static Reading read(const AVFrame& picture);

private:
    void draw();
    void sync();

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_strip = 0, m_backdrop = 0;
    xcb_pixmap_t m_pixmap = 0;
    xcb_gcontext_t m_black = 0, m_white = 0;
    qint64 m_baseUs;
    bool m_running = false;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A pipe source of a private sound server, written in real time from a thread of its own: silence, a 200 ms 1 kHz
// tone when asked, and a stretch of samples left out when asked (a microphone that loses samples, as at an
// overrun). Sample n of the stream stands for the moment `started + n / rate`.
class PipeMicrophone {
public:
    static constexpr int rate = 48000;

    explicit PipeMicrophone(QString fifo);
    ~PipeMicrophone();
    PipeMicrophone(const PipeMicrophone&) = delete;
    PipeMicrophone& operator=(const PipeMicrophone&) = delete;

    // Begins writing; false when the pipe cannot be opened.
    bool start();
    // The tone from now on: the real-time microseconds of its first sample.
    qint64 tone();
    // The next `ms` of samples are never written.
    void loseMs(int ms);

private:
    void run();

    QString m_fifo;
    int m_fd = -1;
    qint64 m_startedUs = 0;
    std::mutex m_lock;
    qint64 m_written = 0;              // samples of the stream's time so far, lost ones included
    std::optional<qint64> m_toneStart; // in samples
    qint64 m_lose = 0;                 // samples still to leave out
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A movie's pictures and sound as the measure needs them.
struct Recording {
    struct Picture {
        double ms = 0;                 // its stamp
        std::optional<qint64> clockMs; // what its clock shows
        bool white = false;
    };
    QList<Picture> pictures;
    QList<double> toneMs; // where each tone starts in the sound, by the sound's own stamps
    QString error;
};
Recording readRecording(const QString& path);

// Where the recording's time 0 lies on the clock: the median of each picture's clock less its stamp, with the
// spread of those (the 10th and 90th percentile) as a check.
struct Origin {
    double ms = 0;
    double low = 0, high = 0;
    int pictures = 0;
};
std::optional<Origin> originOf(const Recording& recording);

// Each tone's place in the recording less where it should be (its clock time less the origin), in order; a tone
// not found is left out.
QList<double> toneOffsets(const Recording& recording, const Origin& origin, const QList<double>& toneClockMs);

// One annotated capture by the built engine of the clock and the tones, on a sound server of its own whose
// microphone is the pipe, and its movie: the screen turns white for 0.4 s `tones` times, every `everyS` seconds
// from `firstS` on, with the tone; `loseMs` of the microphone's samples go missing half a second before the first.
struct Measure {
    int tones = 3;
    double firstS = 2;
    double everyS = 1.5;
    int loseMs = 0;
};
struct Measured {
    std::optional<Origin> raw, movie;
    QList<double> rawOffsets, movieOffsets; // of each tone, in the raw recording and in the movie
    QString error;                          // why nothing could be measured
    QString log;                            // the engine's
};
Measured measure(const Measure& how);

} // namespace soundsync
