// What a capture costs while it runs and how long the movie takes once it stops: the engine recording a busy
// 1920 x 1080 screen with the microphone, against ffmpeg's own X11 grabber with the same encoder settings into the
// same kind of file, one after the other on the same screen; then the export of a recording.
#include "EngineProcess.h"
#include "SoundSync.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A screen that changes every frame as a busy desktop does: scrolling text, a moving panel, a shifting backdrop.
class BusyScreen : public QWidget {
public:
    BusyScreen() {
        // Without a frame and without the window manager, the window covers exactly the 1920 x
        // 1080 area that ffmpeg is told to grab.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(0, 0, 1920, 1080);
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        // A repaint about every 33 ms gives roughly 30 pictures a second, matching the frame rate
        // asked of ffmpeg.
        m_timer.start(33);
        m_clock.start();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Everything drawn depends on the elapsed time and not on a count of paints, so a late
        // repaint skips ahead and the motion keeps its speed.
        const qint64 t = m_clock.elapsed();
        p.fillRect(rect(), QColor::fromHsv(int(t / 40) % 360, 60, 90));
        p.setPen(Qt::white);
        // The text climbs one pixel every 20 ms and snaps back after 800 ms, the moment at which
        // the line numbers also rise by one.
        const int scroll = int(t / 20) % 40;
        for (int line = 0; line < 30; ++line)
            p.drawText(40, 40 + line * 36 - scroll, QStringLiteral("Line %1 of a document that scrolls while the screen is recorded %2")
                                                       .arg(line + t / 800).arg(t));
        // The panel moves a pixel every 3 ms from x = 200 up to 1399, then starts again after 3.6
        // s. At 400 pixels wide it stays on the screen.
        p.fillRect(QRect(int(200 + (t / 3) % 1200), 300, 400, 260), QColor(40, 120, 220));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// User and system CPU seconds of a process so far, all threads.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // -1 means that the process has no readable stat file, for example because it has already
    // exited.
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so
    // splitting starts after the last ')'. Index 0 is then the state, the third field of the line,
    // and indexes 11 and 12 are fields 14 and 15, user and system time in clock ticks. With 100
    // ticks a second, 200 + 50 ticks are 2.5 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// Handles events while it waits instead of sleeping, because BusyScreen lives on this thread and
// would otherwise stand still during the measurement.
void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Run {
    // CPU seconds used per second of wall time, summed over all threads, so 1.5 means one and a
    // half cores. It covers only the measured window, while the frames and the length below cover
    // the whole recording with its warm-up.
    double cpuPerSecond = 0;
    double frames = 0;     // frames in the recording
    double seconds = 0;    // its length
};

QJsonObject probe(const QString& movie) {
    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {QStringLiteral("probe"), movie});
    helper.waitForFinished(60000);
    // Output that is not a JSON object gives an empty object, and the callers then read a duration
    // of 0.
    return QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
}

double frameCount(const QString& movie) {
    QProcess ffprobe;
    // Counts the packets of the first video stream without decoding them, which is much quicker on
    // a long recording. The csv form with p=0 prints the bare number; if there is no output the
    // result is 0.
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                             "stream=nb_read_packets", "-of", "csv=p=0", movie});
    ffprobe.waitForFinished(60000);
    return ffprobe.readAllStandardOutput().trimmed().toDouble();
}

class Bench {
public:
    explicit Bench(int seconds) : m_seconds(seconds) {}

    bool ready() const { return m_tone.running(); }

    // The engine records; SIGTERM keeps the raw recording, which is then counted. With `exportMs`, a stop instead,
    // and the time until the movie is there.
    std::optional<Run> engine(double* exportMsPerSecond = nullptr) {
        // A new folder for each call, so the listings below see only this recording. It is
        // declared before the engine and therefore outlives it.
        QTemporaryDir videos;
        // The engine starts no sound server of its own: PULSE_SERVER points it at m_tone, which
        // all runs share.
        EngineProcess engine{EngineProcess::Options{.soundServer = false, .display = true, .environment = [&](QProcessEnvironment& env) {
            env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(m_tone.server()));
            env.insert(QStringLiteral("HOME"), m_home.path());
            env.insert(QStringLiteral("XDG_VIDEOS_DIR"), videos.path());
        }}};
        if (!engine.start()) return std::nullopt;
        // "tone" is the source_name given to the sine source in m_tone; the two have to stay the
        // same. The microphone is chosen before the capture starts.
        engine.command({{"command", "settings-set"}, {"key", "microphone"}, {"value", "tone"}});
        if (!engine.command({{"command", "pennet-capture"}, {"action", "start"}})) return std::nullopt;
        waitMs(1000); // the encoder's first frames
        const double before = cpuSeconds(engine.pid());
        QElapsedTimer wall;
        wall.start();
        waitMs(m_seconds * 1000);
        Run run;
        // Divides by the measured time and not by m_seconds, since waitMs can run over. For
        // example, 3.0 CPU seconds over 10.0 s give 0.30.
        run.cpuPerSecond = (cpuSeconds(engine.pid()) - before) / (wall.elapsed() / 1000.0);
        const QString folder = videos.filePath(QStringLiteral("Quorlin"));
        // The CPU figure is ready at this point in both cases. Without the pointer the raw
        // recording is examined; with it the capture is stopped properly and the export is timed.
        if (!exportMsPerSecond) {
            engine.terminate();
            const QStringList raw = QDir(folder).entryList({QStringLiteral("*.recording.mkv")});
            if (raw.isEmpty()) return std::nullopt;
            const QString file = QDir(folder).filePath(raw.first());
            run.frames = frameCount(file);
            run.seconds = probe(file).value(QStringLiteral("durationMs")).toDouble() / 1000;
            return run;
        }
        // Started before the stop command is sent, so the time the engine takes to answer it is
        // part of the export.
        QElapsedTimer exporting;
        exporting.start();
        if (!engine.command({{"command", "pennet-capture"}, {"action", "stop"}})) return std::nullopt;
        // The export counts as finished only when the mp4 is the single file in the folder. A
        // movie that still has the raw recording beside it is not accepted yet.
        const auto finished = [&] {
            const QStringList files = QDir(folder).entryList(QDir::Files);
            return files.size() == 1 && files.first().endsWith(u".mp4");
        };
        // Gives up after ten minutes.
        if (!waitUntil(finished, 600000)) return std::nullopt;
        const double ms = exporting.elapsed();
        const QString movie = QDir(folder).filePath(QDir(folder).entryList(QDir::Files).first());
        // The length comes from the finished movie and turns the export time into a rate: 8,000 ms
        // for an 11 s movie are about 727 ms per recorded second.
        run.seconds = probe(movie).value(QStringLiteral("durationMs")).toDouble() / 1000;
        run.frames = frameCount(movie);
        *exportMsPerSecond = ms / run.seconds;
        engine.terminate();
        return run;
    }

    // ffmpeg's grabber with the engine's settings: libx264 ultrafast at CRF 20 in 4:2:0. Without the microphone: with
    // a PulseAudio input beside it, ffmpeg 5.1 reads the grabber between sound reads and keeps a few frames a second,
    // so the reference would do less work than the engine. The engine's figure includes its microphone.
    std::optional<Run> ffmpeg() {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("ffmpeg.mkv"));
        QProcess ffmpeg;
        // Grabs the display named by DISPLAY, the one BusyScreen is on. Key frames come every 60
        // frames, which is 2 s at 30 frames a second.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-loglevel", "error", "-f", "x11grab", "-framerate", "30", "-video_size", "1920x1080",
                      "-draw_mouse", "1", "-i", qEnvironmentVariable("DISPLAY"), "-c:v", "libx264", "-preset", "ultrafast",
                      "-crf", "20", "-bf", "0", "-g", "60", "-pix_fmt", "yuv420p", file});
        if (!ffmpeg.waitForStarted(10000)) return std::nullopt;
        // The same one-second warm-up as in engine(), so both CPU figures leave out the start of
        // the recorder.
        waitMs(1000);
        const double before = cpuSeconds(ffmpeg.processId());
        QElapsedTimer wall;
        wall.start();
        waitMs(m_seconds * 1000);
        Run run;
        run.cpuPerSecond = (cpuSeconds(ffmpeg.processId()) - before) / (wall.elapsed() / 1000.0);
        ffmpeg.write("q");
        ::kill(pid_t(ffmpeg.processId()), SIGINT);
        // On SIGINT ffmpeg completes the file before it exits. The frame count and the length are
        // read only after that.
        if (!ffmpeg.waitForFinished(30000)) return std::nullopt;
        run.frames = frameCount(file);
        run.seconds = probe(file).value(QStringLiteral("durationMs")).toDouble() / 1000;
        return run;
    }

private:
    int m_seconds;
    QTemporaryDir m_home;
    // A server with a silent sink and a steady 440 Hz source, so the engine records the same sound
    // in each run and needs no real microphone.
    PrivateSoundServer m_tone{{QStringLiteral("module-null-sink sink_name=speakers"),
                               QStringLiteral("module-sine-source source_name=tone frequency=440")}};
};

// Printed before and after the measurements, so that a reader can tell whether other work on the
// machine may have affected the figures.
QByteArray load() {
    QFile average(QStringLiteral("/proc/loadavg"));
    return average.open(QIODevice::ReadOnly) ? average.readAll().trimmed() : QByteArray("?");
}

QByteArray listed(const QList<double>& offsets) {
    QStringList parts;
    // One decimal each, separated by spaces: -3.04 and 12 become "-3.0 12.0".
    for (const double ms : offsets) parts << QString::number(ms, 'f', 1);
    return parts.join(u' ').toUtf8();
}

// Each run's tones against their pictures, and the extremes over all runs.
int sync(int seconds, int runs, int loseMs) {
    // Integer division keeps the last tone before the end: 20 s give 17 / 3 = 5 tones, at 5, 8,
    // 11, 14 and 17 s. The shortest run main allows, 6 s, still gives one. The 5 and the 3 have to
    // match firstS and everyS below.
    const int tones = (seconds - 5 + 2) / 3; // 5, 8, 11 … s, each before the end
    std::printf("load before: %s, %ld cores; %d runs of %d s, %d tones each, %d ms of the microphone lost at 4.5 s\n", load().constData(),
                ::sysconf(_SC_NPROCESSORS_ONLN), runs, seconds, tones, loseMs);
    QList<double> all[2];
    for (int run = 1; run <= runs; ++run) {
        const soundsync::Measured m = soundsync::measure({.tones = tones, .firstS = 5, .everyS = 3, .loseMs = loseMs});
        // One failed run ends the whole series with exit code 1, and no extremes are printed.
        if (!m.error.isEmpty()) {
            std::fprintf(stderr, "run %d: %s\n%s\n", run, qPrintable(m.error), qPrintable(m.log));
            return 1;
        }
        std::printf("run %d: time 0 at clock %.1f ms (10-90 %% %.1f to %.1f, %d pictures); tones in the recording (ms): %s; in "
                    "the movie: %s\n",
                    run, m.raw->ms, m.raw->low, m.raw->high, m.raw->pictures, listed(m.rawOffsets).constData(),
                    listed(m.movieOffsets).constData());
        // Index 0 collects the offsets in the raw recordings and index 1 those in the exported
        // movies. Keeping them apart shows whether a shift was already recorded or came with the
        // export.
        all[0] += m.rawOffsets;
        all[1] += m.movieOffsets;
    }
    for (int i = 0; i < 2; ++i)
        if (!all[i].isEmpty())
            std::printf("%s: %lld tones, %.1f to %.1f ms\n", i == 0 ? "recording" : "movie", qlonglong(all[i].size()),
                        *std::min_element(all[i].begin(), all[i].end()), *std::max_element(all[i].begin(), all[i].end()));
    std::printf("load after: %s\n", load().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The arguments after "sync" are seconds, runs and milliseconds to lose, by default 20, 5 and
    // 0. atoi turns text that is not a number into 0, which std::max then lifts to the smallest
    // allowed value.
    if (argc > 1 && std::strcmp(argv[1], "sync") == 0)
        return sync(argc > 2 ? std::max(6, std::atoi(argv[2])) : 20, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5,
                    argc > 4 ? std::max(0, std::atoi(argv[4])) : 0);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    BusyScreen screen;
    // Time for the window to appear and paint before anything is recorded.
    waitMs(500);
    Bench bench(seconds);
    if (!bench.ready()) {
        std::fprintf(stderr, "needs pulseaudio\n");
        return 1;
    }
    std::printf("load before: %s, %ld cores\n", load().constData(), ::sysconf(_SC_NPROCESSORS_ONLN));
    QList<double> ratios;
    // The two recorders take turns, so a slow change in the machine's load falls on both. They
    // never record at the same time and do not compete for the CPU.
    for (int round = 1; round <= 2; ++round) {
        const auto ours = bench.engine();
        const auto theirs = bench.ffmpeg();
        if (!ours || !theirs) {
            std::fprintf(stderr, "a recording failed\n");
            return 1;
        }
        // The last figure compares CPU time per frame: 0.30 CPU s per s over 11 s with 330 frames
        // is 0.010 s a frame. It shows when a recorder looks cheap only because it kept fewer
        // frames.
        std::printf("round %d: engine %.3f CPU s per s (%.0f frames in %.2f s, %.1f fps); ffmpeg x11grab %.3f CPU s per s "
                    "(%.0f frames in %.2f s, %.1f fps); ratio %.2f, per frame kept %.2f\n",
                    round, ours->cpuPerSecond, ours->frames, ours->seconds, ours->frames / ours->seconds, theirs->cpuPerSecond,
                    theirs->frames, theirs->seconds, theirs->frames / theirs->seconds, ours->cpuPerSecond / theirs->cpuPerSecond,
                    (ours->cpuPerSecond * ours->seconds / ours->frames) / (theirs->cpuPerSecond * theirs->seconds / theirs->frames));
        ratios.append(ours->cpuPerSecond / theirs->cpuPerSecond);
    }
    double exportPerSecond = 0;
    // A third engine recording, this time taking the stop and export path.
    const auto exported = bench.engine(&exportPerSecond);
    if (!exported) {
        std::fprintf(stderr, "the export failed\n");
        return 1;
    }
    std::printf("export: %.0f ms per recorded second (%.2f x real time) for %.2f s, %.0f frames\n", exportPerSecond,
                exportPerSecond / 1000, exported->seconds, exported->frames);
    // The targets are only printed; the exit code does not depend on them. Both ratios exist here
    // because a failed round has already returned.
    std::printf("capture CPU against ffmpeg: %.2f x over both rounds (target <= 1.2); export %.2f x real time (target <= 1.5)\n",
                (ratios[0] + ratios[1]) / 2, exportPerSecond / 1000);
    std::printf("load after: %s\n", load().constData());
    return 0;
}
