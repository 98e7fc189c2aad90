// Time from writing kanata's layout file to the reload request at kanata's control port, through the runtime's
// real path: file events, the 0.5 s debounce, the file identities, kanata's check (a stand-in script) and the
// request. 50 edits, one at a time; prints the median, p95 and the largest.
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Keyboard/KeyboardConnectionWatcher.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Support/FakeKanataPeer.h"
#include "Support/FakeKeyboardDevices.h"
#include "Support/FakePortListeners.h"
#include "Support/FakeProcessTable.h"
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
// Counts the reload requests the peer has received so far. The number only serves for comparison
// with an earlier count, so callers never have to clear the peer's record.
int reloads(FakeKanataPeer& peer) {
    int count = 0;
    // The closing quote is part of the pattern, so a longer name such as "ReloadResult" does not
    // count.
    for (const QByteArray& line : peer.receivedLines())
        if (line.contains("\"Reload\"")) ++count;
    return count;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.app.Kanata.info=false"));
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString layout = home + "/.config/kanata/kanata.kbd";
    // The layout exists before the runtime starts, so enabling it finds a file to load and each
    // later write is an edit.
    writeFileBytes(layout, "(defsrc a)\n(deflayer base a)\n");
    const QString kanata = dir.filePath("bin/kanata");
    // Stands in for the real binary: it exits with 0 for --check and for any other argument, so
    // every layout passes and the check costs little more than starting a shell.
    writeFileBytes(kanata, "#!/bin/bash\n[ \"$1\" = --check ] || exit 0\nexit 0\n");
    // Written files are not executable by default, and the script could not be started without
    // this bit.
    QFile::setPermissions(kanata, QFile::permissions(kanata) | QFileDevice::ExeOwner);

    FakeKanataPeer peer;
    peer.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"ReloadResult\":{\"ok\":true}}\n")});
    KanataRuntime::Environment environment;
    environment.home = home;
    // Service files, log, binaries and device all point into the temporary folder, so the probe
    // looks at none of the real installation's paths. Only bin/kanata is created there.
    environment.probe.service.unitFile = dir.filePath("etc/quorlin-kanata.service");
    environment.probe.service.supportDirectory = dir.filePath("support");
    environment.probe.service.logFile = dir.filePath("kanata.log");
    environment.probe.service.binary = dir.filePath("libexec/kanata");
    environment.probe.driverDevice = dir.filePath("uinput");
    environment.probe.bundled = dir.filePath("none/kanata");
    environment.probe.searchPath = {dir.filePath("bin")};
    environment.probe.unitFolders = QList<KanataService::UnitFolder>{};
    environment.probe.launchState = [] { return std::optional<KanataLaunchState>(); };
    environment.probe.processes = std::make_shared<FakeProcessTable>();
    environment.probe.ports = std::make_shared<FakePortListeners>();
    // The real inotify source, unlike the fake process table, ports and keyboards around it: the
    // delay of the file events is part of what is measured.
    environment.fileEvents = std::make_shared<InotifyFileEvents>();
    environment.listenForLayers = false;
    // Sends the runtime's requests to the peer, whose record of received lines marks the end of
    // each measurement.
    environment.defaultPort = peer.port();
    auto devices = std::make_shared<FakeKeyboardDevices>();
    environment.makeConnectionWatcher = [devices](std::function<void()> onConnect) {
        return std::make_unique<KeyboardConnectionWatcher>(std::move(onConnect), devices);
    };
    KanataRuntime runtime(environment);
    runtime.setEnabled(true);
    // Enabling causes a first reload of its own. It must be over before the edits begin, or it
    // would be counted as the answer to the first one.
    if (!waitUntil([&] { return reloads(peer) == 1 && !runtime.isApplying(); }, 10000)) {
        std::fprintf(stderr, "kanata was never reloaded at start\n");
        return 1;
    }
    waitUntil([&] { return !runtime.isRefreshing(); }, 5000);

    QList<qint64> times;
    for (int i = 0; i < 50; ++i) {
        // Taken before the write, so a reload that arrives at once still counts as new.
        const int before = reloads(peer);
        QElapsedTimer clock;
        clock.start();
        // The layer name changes with each edit (edit0, edit1, ...), so the content is never the
        // same as before and cannot pass for an unchanged file.
        writeFileBytes(layout, QString("(defsrc a)\n(deflayer edit%1 a)\n").arg(i).toUtf8());
        if (!waitUntil([&] { return reloads(peer) > before; }, 10000)) {
            std::fprintf(stderr, "edit %d was never reloaded\n", i);
            return 1;
        }
        // Read before the wait for idle below, so the time ends at the request and leaves out the
        // runtime's work after it.
        times.append(clock.elapsed());
        // Lets the runtime come to rest, so the next write starts a cycle of its own and does not
        // merge with this one.
        waitUntil([&] { return !runtime.isApplying() && !runtime.isRefreshing(); }, 5000);
    }
    std::sort(times.begin(), times.end());
    // Picks from the sorted times by rank, without interpolation. With 50 values, 0.5 gives index
    // 25 and 0.95 gives 47 (47.5 cut off). The minimum keeps q = 1 at the last index, 49, instead
    // of one past the end.
    const auto at = [&](double q) { return times[std::min<qsizetype>(times.size() - 1, qsizetype(q * times.size()))]; };
    std::printf("layout write -> reload request, %lld edits: median %lld ms, p95 %lld ms, max %lld ms\n",
                qlonglong(times.size()), at(0.5), at(0.95), times.last());
    return 0;
}
