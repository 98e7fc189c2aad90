// The cue player as the sounds page and the engine meet it: how exact the spacing of a preview's three cues is
// on the output, and how long mixing a preview and starting its stream takes (the page plays one on every
// committed volume change).
#include "Platform/Pulse/CuePlayer.h"

#include "Support/OutputRecording.h"
#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivateSoundServer server;
    if (!server.running()) {
        std::fprintf(stderr, "needs pulseaudio: %s\n", qPrintable(server.log()));
        return 1;
    }
    CuePlayer player(server.server());

    double worst = 0;
    int previews = 0;
    for (const char* set : {"classic", "wood", "thock", "signature", "soft"}) {
        OutputRecording output(server.server(), "quiet.monitor");
        std::atomic<bool> finished{false};
        if (!player.play(preview(QString::fromLatin1(set)), 1.0, [&] { finished = true; })) return 1;
        waitUntil([&] { return finished.load(); }, 10000);
        output.waitUntilSeconds(output.seconds() + 0.3);
        const QList<double> onsets = output.onsets();
        if (onsets.size() != 3) {
            std::fprintf(stderr, "%s: %lld onsets\n", set, qlonglong(onsets.size()));
            continue;
        }
        worst = std::max({worst, std::abs(onsets[1] - 1.4), std::abs(onsets[2] - 2.1)});
        ++previews;
    }
    std::printf("cue onset spacing: largest error %.1f ms over %d previews (limit 20 ms)\n", worst * 1000, previews);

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
