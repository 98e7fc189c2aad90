// Times the dictation engine as the dictation module meets it: the acknowledgement of a start, the wait from the
// stop to the transcript (decoding runs while the speech arrives) and the engine's memory while it waits.
#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Takes the value at the nearest rank of a sorted copy and does not interpolate. For 50 values and
// p = 0.95, 0.95 × 49 + 0.5 = 47.05 gives index 47, the 48th smallest. The list must not be empty.
double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// Reads the VmRSS line of the process's status file, which counts in kB: "VmRSS: 51200 kB" gives
// 50.0. The result is -1 when the file cannot be opened or has no such line.
double residentMB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Waits for the engine's answer, so timing this call covers the whole round trip from the request
// to the acknowledgement.
bool start(EngineProcess& engine) {
    return awaitResult<void>([&](auto done) { engine.client().startDictation(false, std::nullopt, std::nullopt, done); }).has_value();
}

void cancel(EngineProcess& engine) { (void)awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }); }

bool acknowledgements(EngineProcess& engine) {
    // Three starts outside the count, so that what only the first ones cost stays out of the
    // figures.
    for (int i = 0; i < 3; ++i) {
        if (!start(engine)) return false;
        cancel(engine);
    }
    QList<double> times;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!start(engine)) return false;
        // The time is taken before the cancel, which only clears the way for the next start.
        times.append(double(clock.nsecsElapsed()) / 1e6);
        cancel(engine);
    }
    std::printf("press to acknowledgement: median %.1f ms, p95 %.1f ms (limit 150 ms) over %lld starts\n",
                percentile(times, 0.5), percentile(times, 0.95), qlonglong(times.size()));
    return true;
}

// goforward.raw written a tenth of a second every tenth of a second, then half a second of silence, as a person
// speaks and pauses before the stop.
std::optional<double> stopToTranscript(EngineProcess& engine) {
    // 16000 zero bytes are 8000 samples of 16 bits, half a second at 16 kHz.
    const QByteArray speech = goForwardSpeech() + QByteArray(16000, '\0');
    if (!start(engine)) return std::nullopt;
    QElapsedTimer pace;
    pace.start();
    for (qsizetype at = 0; at < speech.size(); at += 3200) {
        if (!engine.feed(speech.mid(at, 3200))) return std::nullopt;
        // At 32 bytes a millisecond the first 3200 bytes are due at 100 ms, the next at 200 ms.
        // Counting from one start keeps the time spent in feed() from adding up over the pieces.
        const qint64 due = (at + 3200) / 32;
        if (due > pace.elapsed()) QThread::msleep(ulong(due - pace.elapsed()));
    }
    QElapsedTimer clock;
    clock.start();
    const auto text = awaitResult<QString>([&](auto done) { engine.client().stopDictation(done); }, 75000);
    // A wrong text ends the measurement, so a fast but bad decode never counts as a good time.
    if (!text || *text != u"go forward ten meters") {
        std::fprintf(stderr, "unexpected transcript: %s\n", text ? qPrintable(*text) : qPrintable(text.error().description()));
        return std::nullopt;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// The time covers the whole process, with its start and the loading of the model, not the decoding
// alone.
std::optional<double> referenceRun() {
    const QString model = QStringLiteral(ONDEL_TEST_MODELDIR "/en-us/");
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("pocketsphinx_continuous"),
                  {"-infile", "/usr/share/pocketsphinx/test/data/goforward.raw", "-hmm", model + "en-us", "-lm",
                   model + "en-us.lm.bin", "-dict", model + "cmudict-en-us.dict", "-logfn", "/dev/null"});
    // False also when the program could not be started or ran longer than 60 s.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e6;
}

bool transcripts(EngineProcess& engine) {
    QList<double> engineTimes;
    QList<double> referenceTimes;
    // Engine and reference take turns, so a change in the machine's load touches both lists alike.
    for (int i = 0; i < 5; ++i) {
        const auto waited = stopToTranscript(engine);
        const auto reference = referenceRun();
        if (!waited || !reference) return false;
        engineTimes.append(*waited);
        referenceTimes.append(*reference);
    }
    const double median = percentile(engineTimes, 0.5);
    const double referenceMedian = percentile(referenceTimes, 0.5);
    std::printf("stop to transcript: median %.0f ms; pocketsphinx_continuous -infile: median %.0f ms; ratio %.2f (limit 0.5)\n",
                median, referenceMedian, median / referenceMedian);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    EngineProcess engine;
    if (!engine.soundServerRunning() || !speechModelInstalled() || goForwardSpeech().isEmpty()) {
        std::fprintf(stderr, "needs pulseaudio, pocketsphinx-en-us and pocketsphinx-testdata\n");
        return 1;
    }
    if (!engine.start()) {
        std::fprintf(stderr, "the engine did not start: %s\n", qPrintable(engine.log()));
        return 1;
    }
    QThread::msleep(500);
    std::printf("idle engine resident memory: %.1f MB (limit 60 MB)\n", residentMB(engine.pid()));
    // The transcripts run only when the acknowledgements succeeded; either failure ends the
    // program with 1.
    if (!acknowledgements(engine) || !transcripts(engine)) return 1;
    QThread::msleep(500);
    std::printf("resident memory after the dictations: %.1f MB\n", residentMB(engine.pid()));
    return 0;
}
