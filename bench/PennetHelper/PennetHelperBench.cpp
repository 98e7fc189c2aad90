// Times the capture helper against the reference tools on the same input, one after the other.
#include "pennet-helper/ExportInk.h"
#include "pennet-helper/ExportPicture.h"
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
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// posix_spawnp takes the environment as an argument, and timed() passes this one on, so the tools
// also see what main() puts into it. The declaration stands outside the unnamed namespace because
// names in there have internal linkage and would not reach the C library's variable.
extern char** environ;

namespace {

// One name=value line with three decimals: 0.41234 under "transcribe_ratio" prints as
// transcribe_ratio=0.412.
void report(const char* name, double value) { std::printf("%s=%.3f\n", name, value); }

struct Timed {
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    double peakMB = 0;
    // -1 until the program has run, then its exit code, or 1000 plus the signal number when a
    // signal ended it (1009 for SIGKILL).
    int status = -1;
};

// Runs a program to its end with its output sent to `out` (or nowhere): wall time and peak resident memory.
Timed timed(const QStringList& command, const QString& out = QStringLiteral("/dev/null"),
            const QString& err = QStringLiteral("/dev/null")) {
    // Owns the text that the argv pointers point into, so it has to live until the spawn. The
    // pointers are taken only after the last push_back, and the list ends with a null pointer as
    // exec requires.
    std::vector<QByteArray> bytes;
    for (const QString& a : command) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outPath = out.toLocal8Bit();
    // The child opens the files as its descriptors 1 and 2. O_TRUNC leaves only the latest run's
    // output in a file that several runs share.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray errPath = err.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    Timed t;
    // The p variant searches PATH, so "ffmpeg" works as well as a full path. A program that cannot
    // be started leaves all times at 0 and the status at -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return t;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. getrusage(RUSAGE_CHILDREN) would add up the CPU
    // time of all children so far and give the largest peak among them.
    wait4(pid, &status, 0, &usage);
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    // CPU time adds up over threads, so it can exceed the wall time: four busy threads for 2 s
    // give about 8 s.
    t.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux counts ru_maxrss in kB.
    t.peakMB = double(usage.ru_maxrss) / 1024.0;
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    posix_spawn_file_actions_destroy(&actions);
    return t;
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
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
    // A file left by an earlier bench or an earlier run in the same folder is used as it is.
    // Whoever changes the recipe below must also change the name or empty the folder, or the old
    // speech is measured.
    if (QFileInfo::exists(path)) return path;
    QByteArray pcm;
    const QStringList clips = QDir(testData + "librivox").entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    // 16 kHz with 16 bits and one channel is 32000 bytes a second, so ten minutes are 19,200,000
    // bytes. Whole rounds of clips are added until that is reached, and left() cuts the surplus.
    // mid(44) drops the header of each clip, which would otherwise sound as a click.
    while (pcm.size() < 600 * 32000)
        for (const QString& clip : clips) pcm += readAll(testData + "librivox/" + clip).mid(44) + QByteArray(32000, '\0');
    writeAll(path, *pennet::Media::wav16kMono(pcm.left(600 * 32000)));
    return path;
}

// Both tools get the same WAV and the same model files, so the ratio compares the programs and not
// their input. Below 1 the helper is faster: 30 s against 60 s gives 0.5.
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
    // The number of words shows whether the helper really transcribed the speech. A missing or
    // unreadable result counts as 0 words.
    report("transcribe_words", result.value("words").toArray().size());
    // The figures above are printed in any case; this line marks them as void and gives both
    // statuses and what the helper wrote to its error output.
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
        // The clock starts only after this line, so loading the model does not count as delay. The
        // line is then thrown away, because the first line of `out` has to be the segment.
        helper.waitForReadyRead(30000); // the ready line: the decoder is loaded
        helper.readAllStandardOutput();
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        qint64 written = 0;
        qint64 arrivedMs = -1;
        // Ends with the first segment, or after 20 s without one. Silence goes on after the
        // speech, since the helper gets no other sign here that the speaker has finished.
        while (arrivedMs < 0 && clock.elapsed() < 20000) {
            // 320 bytes are 10 ms. The last piece of speech may be shorter, so `written` counts
            // the real size.
            const QByteArray piece = written < speech.size() ? speech.mid(written, 320) : QByteArray(320, '\0');
            helper.write(piece);
            written += piece.size();
            // Milliseconds of sound handed over so far: 32000 bytes are due at 1000 ms. Clock and
            // sound start together, which is what lets an arrival time be compared with a position
            // in the speech.
            const qint64 due = written / 32;
            while (clock.elapsed() < due) {
                // The wait sets the pace and also catches a segment the moment it comes. No event
                // loop runs here, so QProcess moves the written bytes to the pipe during such
                // waits too. The floor of 1 keeps the timeout from going negative, as -1 would
                // wait without end.
                helper.waitForReadyRead(int(std::max<qint64>(1, due - clock.elapsed())));
                out += helper.readAllStandardOutput();
                // Searches everything collected so far, because a line can arrive in several
                // parts.
                if (arrivedMs < 0 && out.contains("\"segment\"")) arrivedMs = clock.elapsed();
            }
        }
        // The end of its input tells the helper to finish; without it the wait below would run to
        // its timeout.
        helper.closeWriteChannel();
        helper.waitForFinished(30000);
        const QJsonObject line = QJsonDocument::fromJson(out.split('\n').value(0)).object();
        const qint64 lastWordEnd = line.value("segment").toObject().value("t1").toInteger();
        // Arrival minus the end of the last word: 2900 ms on the clock and t1 = 2300 give 0.6 s. A
        // run without a segment, or with a line that does not parse (t1 is then 0), adds no delay.
        if (arrivedMs >= 0 && lastWordEnd > 0) delays.push_back(double(arrivedMs - lastWordEnd) / 1000.0);
    }
    std::sort(delays.begin(), delays.end());
    // Guards the index and back() below, which need at least one value.
    if (delays.empty()) {
        std::printf("live_failed=1\n");
        return;
    }
    report("live_segment_after_speech_median_s", delays[delays.size() / 2]);
    report("live_segment_after_speech_max_s", delays.back());
}

void benchAudio(const QDir& work) {
    const QString movie = work.filePath(QStringLiteral("movie-10min.mov"));
    // Made once per work folder. The sound is 48 kHz stereo AAC, so both tools have to decode, mix
    // down and resample to reach 16 kHz mono.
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
    // Index 1 is the median of three sorted runs; another number of runs needs another index.
    report("audio_10min_helper_median_s", helper[1]);
    report("audio_10min_ffmpeg_median_s", reference[1]);
    report("audio_ratio", helper[1] / reference[1]);
}

// The 10 s 1080p30 movie with PCM sound.
QString movie1080(const QDir& work) {
    const QString movie = work.filePath(QStringLiteral("movie-1080p-10s.mov"));
    // 30 frames a second for 10 s are 300 frames, the number benchShrink divides by. benchFrames
    // also relies on the length, as its last still lies at 9750 ms.
    if (!QFileInfo::exists(movie))
        timed({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-f", "lavfi", "-i",
               "sine=f=440:sample_rate=48000:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "pcm_s16le", movie});
    return movie;
}

// Sorts a copy, so the caller's values stay in the order of the runs. With an even count it takes
// the upper of the two middle values: index 10 of 20. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void benchShrink(const QDir& work) {
    const QString movie = movie1080(work);
    std::vector<double> helper, reference, medium;
    for (int run = 0; run < 3; ++run) {
        helper.push_back(timed({QStringLiteral(PENNET_HELPER_PATH), "shrink", movie, "--out", work.filePath("helper.mov")}).seconds);
        // The helper's own preset constant goes to ffmpeg as well, so a change of preset in the
        // helper moves both sides together.
        reference.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "scale=1600:900", "-c:v", "libx265", "-preset",
                                   pennet::Media::shrinkPreset, "-b:v", "2500000", "-c:a", "copy", work.filePath("ffmpeg.mov")})
                                .seconds);
    }
    // The slower preset, for the choice of preset only.
    medium.push_back(timed({"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", "scale=1600:900", "-c:v", "libx265", "-preset",
                            "medium", "-b:v", "2500000", "-c:a", "copy", work.filePath("ffmpeg-medium.mov")})
                         .seconds);
    std::printf("shrink_preset=%s\n", pennet::Media::shrinkPreset);
    // 300 is the movie's frame count: 6 s for a run makes 50 frames a second.
    report("shrink_helper_fps_median", 300.0 / median(helper));
    report("shrink_ffmpeg_fps_median", 300.0 / median(reference));
    // A ratio of speeds, so the times stand the other way round than in the other ratios: 5 s for
    // the helper and 6 s for ffmpeg give 1.2, and above 1 the helper is faster.
    report("shrink_fps_ratio", median(reference) / median(helper));
    report("shrink_ffmpeg_medium_preset_fps", 300.0 / medium[0]);
    // The sizes show whether both tools spent about the same bits, without which the speeds would
    // not compare. They come from the last of the three runs.
    report("shrink_helper_bytes", double(QFileInfo(work.filePath("helper.mov")).size()));
    report("shrink_ffmpeg_bytes", double(QFileInfo(work.filePath("ffmpeg.mov")).size()));
}

void benchFrames(const QDir& work) {
    const QString movie = movie1080(work);
    QStringList times;
    // 250, 750 and so on to 9750 ms: the middle of each half second, all inside the 10 s movie.
    for (int i = 0; i < 20; ++i) times.append(QString::number(250 + i * 500));
    std::vector<double> helper, reference;
    for (int run = 0; run < 3; ++run) {
        // Each run starts without the stills of the one before.
        QDir(work.filePath("stills")).removeRecursively();
        // One helper process fetches all 20 stills, while ffmpeg is started once for each time.
        // The ratio therefore includes 20 program starts on ffmpeg's side.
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

// All five lists are present though empty. minuteOfInk() fills in the same keys, so the plans with
// and without ink differ only in what the lists hold.
QJsonObject emptyInk() {
    return {{"k", 2}, {"pinScale", 1.5}, {"strokes", QJsonArray()}, {"pins", QJsonArray()},
            {"lasers", QJsonArray()}, {"ripples", QJsonArray()}, {"trails", QJsonArray()}};
}

// Points go into the JSON as one run of numbers without nesting: x, y, x, y, and for lasers a
// third number after each pair.
QJsonArray flat(const QList<double>& values) {
    QJsonArray array;
    for (double v : values) array.append(v);
    return array;
}

// A minute of annotation as a talk over a screen recording has it: a stroke drawn every 4 s, a pin every 7 s,
// a 2 s laser gesture every 10 s, a click every 2 s and a pointer trail every 6 s.
QJsonObject minuteOfInk() {
    QJsonObject ink = emptyInk();
    // n points on a circle, as 2n numbers; the last point does not repeat the first.
    const auto around = [](double cx, double cy, double r, int n) {
        QList<double> pts;
        for (int i = 0; i < n; ++i) pts << cx + r * std::cos(2 * M_PI * i / n) << cy + r * std::sin(2 * M_PI * i / n);
        return pts;
    };
    QJsonArray strokes, pins, lasers, ripples, trails;
    // Ten snapshots 100 ms apart, with the radius growing from 0.01 to 0.028, stand for a stroke
    // being drawn. The fade starts 3 s after the stroke and takes 400 ms, so it is over before the
    // next stroke begins at 4 s.
    for (int i = 0; i < 15; ++i) {
        QJsonArray snaps;
        for (int j = 0; j < 10; ++j)
            snaps.append(QJsonObject{{"t", i * 4000 + j * 100}, {"poly", flat(around(0.2 + 0.04 * (i % 10), 0.3, 0.01 + 0.002 * j, 40))}});
        strokes.append(QJsonObject{{"snaps", snaps}, {"fadeAt", i * 4000 + 3000}, {"fadeMs", 400}});
    }
    for (int i = 0; i < 8; ++i)
        pins.append(QJsonObject{{"x", 0.1 + 0.1 * i}, {"y", 0.6}, {"n", i + 1}, {"t", i * 7000}, {"fadeAt", i * 7000 + 5000}, {"fadeMs", 300}});
    for (int i = 0; i < 6; ++i) {
        QJsonArray frames;
        // 60 frames of 33.3 ms make the 2 s gesture at about the movie's own frame rate, so nearly
        // every exported frame finds a new shape. The third number of a point runs from 0 to 1
        // along the line.
        for (int f = 0; f < 60; ++f) {
            QList<double> pts;
            for (int j = 0; j < 20; ++j) pts << 0.3 + 0.01 * (f % 20) + 0.004 * j << 0.7 + 0.05 * std::sin(j * 0.3 + f * 0.1) << j / 19.0;
            frames.append(QJsonObject{{"t", i * 10000 + 1000 + f * 33.3}, {"pts", flat(pts)}});
        }
        lasers.append(QJsonObject{{"frames", frames}});
    }
    for (int i = 0; i < 30; ++i) ripples.append(QJsonObject{{"x", 0.1 + 0.025 * i}, {"y", 0.85}, {"t", i * 2000 + 500}});
    // Ten trails of one second each; the last runs from 56000 to 57000 ms, inside the minute.
    for (int i = 0; i < 10; ++i) {
        QList<double> pts;
        for (int j = 0; j < 40; ++j) pts << 0.05 + 0.09 * i + 0.002 * j << 0.1 + 0.1 * std::sin(j * 0.2);
        trails.append(QJsonObject{{"pts", flat(pts)}, {"t", i * 6000 + 2000}, {"t1", i * 6000 + 3000}});
    }
    ink.insert("strokes", strokes);
    ink.insert("pins", pins);
    ink.insert("lasers", lasers);
    ink.insert("ripples", ripples);
    ink.insert("trails", trails);
    return ink;
}

// 60 s of 1080p30 as a screen recorder writes it: H.264, tagged BT.709 (or untagged, which reads as BT.601).
QString movie1080Minute(const QDir& work, bool tagged) {
    // Two names, so that both kinds can lie in one work folder without being taken for each other.
    const QString movie = work.filePath(tagged ? QStringLiteral("movie-1080p-60s-bt709.mov") : QStringLiteral("movie-1080p-60s.mov"));
    if (QFileInfo::exists(movie)) return movie;
    QStringList command{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=60"};
    // The filter converts the pixels and the three options write the tags. The tags alone would
    // only relabel colours that are still in the other matrix.
    if (tagged)
        command << "-vf" << "scale=out_color_matrix=bt709" << "-colorspace" << "bt709" << "-color_primaries" << "bt709"
                << "-color_trc" << "bt709";
    timed(command + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-g", "60", movie});
    return movie;
}

// The export's own encoder settings (Exporter.cpp) on ffmpeg's command line, after the same camera
// (crop [0.1, 0.1, 0.9, 0.9] of 1920 × 1080 to 1920 × 1080).
QStringList ffmpegExport(const QString& movie, const QString& out, bool untagged) {
    // The same camera in pixels: 0.1 × 1920 = 192 and 0.1 × 1080 = 108 for the corner, 0.8 × 1920
    // = 1536 and 0.8 × 1080 = 864 for the size. It has to change together with the plan's crop.
    // For an untagged movie the scale filter also converts BT.601 to BT.709.
    const QString camera = QStringLiteral("crop=1536:864:192:108,scale=1920:1080") +
                           (untagged ? QStringLiteral(":in_color_matrix=bt601:out_color_matrix=bt709") : QString());
    return {"ffmpeg", "-v", "error", "-y", "-i", movie, "-vf", camera, "-c:v", "libx264", "-profile:v", "high", "-b:v", "4043520",
            "-g", "60", "-bf", "1", "-refs", "2", "-rc-lookahead", "3", "-weightp", "simple", "-threads", "4", "-pix_fmt", "yuv420p",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-movflags", "+faststart",
            "-an", out};
}

// The first field is the average over the last minute, so a run that has just ended still shows in
// it. An unreadable file gives 0.
double loadNow() { return readAll("/proc/loadavg").split(' ').value(0).toDouble(); }

// PENNET_BENCH_CPUS (a taskset list such as 0-7) runs both tools on the same cores.
QStringList pinned(const QStringList& command) {
    // taskset replaces itself with the command, so the usage that timed() collects is that of the
    // tool. Unset or empty leaves the command as it is.
    const QByteArray cpus = qgetenv("PENNET_BENCH_CPUS");
    return cpus.isEmpty() ? command : QStringList{"taskset", "-c", QString::fromLocal8Bit(cpus)} + command;
}

// PENNET_BENCH_HELPER names another build of the helper to time instead (an earlier one, say).
QString exportingHelper() {
    const QString other = qEnvironmentVariable("PENNET_BENCH_HELPER");
    return other.isEmpty() ? QStringLiteral(PENNET_HELPER_PATH) : other;
}

// The annotated minute side by side with ffmpeg doing the same camera and encoding: runs interleaved (the order
// alternating), medians of wall and CPU time, the load before each run.
void benchExportSideBySide(const QDir& work, bool untagged, int rounds) {
    const QString movie = movie1080Minute(work, !untagged);
    const char* name = untagged ? "export_untagged" : "export";
    QJsonObject plan{{"video", movie}, {"out", work.filePath("export.mp4")}, {"audioStartMs", 0}, {"audioLengthMs", 0},
                     {"width", 1920}, {"height", 1080}, {"fps", 30}, {"codec", "h264"}, {"durationMs", 60000},
                     {"crop", QJsonArray{0.1, 0.1, 0.9, 0.9}}, {"ink", minuteOfInk()}};
    // Must be written before the ink is replaced below; insert() overwrites the key in the same
    // object.
    writeAll(work.filePath("export-plan.json"), QJsonDocument(plan).toJson(QJsonDocument::Compact));
    plan.insert("ink", emptyInk());
    writeAll(work.filePath("export-plan-bare.json"), QJsonDocument(plan).toJson(QJsonDocument::Compact));
    const QStringList helper = pinned({exportingHelper(), "export", work.filePath("export-plan.json")});
    // The run without ink shows what the camera and the encoding cost alone; its distance from the
    // full run is the price of the ink. Both plans name the same output file.
    const QStringList bare = pinned({exportingHelper(), "export", work.filePath("export-plan-bare.json")});
    const QStringList reference = pinned(ffmpegExport(movie, work.filePath("ffmpeg-export.mp4"), untagged));

    std::vector<double> hWall, hCpu, bWall, bCpu, fWall, fCpu, wallRatios, cpuRatios, rss, ffmpegRss, loads;
    bool failed = false;
    // Runs one command and adds one value to each of its lists, so back() is always the current
    // round's value. `peak` is null for the runs whose memory is not reported.
    const auto one = [&](const QStringList& command, std::vector<double>& wall, std::vector<double>& cpu, std::vector<double>* peak) {
        loads.push_back(loadNow());
        const Timed t = timed(command, QStringLiteral("/dev/null"), work.filePath("export.err"));
        // One bad run, whether not started, killed or ended with an error, marks the whole
        // comparison as failed.
        failed |= t.status != 0;
        wall.push_back(t.seconds);
        cpu.push_back(t.cpuSeconds);
        if (peak) peak->push_back(t.peakMB);
    };
    std::printf("%s_helper=%s\n", name, qPrintable(exportingHelper()));
    for (int round = 0; round < rounds; ++round) {
        // With the order swapped every other round, whatever the first run leaves behind (warm
        // file caches, a hot processor) does not favour the same tool each time.
        if (round % 2 == 0) {
            one(helper, hWall, hCpu, &rss);
            one(reference, fWall, fCpu, &ffmpegRss);
        } else {
            one(reference, fWall, fCpu, &ffmpegRss);
            one(helper, hWall, hCpu, &rss);
        }
        one(bare, bWall, bCpu, nullptr);
        // Both runs of a pair lie close together in time, so a slow spell of the machine largely
        // cancels out in their ratio.
        wallRatios.push_back(hWall.back() / fWall.back());
        cpuRatios.push_back(hCpu.back() / fCpu.back());
        std::printf("%s_round_%d=helper %.1f s (cpu %.1f s), ffmpeg %.1f s (cpu %.1f s), helper without ink %.1f s (cpu %.1f s), load %.1f\n",
                    name, round + 1, hWall.back(), hCpu.back(), fWall.back(), fCpu.back(), bWall.back(), bCpu.back(), loads.back());
        // Output to a pipe or a file is buffered in blocks; the flush makes each round visible
        // while the next ones still run.
        std::fflush(stdout);
    }
    // Puts the run's name in front, so "_wall_ratio" becomes export_wall_ratio or
    // export_untagged_wall_ratio. The joined text lives until the call has returned.
    const auto report2 = [&](const char* what, double value) { report(QByteArray(name).append(what).constData(), value); };
    report2("_60s_helper_wall_median_s", median(hWall));
    report2("_60s_ffmpeg_wall_median_s", median(fWall));
    report2("_60s_helper_cpu_median_s", median(hCpu));
    report2("_60s_ffmpeg_cpu_median_s", median(fCpu));
    report2("_60s_helper_without_ink_wall_median_s", median(bWall));
    report2("_60s_helper_without_ink_cpu_median_s", median(bCpu));
    // The ratio of the medians can mix different rounds, which is why the pairs are reported too.
    // Helper runs of 10, 30 and 12 s against 20, 40 and 30 s give 12 / 30 = 0.4 here, but 0.5 as
    // the median of the pairs.
    report2("_wall_ratio", median(hWall) / median(fWall));
    report2("_cpu_ratio", median(hCpu) / median(fCpu));
    report2("_wall_ratio_of_pairs_median", median(wallRatios));
    report2("_wall_ratio_of_pairs_max", *std::max_element(wallRatios.begin(), wallRatios.end()));
    report2("_cpu_ratio_of_pairs_median", median(cpuRatios));
    report2("_cpu_ratio_of_pairs_max", *std::max_element(cpuRatios.begin(), cpuRatios.end()));
    report2("_peak_rss_mb_median", median(rss));
    report2("_ffmpeg_peak_rss_mb_median", median(ffmpegRss));
    // The range over all runs tells whether the machine was quiet enough for the times to be
    // compared.
    report2("_load_min", *std::min_element(loads.begin(), loads.end()));
    report2("_load_max", *std::max_element(loads.begin(), loads.end()));
    if (failed) std::printf("%s_failed=1 %s\n", name, readAll(work.filePath("export.err")).constData());
}

int benchRounds(int fallback) {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("PENNET_BENCH_ROUNDS", &ok);
    // Unset, not a number, zero or negative all give the fallback; at least one round is needed
    // for the medians.
    return ok && rounds > 0 ? rounds : fallback;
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
    // The frame is drawn at 1000 ms, and the times of all five kinds are set around that moment:
    // strokes and pins begin at 0 and fade from 10000, laser frames lie at 0 and 2000, ripples
    // start at 900 and trails run from 0 to 2000. Moving one of these times can take its shapes
    // out of the frame and make the figure look better than it is.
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
    // Whole picture to the same size, so the ink is drawn without any zoom.
    const pennet::ExportView view = pennet::ExportView::make(1920, 1080, {0, 0, 1, 1}, 1920, 1080);
    // The export composes on the global thread pool, where Qt fills spans on the painting thread itself.
    QtConcurrent::run([&] {
        std::vector<double> times;
        for (int run = 0; run < 30; ++run) {
            // Clears the canvas before the clock starts, so filling it is not part of the ink's
            // time.
            out.fill(Qt::black);
            QElapsedTimer clock;
            clock.start();
            QPainter painter(&out);
            // Building the shapes counts as well as painting them, since both depend on the
            // frame's time.
            pennet::ExportInk::draw(painter, pennet::ExportInk::shapes(plan.ink, 1000, view));
            // Ends the painting before the clock is read, so no pending work escapes the
            // measurement.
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
                // The canvas is not cleared between these runs; each paints over the one before.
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

// Counts only the calling thread, so both readings of a pair must come from the same thread, and
// work given to other threads would not show. Time spent waiting for a core does not count.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The export's own picture work per 1080p frame in CPU milliseconds (a loaded machine does not stretch it), on
// a pool thread as in the export: the camera of the side by side run (1536 × 864 to 1920 × 1080), a camera
// between pixels, the whole frame, and a frame with ink.
void benchCamera() {
    using namespace pennet;
    const auto picture = [](int w, int h) {
        ffmpeg::Frame f = ffmpeg::newFrame();
        // Format and size have to be set first, because av_frame_get_buffer works out the planes
        // from them.
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        f->colorspace = AVCOL_SPC_BT709;
        av_frame_get_buffer(f.get(), 0);
        // In YUV 4:2:0 the two colour planes have half the width and half the height. Rows are
        // found by linesize, which may be larger than the width because of alignment. The pattern
        // wraps at 256: x = 40, y = 0 gives 280 & 255 = 24.
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < (p ? h / 2 : h); ++y)
                for (int x = 0; x < (p ? w / 2 : w); ++x) f->data[p][y * f->linesize[p] + x] = uint8_t((x * 7 + y * 3) & 0xff);
        return f;
    };
    const ffmpeg::Frame source = picture(1920, 1080);
    ffmpeg::Frame out = picture(1920, 1080);
    QtConcurrent::run([&] {
        // The view is built once, outside the timed part; only the picture work of the 40 runs is
        // counted.
        const auto time = [&](const char* name, const CameraRect& rect) {
            const ExportView view = ExportView::make(1920, 1080, rect, 1920, 1080);
            std::vector<double> times;
            for (int run = 0; run < 40; ++run) {
                const double start = threadCpuMs();
                cameraPicture(*source, view, *out);
                times.push_back(threadCpuMs() - start);
            }
            report(name, median(times));
        };
        time("camera_1080p_crop_frame_cpu_median_ms", {0.1, 0.1, 0.9, 0.9});
        // 0.1003 × 1920 = 192.576, so the corner falls between two pixels, unlike the 192 of the
        // case above.
        time("camera_1080p_between_pixels_frame_cpu_median_ms", {0.1003, 0.1007, 0.8011, 0.8009});
        time("camera_1080p_whole_frame_cpu_median_ms", {0, 0, 1, 1});
        ExportPlan plan;
        plan.crop = {0.1, 0.1, 0.9, 0.9};
        plan.ink.k = 2;
        plan.ink.pinScale = 1.5;
        // Everything starts at 0 and fades only from 10000 ms, so it is all visible at the 1000 ms
        // drawn below.
        plan.ink.pins = {{0.3, 0.3, 1, 0, 10000, 300}, {0.6, 0.4, 2, 0, 10000, 300}};
        plan.ink.strokes = {{{{0, {0.1, 0.1, 0.3, 0.12, 0.35, 0.3, 0.15, 0.35}}}, 10000, 300}};
        // One layer serves all 40 runs at the same moment, as one layer serves the frames of the
        // minute below.
        InkLayer ink;
        std::vector<double> times;
        for (int run = 0; run < 40; ++run) {
            const double start = threadCpuMs();
            composeFrame(*source, plan, 1000, ink, *out);
            times.push_back(threadCpuMs() - start);
        }
        report("compose_1080p_crop_two_pins_and_a_stroke_frame_cpu_median_ms", median(times));

        // The side by side run's minute of ink, every fifth frame: the camera and the ink as the export makes them.
        QJsonObject minute{{"video", "/dev/null"}, {"out", "/dev/null/out.mp4"}, {"audioStartMs", 0}, {"audioLengthMs", 0},
                           {"width", 1920}, {"height", 1080}, {"fps", 30}, {"codec", "h264"}, {"durationMs", 60000},
                           {"crop", QJsonArray{0.1, 0.1, 0.9, 0.9}}, {"ink", minuteOfInk()}};
        // Goes through the JSON text and the decoder, so the ink takes the form that a plan read
        // by the helper has.
        const auto decoded = ExportPlan::decode(QJsonDocument(minute).toJson(QJsonDocument::Compact));
        if (!decoded) {
            std::printf("compose_minute_failed=%s\n", qPrintable(decoded.error().errorDescription));
            // Leaves only this task; the figures above are already printed and main() goes on.
            return;
        }
        double total = 0, camera = 0;
        int frames = 0;
        // A layer of its own, so nothing of the two pins and the stroke carries over.
        InkLayer minuteInk;
        // `tick` is a frame number at 30 frames a second: 1800 for the minute, of which every
        // fifth makes 360. Tick 5 lies at 166.7 ms.
        for (int tick = 0; tick < 1800; tick += 5, ++frames) {
            const double t = tick * 1000.0 / 30;
            double start = threadCpuMs();
            // The camera is timed alone first and then again as part of composeFrame; the
            // difference is taken as the ink's share. Both calls must therefore use the same view
            // and time.
            cameraPicture(*source, ExportView::make(1920, 1080, cameraRect(*decoded, t), 1920, 1080), *out);
            camera += threadCpuMs() - start;
            start = threadCpuMs();
            composeFrame(*source, *decoded, t, minuteInk, *out);
            total += threadCpuMs() - start;
        }
        report("compose_1080p_minute_of_ink_frame_cpu_mean_ms", total / frames);
        // 3600 ms in total and 2880 ms for the camera over 360 frames would give 10 ms a frame, 2
        // ms of them for the ink.
        report("compose_1080p_minute_of_ink_ink_only_frame_cpu_mean_ms", (total - camera) / frames);
    }).waitForFinished();
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which chooses its platform plugin while it is
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts for the ink, no display
    QGuiApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    QTemporaryDir temp;
    // A folder given as the second argument keeps the movies and the speech for the next run,
    // which saves making them again. The temporary one is deleted when main() ends.
    const QDir work(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path());
    QDir().mkpath(work.path());
    std::printf("load_average_at_start=%s\n", readAll("/proc/loadavg").split(' ').value(0).constData());
    if (which == u"transcribe" || which == u"all") benchTranscribe(work);
    if (which == u"live" || which == u"all") benchLive();
    if (which == u"audio" || which == u"all") benchAudio(work);
    if (which == u"shrink" || which == u"all") benchShrink(work);
    if (which == u"frames" || which == u"all") benchFrames(work);
    // The tagged comparison runs five rounds and the untagged one three, unless
    // PENNET_BENCH_ROUNDS sets the number for both.
    if (which == u"export" || which == u"all") benchExportSideBySide(work, false, benchRounds(5));
    if (which == u"export-untagged" || which == u"all") benchExportSideBySide(work, true, benchRounds(3));
    if (which == u"ink" || which == u"all") benchInk();
    if (which == u"camera" || which == u"all") benchCamera();
    return 0;
}
