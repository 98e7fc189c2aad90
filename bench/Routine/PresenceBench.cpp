// Times the presence monitor against private servers (a PulseAudio with 20 streams, a stand-in logind on a bus of
// its own, the X server of DISPLAY):
//  1. one reading (the X query, one logind call, the sound server's lists) on a worker thread, limit 20 ms at p95;
//  2. the main thread's share of one sample (starting the task, turning the reading into a sample), limit 0.2 ms;
//  3. the whole process's processor time for one sample a second, limit 2 % of one core.
// Run under an X server: scripts/with-xvfb build/bench/Routine/PresenceBench
#include "Platform/Linux/LinuxPresenceReadings.h"
#include "RazidodOruzuvudi/PresenceMonitor.h"
#include "Support/FakeLoginManager.h"
#include "Support/PrivateSessionBus.h"
#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <ctime>
#include <sys/resource.h>

namespace {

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

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& v) { return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PrivateSoundServer sound({QStringLiteral("module-null-sink sink_name=quiet channels=2"),
                              QStringLiteral("module-null-source source_name=mic")});
    PrivateSessionBus systemBus;
    const QString systemAddress = systemBus.start();
    if (!sound.running() || systemAddress.isEmpty()) {
        std::fprintf(stderr, "PresenceBench: the private sound server or bus did not start\n");
        return 1;
    }
    // The stand-in logind answers on a thread of its own, so that its work is not counted as the main thread's.
    QThread loginThread;
    loginThread.start();
    QObject loginContext;
    loginContext.moveToThread(&loginThread);
    std::unique_ptr<FakeLoginManager> login;
    QMetaObject::invokeMethod(&loginContext, [&] {
        login = std::make_unique<FakeLoginManager>(systemAddress);
        QList<PowerInhibitor> inhibitors;
        for (quint32 i = 0; i < 8; ++i)
            inhibitors.append({QStringLiteral("sleep"), QStringLiteral("service"), QStringLiteral("held"),
                               QStringLiteral("delay"), 0, 100 + i});
        login->setInhibitors(inhibitors);
    }, Qt::BlockingQueuedConnection);

    // Detached, so that this process's event loop does not watch their pipes.
    QList<qint64> clients;
    for (int i = 0; i < 20; ++i) {
        const bool playing = i % 2 == 0;
        qint64 pid = 0;
        QProcess::startDetached(QStringLiteral("pacat"),
                                {QString::fromLatin1(playing ? "--playback" : "--record"), QStringLiteral("--raw"),
                                 QStringLiteral("--server=") + QString::fromUtf8(sound.server()),
                                 QStringLiteral("--device=") + QString::fromLatin1(playing ? "quiet" : "mic"),
                                 QString::fromLatin1(playing ? "/dev/zero" : "/dev/null")},
                                {}, &pid);
        clients.append(pid);
    }
    const auto endClients = [&] {
        for (const qint64 pid : clients) ::kill(pid_t(pid), SIGTERM);
    };

    LinuxPresenceReadings::Options options;
    options.systemBus = systemAddress;
    options.soundServer = sound.server();
    auto readings = std::make_shared<LinuxPresenceReadings>(options);
    const auto readInPool = [&] {
        QFuture<PresenceReading> future = QtConcurrent::run([&] { return readings->read(); });
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return future.result();
    };
    if (!waitUntil([&] {
            const PresenceReading r = readInPool();
            return r.playback.size() + r.recording.size() == 20 && r.inhibitors.size() == 8;
        }, 10000)) {
        std::fprintf(stderr, "PresenceBench: the 20 streams and the inhibitors did not all show\n");
        endClients();
        return 1;
    }

    QList<double> reads;
    for (int i = 0; i < 200; ++i) {
        QFuture<double> future = QtConcurrent::run([&] {
            QElapsedTimer clock;
            clock.start();
            readings->read();
            return double(clock.nsecsElapsed()) / 1e6;
        });
        while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        reads.append(future.result());
    }
    print("one reading on a worker thread", reads, 20);

    // The main thread's processor time while the monitor samples back to back, and the whole process's. Each
    // sample asks for the next by a new interval (which samples at once), so no timer tick is wasted.
    PresenceMonitor monitor(readings);
    int samples = 0;
    monitor.onSample = [&](const PresenceSignals&) {
        ++samples;
        monitor.setInterval(3600 + samples);
    };
    QList<double> mainShare;
    QList<double> processShare;
    for (int round = 0; round < 10; ++round) {
        const double cpu = threadCpuMs();
        const double process = processCpuMs();
        samples = 0;
        monitor.start();
        while (samples < 50) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        monitor.stop();
        mainShare.append((threadCpuMs() - cpu) / 50);
        processShare.append((processCpuMs() - process) / 50);
    }
    print("main thread per sample", mainShare, 0.2);
    print("process time per sample (of 1 s at one a second)", processShare, 20);
    std::sort(processShare.begin(), processShare.end());
    std::printf("one sample a second costs %.2f %% of one core (limit 2 %%)\n", processShare[processShare.size() / 2] / 10);

    endClients();
    QMetaObject::invokeMethod(&loginContext, [&] { login.reset(); }, Qt::BlockingQueuedConnection);
    loginThread.quit();
    loginThread.wait();
    return 0;
}
