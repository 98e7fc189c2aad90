// The dictation engine's control path: a status command against the fake engine on loopback, discovery file read
// included, over 1,000 calls (median and 95th percentile), and start() to running against a fake engine that
// answers at once (median of 20 starts: one launch and the health probes).
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "Platform/Linux/ProcProcessTable.h"

#include "Support/FakeOndelEngine.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Nearest rank on a sorted copy. For 1,000 values p95 is index 949 (0.95 * 999 + 0.5 = 949.55);
// for 20 starts it is index 18 and the median index 10. The list must not be empty.
double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

bool statusCommands() {
    FakeOndelEngine engine;
    OndelClient client(engine.discoveryFile());
    QList<double> times;
    for (int i = 0; i < 1000; ++i) {
        bool done = false;
        bool ok = false;
        QElapsedTimer clock;
        clock.start();
        // The callback writes into this round's locals, and the loop below keeps them alive until
        // done is set. The calls thus run strictly one after another, each timed from the request
        // to its handled answer.
        client.status([&](OndelResult<OndelStatus> r) {
            ok = r.has_value();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        times.append(double(clock.nsecsElapsed()) / 1e6);
        // One failed call ends the bench, so a quick error never enters the figures as a fast
        // answer.
        if (!ok) {
            std::fprintf(stderr, "status failed\n");
            return false;
        }
    }
    std::printf("status command: median %.2f ms, p95 %.2f ms (limit 5 ms) over %lld calls\n", percentile(times, 0.5),
                percentile(times, 0.95), qlonglong(times.size()));
    return true;
}

bool starts() {
    QTemporaryDir folder;
    const QString engineFolder = folder.filePath("engine");
    QDir().mkpath(engineFolder);
    const QString executable = engineFolder + "/ondel";
    QFile::copy(QStringLiteral(QUORLIN_FAKE_ONDEL), executable);
    // Set explicitly so that the copy can be launched whatever permissions it came with.
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    OndelEngine::Options options;
    options.dataDirectory = folder.filePath("Ondel");
    options.locateExecutable = [executable] { return executable; };
    options.processTable = std::make_shared<ProcProcessTable>();
    // Declared after the temporary folder and therefore destroyed before it, so the executable and
    // the data directory are still there while the engine is being torn down.
    OndelEngine engine(options);
    QList<double> times;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        engine.start();
        if (!waitUntil([&] { return engine.state().isRunning(); }, 10000)) {
            std::fprintf(stderr, "the engine did not come up\n");
            return false;
        }
        times.append(double(clock.nsecsElapsed()) / 1e6);
        engine.stop();
        // Waits, outside the timing, until the process is gone. Otherwise the next start() could
        // meet the engine that is still ending, and its time would not be that of a full launch.
        waitUntil([&] { return engine.processId() == 0; }, 10000);
    }
    std::printf("start() to running: median %.1f ms, p95 %.1f ms (limit: median 400 ms) over %lld starts\n",
                percentile(times, 0.5), percentile(times, 0.95), qlonglong(times.size()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.*=false"));
    // The starts are measured only if the status commands succeeded. Exit code 0 means that both
    // measurements were completed, not that the printed limits were kept.
    return statusCommands() && starts() ? 0 : 1;
}
