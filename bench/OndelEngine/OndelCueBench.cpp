// The cue player as the sounds page and the engine meet it: how exact the spacing of a preview's three cues is
// on the output, also when the sound server is held up (a busy machine), how soon the first cue sounds, and how
// long mixing a preview and starting its stream takes (the page plays one on every committed volume change).
#include "Platform/Pulse/CuePlayer.h"

#include "Support/OutputRecording.h"
#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

QList<CuePlayer::Cue> preview(const QString& set) {
    const QString folder = QStringLiteral(QUORLIN_SOURCE_DIR "/Sources/HaldenCore/Resources/Sounds/") + set + u'/';
    return {{folder + "start.wav", 0.0}, {folder + "stop.wav", 1.4}, {folder + "done.wav", 2.1}};
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds from `from` (in the recording) to the first sound after it; -1 when none came.
double firstSoundAfter(OutputRecording& output, double from) {
    const QList<qint16> all = output.samples();
    const int threshold = std::max(200, output.peak() / 10);
    for (qsizetype i = qsizetype(from * OutputRecording::recordRate); i < all.size(); ++i)
        if (std::abs(int(all[i])) >= threshold) return double(i) / OutputRecording::recordRate - from;
    return -1;
}

// The largest distance of the last two onsets (the stop and done cues) from 1.4 s and 2.1 s after the first; -1
// with fewer than three. A pause inside the first cue shows as one onset more.
double spacingError(OutputRecording& output, const char* what) {
    const QList<double> onsets = output.onsets();
    if (onsets.size() != 3) std::fprintf(stderr, "%s: %lld onsets\n", what, qlonglong(onsets.size()));
    if (onsets.size() < 3) return -1;
    return std::max(std::abs(onsets[onsets.size() - 2] - 1.4), std::abs(onsets.last() - 2.1));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A null sink that does not rewind: its monitor then records the first cue from its start.
    PrivateSoundServer server({QStringLiteral("module-null-sink sink_name=quiet channels=2 norewinds=1")});
    if (!server.running()) {
        std::fprintf(stderr, "needs pulseaudio: %s\n", qPrintable(server.log()));
        return 1;
    }
    CuePlayer player(server.server());

    double worst = 0;
    int previews = 0;
    QList<double> firstSounds;
    for (const char* set : {"classic", "wood", "thock", "signature", "soft"}) {
        OutputRecording output(server.server(), "quiet.monitor");
        output.waitUntilSeconds(0.2);
        const double playedAt = output.seconds();
        std::atomic<bool> finished{false};
        if (!player.play(preview(QString::fromLatin1(set)), 1.0, [&] { finished = true; })) return 1;
        waitUntil([&] { return finished.load(); }, 10000);
        output.waitUntilSeconds(output.seconds() + 0.3);
        firstSounds.append(firstSoundAfter(output, playedAt) * 1000);
        if (const double error = spacingError(output, set); error >= 0) {
            worst = std::max(worst, error);
            ++previews;
        }
    }
    std::printf("cue onset spacing: largest error %.1f ms over %d previews (limit 20 ms)\n", worst * 1000, previews);
    std::printf("play to the first cue, in the output's own time: median %.1f ms, largest %.1f ms over %lld\n", median(firstSounds),
                *std::max_element(firstSounds.begin(), firstSounds.end()), qlonglong(firstSounds.size()));

    // A busy machine: the sound server held up for a quarter of a second while the first cue sounds.
    double heldWorst = 0;
    int held = 0;
    for (int i = 0; i < 5; ++i) {
        OutputRecording output(server.server(), "quiet.monitor");
        std::atomic<bool> finished{false};
        if (!player.play(preview(QStringLiteral("classic")), 1.0, [&] { finished = true; })) return 1;
        waitUntil([&] { return output.lastSound() > 0; }, 5000);
        ::kill(pid_t(server.pid()), SIGSTOP);
        QThread::msleep(250);
        ::kill(pid_t(server.pid()), SIGCONT);
        waitUntil([&] { return finished.load(); }, 10000);
        output.waitUntilSeconds(output.seconds() + 0.3);
        if (const double error = spacingError(output, "held server"); error >= 0) {
            heldWorst = std::max(heldWorst, error);
            ++held;
        }
    }
    std::printf("cue onset spacing, server held 250 ms: largest error %.1f ms over %d of 5 previews\n", heldWorst * 1000, held);

    QList<double> starts;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!player.play(preview(QStringLiteral("classic")), 0.5)) return 1;
        starts.append(double(clock.nsecsElapsed()) / 1e6);
        QThread::msleep(60);
        player.stop();
    }
    starts.removeFirst(); // the first play also connects to the server
    std::printf("mix and start a preview: median %.1f ms, largest %.1f ms over %lld (limit 30 ms)\n", median(starts),
                *std::max_element(starts.begin(), starts.end()), qlonglong(starts.size()));
    return 0;
}
