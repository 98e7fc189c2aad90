// Times the break overlay and the routine module under an X server (scripts/with-xvfb):
//  1. with two monitors, breakStarted to every overlay window exposed, limit 300 ms;
//  2. one sample during a break (scheduler tick, status, overlay update), main-thread time, limit 2 ms.
// The sample is timed on the wall clock and in the main thread's CPU time: on a loaded machine the first also holds
// the time the thread waited for a core.
// Run with scripts/with-xvfb build/bench/Routine/RoutineOverlayBench.
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/X11/X11Windows.h"
#include "RazidodOruzuvudi/BreakOverlayController.h"
#include "RazidodOruzuvudi/RoutineModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

class ManualPresence final : public PresenceSource {
public:
    void start() override {}
    void stop() override {}
    void setInterval(double) override {}
};

void print(const char* what, QList<double> ms, double limit) {
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[qsizetype(double(ms.size() - 1) * 0.95)];
    std::printf("%-52s median %8.3f ms  p95 %8.3f ms  worst %8.3f ms  (limit %.1f ms)\n", what, ms[ms.size() / 2], p95,
                ms.last(), limit);
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The main thread's waits (it blocked, say on the X server) and preemptions (the machine gave its core away).
std::pair<long, long> contextSwitches() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

bool twoMonitors() {
    QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("bench-0"),
                                                 QStringLiteral("960/240x1080/270+0+0"), QStringLiteral("screen")});
    QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("bench-1"),
                                                 QStringLiteral("960/240x1080/270+960+0"), QStringLiteral("none")});
    return QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 5000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!twoMonitors()) std::printf("two monitors not available; timing with %lld\n", qlonglong(QGuiApplication::screens().size()));

    // 1. Show to exposed.
    {
        BreakOverlayController overlay(std::make_shared<X11Windows>());
        overlay.model().update(300, std::nullopt, 2, 5);
        QList<double> ms;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            overlay.show();
            const bool exposed = QTest::qWaitFor([&] {
                const auto windows = overlay.windows();
                return std::all_of(windows.begin(), windows.end(),
                                   [](BreakOverlayWindow* w) { return w->windowHandle() && w->windowHandle()->isExposed(); });
            }, 5000);
            if (!exposed) std::printf("run %d: not every window was exposed within 5 s\n", i);
            ms.append(double(clock.nsecsElapsed()) / 1e6);
            overlay.hide();
            QTest::qWait(50);
        }
        print("breakStarted to every window exposed (2 monitors)", ms, 300);
    }

    // 2. One sample during a break.
    {
        QTemporaryDir dir;
        QDateTime now = QDateTime::currentDateTimeUtc();
        RoutineModule::Services s;
        s.now = [&] { return now; };
        auto presence = std::make_unique<ManualPresence>();
        ManualPresence* source = presence.get();
        s.presence = std::move(presence);
        s.overlay = std::make_unique<BreakOverlayController>(std::make_shared<X11Windows>());
        HaldenHUD hud;
        s.hud = &hud;
        RoutineModule module(dir.path(), std::move(s));
        RoutineConfig config;
        config.enabled = true;
        config.wakeTime = config.bedTime = 0;
        config.breakDurationMinutes = 30;
        module.setEnabled(true);
        module.apply(config);
        module.activate();
        PresenceSignals idle;
        idle.idleSeconds = 10;
        source->onSample(idle);
        module.takeBreakNow();
        QTest::qWait(300);
        QList<double> ms, cpu, handling, drawing;
        long waits = 0, preemptions = 0, waitedSamples = 0, preemptedSamples = 0;
        for (int i = 0; i < 600; ++i) {
            now = now.addSecs(1);
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            const auto switchesBefore = contextSwitches();
            source->onSample(idle);
            const qint64 handled = clock.nsecsElapsed();
            QCoreApplication::sendPostedEvents(); // the countdown's repaint on both screens
            ms.append(double(clock.nsecsElapsed()) / 1e6);
            cpu.append(threadCpuMs() - cpuStart);
            const auto switchesAfter = contextSwitches();
            waits += switchesAfter.first - switchesBefore.first;
            preemptions += switchesAfter.second - switchesBefore.second;
            waitedSamples += switchesAfter.first != switchesBefore.first;
            preemptedSamples += switchesAfter.second != switchesBefore.second;
            handling.append(double(handled) / 1e6);
            drawing.append(double(clock.nsecsElapsed() - handled) / 1e6);
            QTest::qWait(2);
        }
        print("one sample during a break (tick, status, overlay)", ms, 2);
        print("  the same in the main thread's CPU time", cpu, 2);
        std::printf("  samples in which the main thread waited: %ld (%ld waits), was preempted: %ld (%ld times) of %lld\n",
                    waitedSamples, waits, preemptedSamples, preemptions, qlonglong(ms.size()));
        print("  of which the tick, status and model update", handling, 2);
        print("  of which the repaint of both windows", drawing, 2);
        module.deactivate();
    }
    QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("bench-1")});
    QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("bench-0")});
    return 0;
}
