// Times the capture helper against the reference tools on the same input, one after the other.
#include "pennet-helper/ExportInk.h"
#include "pennet-helper/MediaAudio.h"
#include "pennet-helper/MediaShrink.h"

#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QPainter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

void report(const char* name, double value) { std::printf("%s=%.3f\n", name, value); }

struct Timed {
    double seconds = 0;
    double peakMB = 0;
    int status = -1;
};

// Runs a program to its end with its output sent to `out` (or nowhere): wall time and peak resident memory.
Timed timed(const QStringList& command, const QString& out = QStringLiteral("/dev/null"),
            const QString& err = QStringLiteral("/dev/null")) {
    std::vector<QByteArray> bytes;
    for (const QString& a : command) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outPath = out.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray errPath = err.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Timed t;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return t;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    t.peakMB = double(usage.ru_maxrss) / 1024.0;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QString testData = QStringLiteral("/usr/share/pocketsphinx/test/data/");

// The librivox clips with a second of silence after each, repeated to ten minutes.
QString tenMinuteSpeech(const QDir& work) {
    const QString path = work.filePath(QStringLiteral("speech-10min.wav"));
    if (QFileInfo::exists(path)) return path;
    QByteArray pcm;
    const QStringList clips = QDir(testData + "librivox").entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    while (pcm.size() < 600 * 32000)
        for (const QString& clip : clips) pcm += readAll(testData + "librivox/" + clip).mid(44) + QByteArray(32000, '\0');
    writeAll(path, *pennet::Media::wav16kMono(pcm.left(600 * 32000)));
    return path;
}

void benchTranscribe(const QDir& work) {
    const QString wav = tenMinuteSpeech(work);
    const QString model = QStringLiteral(PENNET_BENCH_MODELDIR "/en-us/");
    const Timed helper =
        timed({QStringLiteral(PENNET_HELPER_PATH), "transcribe", wav}, work.filePath("transcript.json"), work.filePath("helper.err"));
    const Timed reference = timed({"pocketsphinx_continuous", "-infile", wav, "-hmm", model + "en-us", "-lm", model + "en-us.lm.bin",
                                   "-dict", model + "cmudict-en-us.dict", "-logfn", "/dev/null"});
    report("transcribe_10min_helper_s", helper.seconds);
    report("transcribe_10min_pocketsphinx_continuous_s", reference.seconds);
    report("transcribe_ratio", helper.seconds / reference.seconds);
    report("transcribe_peak_rss_mb", helper.peakMB);
    const QJsonObject result = QJsonDocument::fromJson(readAll(work.filePath("transcript.json"))).object();
    report("transcribe_words", result.value("words").toArray().size());
    if (helper.status != 0 || reference.status != 0)
        std::printf("transcribe_failed=%d,%d %s\n", helper.status, reference.status, readAll(work.filePath("helper.err")).constData());
}

// goforward.raw at real-time pace, then silence, five times: how long after the last word's end was written
// its segment line arrived.
void benchLive() {
    const QByteArray speech = readAll(testData + "goforward.raw");
    std::vector<double> delays;
    for (int run = 0; run < 5; ++run) {
        QProcess helper;
        helper.start(QStringLiteral(PENNET_HELPER_PATH), {"transcribe-stream"});
        helper.waitForStarted();
        helper.waitForReadyRead(30000); // the ready line: the decoder is loaded
        helper.readAllStandardOutput();
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        qint64 written = 0;
        qint64 arrivedMs = -1;
        while (arrivedMs < 0 && clock.elapsed() < 20000) {
            const QByteArray piece = written < speech.size() ? speech.mid(written, 320) : QByteArray(320, '\0');
            helper.write(piece);
            written += piece.size();
            const qint64 due = written / 32;
            while (clock.elapsed() < due) {
                helper.waitForReadyRead(int(std::max<qint64>(1, due - clock.elapsed())));
                out += helper.readAllStandardOutput();
                if (arrivedMs < 0 && out.contains("\"segment\"")) arrivedMs = clock.elapsed();
            }
        }
        helper.closeWriteChannel();
        helper.waitForFinished(30000);
        const QJsonObject line = QJsonDocument::fromJson(out.split('\n').value(0)).object();
        const qint64 lastWordEnd = line.value("segment").toObject().value("t1").toInteger();
        if (arrivedMs >= 0 && lastWordEnd > 0) delays.push_back(double(arrivedMs - lastWordEnd) / 1000.0);
    }
    std::sort(delays.begin(), delays.end());
    if (delays.empty()) {
        std::printf("live_failed=1\n");
        return;
    }
    report("live_segment_after_speech_median_s", delays[delays.size() / 2]);
    report("live_segment_after_speech_max_s", delays.back());
}

void benchAudio(const QDir& work) {
    const QString movie = work.filePath(QStringLiteral("movie-10min.mov"));
    if (!QFileInfo::exists(movie))
        timed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=600", "-i", tenMinuteSpeech(work),
               "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-ac", "2", "-ar", "48000", movie});
    std::vector<double> helper, reference;
    for (int run = 0; run < 3; ++run) {
        helper.push_back(timed({QStringLiteral(PENNET_HELPER_PATH), "audio", movie, work.filePath("helper.wav")}).seconds);
        reference.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vn", "-ac", "1", "-ar", "16000",
                                   work.filePath("ffmpeg.wav")})
                                .seconds);
    }
    std::sort(helper.begin(), helper.end());
    std::sort(reference.begin(), reference.end());
    report("audio_10min_helper_median_s", helper[1]);
    report("audio_10min_ffmpeg_median_s", reference[1]);
    report("audio_ratio", helper[1] / reference[1]);
}

// The 10 s 1080p30 movie with PCM sound.
QString movie1080(const QDir& work) {
    const QString movie = work.filePath(QStringLiteral("movie-1080p-10s.mov"));
    if (!QFileInfo::exists(movie))
        timed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-f", "lavfi", "-i",
               "sine=f=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "pcm_s16le", movie});
    return movie;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchShrink(const QDir& work) {
    const QString movie = movie1080(work);
    std::vector<double> helper, reference, medium;
    for (int run = 0; run < 3; ++run) {
        helper.push_back(timed({QStringLiteral(PENNET_HELPER_PATH), "shrink", movie, "--out", work.filePath("helper.mov")}).seconds);
        reference.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "scale=1600:900", "-c:v", "libx265", "-preset",
                                   pennet::Media::shrinkPreset, "-b:v", "2500000", "-c:a", "copy", work.filePath("ffmpeg.mov")})
                                .seconds);
    }
    // The slower preset, for the choice of preset only.
    medium.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "scale=1600:900", "-c:v", "libx265", "-preset",
                            "medium", "-b:v", "2500000", "-c:a", "copy", work.filePath("ffmpeg-medium.mov")})
                         .seconds);
    std::printf("shrink_preset=%s\n", pennet::Media::shrinkPreset);
    report("shrink_helper_fps_median", 300.0 / median(helper));
    report("shrink_ffmpeg_fps_median", 300.0 / median(reference));
    report("shrink_fps_ratio", median(reference) / median(helper));
    report("shrink_ffmpeg_medium_preset_fps", 300.0 / medium[0]);
    report("shrink_helper_bytes", double(QFileInfo(work.filePath("helper.mov")).size()));
    report("shrink_ffmpeg_bytes", double(QFileInfo(work.filePath("ffmpeg.mov")).size()));
}

void benchFrames(const QDir& work) {
    const QString movie = movie1080(work);
    QStringList times;
    for (int i = 0; i < 20; ++i) times.append(QString::number(250 + i * 500));
    std::vector<double> helper, reference;
    for (int run = 0; run < 3; ++run) {
        QDir(work.filePath("stills")).removeRecursively();
        helper.push_back(timed({QStringLiteral(PENNET_HELPER_PATH), "frames", movie, "--out-dir", work.filePath("stills"), "--at",
                                times.join(',')})
                             .seconds);
        double total = 0;
        for (const QString& t : times)
            total += timed({"ffmpeg", "-v", "error", "-y", "-ss", QString::number(t.toDouble() / 1000.0), "-i", movie, "-frames:v", "1",
                            "-pix_fmt", "rgba", "-f", "rawvideo", work.filePath("ffmpeg.rgba")})
                         .seconds;
        reference.push_back(total);
    }
    report("frames_20_at_helper_median_s", median(helper));
    report("frames_20_ffmpeg_runs_median_s", median(reference));
    report("frames_ratio", median(helper) / median(reference));
}

QJsonObject emptyInk() {
    return {{"k", 2}, {"pinScale", 1.5}, {"strokes", QJsonArray()}, {"pins", QJsonArray()},
            {"lasers", QJsonArray()}, {"ripples", QJsonArray()}, {"trails", QJsonArray()}};
}

void benchExport(const QDir& work) {
    const QString movie = movie1080(work);
    const QJsonObject plan{{"video", movie}, {"out", work.filePath("export.mp4")}, {"audioStartMs", 0}, {"audioLengthMs", 0},
                           {"width", 1920}, {"height", 1080}, {"fps", 30}, {"codec", "h264"}, {"durationMs", 10000},
                           {"crop", QJsonArray{0.1, 0.1, 0.9, 0.9}}, {"ink", emptyInk()}};
    writeAll(work.filePath("export-plan.json"), QJsonDocument(plan).toJson());
    std::vector<double> helper, reference, rss;
    for (int run = 0; run < 3; ++run) {
        const Timed h = timed({QStringLiteral(PENNET_HELPER_PATH), "export", work.filePath("export-plan.json")});
        helper.push_back(h.seconds);
        rss.push_back(h.peakMB);
        reference.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "crop=1536:864:192:108,scale=1920:1080", "-c:v",
                                   "libx264", "-b:v", "4043520", "-an", work.filePath("ffmpeg-export.mp4")})
                                .seconds);
    }
    report("export_helper_fps_median", 300.0 / median(helper));
    report("export_ffmpeg_fps_median", 300.0 / median(reference));
    report("export_fps_ratio", median(reference) / median(helper));
    report("export_peak_rss_mb_median", median(rss));
    const Timed ffmpegRss = timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "crop=1536:864:192:108,scale=1920:1080", "-c:v",
                                   "libx264", "-b:v", "4043520", "-an", work.filePath("ffmpeg-export.mp4")});
    report("export_ffmpeg_peak_rss_mb", ffmpegRss.peakMB);
}

// 50 strokes, 20 pins, 5 lasers, 10 ripples and 10 trails, all visible at once on one 1080p frame.
void benchInk() {
    pennet::ExportPlan plan;
    plan.crop = {0, 0, 1, 1};
    plan.ink.k = 2;
    plan.ink.pinScale = 1.5;
    const auto around = [](double cx, double cy, double r, int n) {
        QList<double> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            pts << cx + r * std::cos(a) << cy + r * std::sin(a);
        }
        return pts;
    };
    for (int i = 0; i < 50; ++i) plan.ink.strokes.append({{{0, around(0.1 + 0.016 * i, 0.3, 0.02, 40)}}, 10000, 300});
    for (int i = 0; i < 20; ++i) plan.ink.pins.append({0.05 + 0.045 * i, 0.5, i + 1, 0, 10000, 300});
    for (int i = 0; i < 5; ++i) {
        QList<double> pts;
        for (int j = 0; j < 30; ++j) pts << 0.1 + 0.15 * i + 0.004 * j << 0.7 + 0.05 * std::sin(j * 0.3) << double(j) / 29.0;
        plan.ink.lasers.append({{{0, pts}, {2000, pts}}});
    }
    for (int i = 0; i < 10; ++i) plan.ink.ripples.append({0.1 + 0.08 * i, 0.85, 900});
    for (int i = 0; i < 10; ++i) {
        QList<double> pts;
        for (int j = 0; j < 40; ++j) pts << 0.05 + 0.09 * i + 0.002 * j << 0.1 + 0.1 * std::sin(j * 0.2);
        plan.ink.trails.append({pts, 0, 2000});
    }
    QImage source(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::darkGray);
    QImage out = pennet::exportCanvas(1920, 1080);
    const pennet::ExportView view = pennet::ExportView::make(1920, 1080, {0, 0, 1, 1}, 1920, 1080);
    // The export composes on the global thread pool, where Qt fills spans on the painting thread itself.
    QtConcurrent::run([&] {
        std::vector<double> times;
        for (int run = 0; run < 30; ++run) {
            out.fill(Qt::black);
            QElapsedTimer clock;
            clock.start();
            QPainter painter(&out);
            pennet::ExportInk::draw(painter, pennet::ExportInk::shapes(plan.ink, 1000, view));
            painter.end();
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        report("ink_1080p_frame_median_ms", median(times));
        report("ink_1080p_frame_max_ms", *std::max_element(times.begin(), times.end()));
        // Each kind alone, to see where the time goes.
        const auto kind = [&](const char* name, const std::function<void(pennet::ExportPlan::Ink&)>& keep) {
            pennet::ExportPlan::Ink only;
            only.k = plan.ink.k;
            only.pinScale = plan.ink.pinScale;
            keep(only);
            std::vector<double> t;
            for (int run = 0; run < 20; ++run) {
                QElapsedTimer clock;
                clock.start();
                QPainter painter(&out);
                pennet::ExportInk::draw(painter, pennet::ExportInk::shapes(only, 1000, view));
                painter.end();
                t.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            report(name, median(t));
        };
        kind("ink_strokes_ms", [&](auto& i) { i.strokes = plan.ink.strokes; });
        kind("ink_pins_ms", [&](auto& i) { i.pins = plan.ink.pins; });
        kind("ink_lasers_ms", [&](auto& i) { i.lasers = plan.ink.lasers; });
        kind("ink_ripples_ms", [&](auto& i) { i.ripples = plan.ink.ripples; });
        kind("ink_trails_ms", [&](auto& i) { i.trails = plan.ink.trails; });
    }).waitForFinished();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts for the ink, no display
    QGuiApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    QTemporaryDir temp;
    const QDir work(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path());
    QDir().mkpath(work.path());
    std::printf("load_average_at_start=%s\n", readAll("/proc/loadavg").split(' ').value(0).constData());
    if (which == u"transcribe" || which == u"all") benchTranscribe(work);
    if (which == u"live" || which == u"all") benchLive();
    if (which == u"audio" || which == u"all") benchAudio(work);
    if (which == u"shrink" || which == u"all") benchShrink(work);
    if (which == u"frames" || which == u"all") benchFrames(work);
    if (which == u"export" || which == u"all") benchExport(work);
    if (which == u"ink" || which == u"all") benchInk();
    return 0;
}
