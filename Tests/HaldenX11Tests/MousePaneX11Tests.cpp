// The Mouse pane over the real M801 driver and an in-memory mouse answering each report after 1 ms, on a real
// display: reading the profiles and applying one must never hold up the main thread.
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Mouse/MousePaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "MouseDevices/RedragonM801.h"
#include "Support/FakeM801.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>

#include <glib.h>

namespace {

// How long this thread has waited to be scheduled, in ms: on a loaded machine that is no stall of ours.
double runQueueDelayMs() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stats.readAll().split(' ');
    return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
}

// Time the main thread has spent waiting in the event loop's poll, in ms.
std::atomic<double> polledMs{0};
GPollFunc originalPoll = nullptr;
gint timedPoll(GPollFD* fds, guint count, gint timeout) {
    QElapsedTimer t;
    t.start();
    const gint result = originalPoll(fds, count, timeout);
    polledMs = polledMs + double(t.nsecsElapsed()) / 1e6;
    return result;
}

// Time the main thread has spent inside the window's paint requests neither computing nor waiting for a processor,
// in ms: that is waiting for the X server to take the picture, which a loaded machine slows down.
std::atomic<double> serverWaitMs{0};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The pane as the top-level window, noting how long each paint request waited for the X server.
struct MeasuredPane : MousePane {
    using MousePane::MousePane;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::UpdateRequest) return MousePane::event(e);
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs(), delay = runQueueDelayMs();
        const bool handled = MousePane::event(e);
        const double waited = double(wall.nsecsElapsed()) / 1e6 - (threadCpuMs() - cpu) - (runQueueDelayMs() - delay);
        serverWaitMs = serverWaitMs + std::max(0.0, waited);
        return handled;
    }
};

// The longest stretch of main-thread work between two turns of a 2 ms probe while `busy` holds: the gap between
// ticks less the time spent idle in the event loop's poll, waiting for a processor and waiting for the X server
// (a loaded machine is no stall of ours). Work that blocks (a device call) counts in full.
double longestStallWhile(const std::function<bool()>& busy, int timeoutMs) {
    originalPoll = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, timedPoll);
    QElapsedTimer clock;
    clock.start();
    const auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    double lastAt = now(), lastDelay = runQueueDelayMs(), lastPolled = polledMs, lastServer = serverWaitMs, longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double at = now(), delay = runQueueDelayMs(), polled = polledMs, server = serverWaitMs;
        longest = std::max(longest, (at - lastAt) - (delay - lastDelay) - (polled - lastPolled) - (server - lastServer));
        lastAt = at;
        lastServer = server;
        lastDelay = delay;
        lastPolled = polled;
    });
    probe.start();
    while (busy() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The layout and painting that the last result asked for come after it.
    const double settled = now() + 100;
    while (now() < settled) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    g_main_context_set_poll_func(nullptr, originalPoll);
    return longest;
}

} // namespace

TEST(MousePaneX11, ReadingAndApplyingNeverStallTheMainThread) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    QTemporaryDir backups;
    FakeM801 memory;
    memory.setLatency(std::chrono::milliseconds(1));
    RedragonM801::Options options = RedragonM801::Options::standard(); // the real 0.1 s pauses, off the main thread
    options.backupFolder = [&backups] { return backups.filePath(QStringLiteral("Mouse")); };
    auto driver = std::make_shared<RedragonM801>(memory.connection(), options);
    QThreadPool pool;
    MousePane::Environment e;
    e.pool = &pool;
    e.mice = std::make_shared<ConnectedMice>([driver] { return ConnectedMice::Devices{driver}; }, &pool);
    MeasuredPane pane(config, e);
    pane.resize(680, 640); // the settings window's detail area at its default size
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    {
        // The probe sees a block of the main thread: work that sleeps 40 ms counts as a 40 ms stall.
        QElapsedTimer since;
        since.start();
        QTimer::singleShot(20, [] { QThread::msleep(40); });
        EXPECT_GE(longestStallWhile([&] { return since.elapsed() < 200; }, 1000), 35);
    }
    constexpr double mainThreadDeviceWork = 100;
    const double reading = longestStallWhile([&] { return !pane.model().isLoaded() || pane.model().isBusy(); }, 5000);
    ASSERT_TRUE(pane.model().isLoaded());
    // A device call on the main thread holds it for a whole read (about 0.4 s here); painting the pane on a
    // loaded machine varies around the 16 ms a frame may take, so that figure is printed, not asserted.
    EXPECT_LE(reading, mainThreadDeviceWork) << "longest stall while reading, ms";
    std::printf("longest main-thread stall: reading %.1f ms\n", reading);

    MouseProfileSettings draft = *pane.model().draft(1);
    draft.buttons[3] = MouseButtonAction(MouseButtonAction::Kind::forward);
    pane.model().setDraft(1, draft);
    pane.model().requestApply();
    ASSERT_TRUE(pane.model().isBusy());
    const double applying = longestStallWhile([&] { return pane.model().isBusy(); }, 5000);
    EXPECT_FALSE(pane.model().errorMessage().has_value()) << pane.model().errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(pane.model().stored(1), draft);
    EXPECT_LE(applying, mainThreadDeviceWork) << "longest stall while applying, ms";
    std::printf("longest main-thread stall: applying %.1f ms\n", applying);
    pool.waitForDone();
}
