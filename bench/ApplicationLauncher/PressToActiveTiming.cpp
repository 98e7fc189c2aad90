// Times an application shortcut press on a running application in the background until its window is the
// active one, under openbox on a virtual display:
//   scripts/with-xvfb build/bench/ApplicationLauncher/PressToActiveTiming [presses]
#include "OpenboxDesk.h"

#include "ApplicationLauncher/AppLaunchService.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/X11/X11Windows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>

// Starts the entry's program through the launch service once, untimed, then repeats this: bring
// another window to the front, press, wait until the entry's window is active. Returns 1 when the
// set-up fails or no press succeeds.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/applications"));
    qputenv("XDG_DATA_HOME", data.toUtf8());
    const QString id = QStringLiteral("org.bench.Window.desktop");
    QFile entry(data + QStringLiteral("/applications/") + id);
    entry.open(QIODevice::WriteOnly);
    // StartupWMClass ties the window to this entry's id, which the window lookup below depends on.
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench Window\nExec=%1 --title Bench\n"
                               "StartupWMClass=QuorlinTestWindow\n").arg(QStringLiteral(QUORLIN_TEST_WINDOW)).toUtf8());
    // The file object lives until main ends, so without this close the text could still sit in its
    // buffer when the entry is read.
    entry.close();

    QApplication app(argc, argv);
    // At least 5 presses: "3" and text that is not a number both give 5.
    const int presses = argc > 1 ? std::max(5, QByteArray(argv[1]).toInt()) : 50;
    OpenboxDesk desk;
    if (!desk.startWindowManager()) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    auto windows = std::make_shared<X11Windows>();
    // The service and the checks below share this one workspace.
    auto workspace = std::make_shared<GioWorkspace>([windows] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    AppLaunchService::Dependencies d;
    d.workspace = [workspace] { return std::static_pointer_cast<Workspace>(workspace); };
    d.focusedWindowFrame = [] { return std::optional<QRect>(); };
    d.mainScreenFrame = [] { return std::optional<QRect>(QRect(0, 0, 800, 600)); };
    // The pulse does nothing, so no drawing adds to the measured time.
    d.pulse = [](QRect, double) {};
    d.defaultBrowser = [] { return std::optional<QString>(); };
    d.nowMs = [] { return qint64(0); };
    AppLaunchService service(d);

    service.launchOrFocus(id);
    if (!QTest::qWaitFor([&] { return !workspace->windows(id).isEmpty(); }, 10000)) {
        std::fprintf(stderr, "the entry's window did not appear\n");
        return 1;
    }
    const xcb_window_t window = xcb_window_t(workspace->windows(id).first());
    // Another application's window (this program's own, of another class) takes the front before each press.
    QWidget otherWindow;
    otherWindow.setWindowTitle(QStringLiteral("Other"));
    otherWindow.resize(200, 150);
    otherWindow.show();
    if (!QTest::qWaitForWindowExposed(&otherWindow)) return 1;
    const xcb_window_t other = xcb_window_t(otherWindow.winId());
    QList<double> ms;
    for (int i = 0; i < presses; ++i) {
        // Done before the clock starts. A press is left out if the other window cannot take the
        // front or the target is not active within 3 seconds, so the printed count can be below
        // the number asked for.
        if (!desk.activate(other)) continue;
        QElapsedTimer t;
        t.start();
        service.launchOrFocus(id);
        if (!QTest::qWaitFor([&] { return desk.activeWindow() == window; }, 3000)) continue;
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.isEmpty()) return 1;
    // Reads the sorted list by rank: with 50 presses p 0.95 gives 47.5, so index 47. The cap keeps
    // p = 1 on the last value.
    auto at = [&](double p) { return ms.at(std::min<qsizetype>(ms.size() - 1, qsizetype(p * ms.size()))); };
    std::printf("presses %lld\npress_to_active_median_ms %.1f\npress_to_active_p95_ms %.1f\n", qint64(ms.size()), at(0.5), at(0.95));
    return 0;
}
