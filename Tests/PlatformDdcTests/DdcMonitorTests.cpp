// On a desk with a DDC/CI monitor (label "ddc"): detection, and a brightness write that reads back. The level is
// put back afterwards. Elsewhere the test is skipped.
#include "Platform/Linux/LoadedMonitorBus.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(DdcMonitor, BrightnessWritesReadBack) {
    if (QStandardPaths::findExecutable(QStringLiteral("ddcutil")).isEmpty()) GTEST_SKIP() << "no ddcutil";
    QProcess detect;
    detect.start(QStringLiteral("ddcutil"), {QStringLiteral("detect"), QStringLiteral("--brief")});
    detect.waitForFinished(60000);
    // The search is for a numbered display entry in the output; without one the test is skipped
    // before the bus is opened.
    if (!detect.readAllStandardOutput().contains("Display ")) GTEST_SKIP() << "ddcutil detect finds no monitor";

    LoadedMonitorBus bus;
    QElapsedTimer clock;
    clock.start();
    const QList<MonitorBus::Monitor> monitors = bus.list();
    std::printf("detection: %lld ms, %lld monitors\n", static_cast<long long>(clock.elapsed()),
                static_cast<long long>(monitors.size()));
    ASSERT_FALSE(monitors.isEmpty());
    const MonitorBus::Monitor& m = monitors.first();
    // Without this check, a monitor lacking brightness would give a maximum of 0 below, and the
    // target would mean nothing.
    ASSERT_TRUE(m.maxima.contains(MonitorBus::brightness));
    const auto before = bus.get(m.id, MonitorBus::brightness);
    ASSERT_TRUE(before);
    // The step goes toward the middle of the range, so the target always differs from the present
    // level. With a maximum of 100, a level of 80 becomes 75 and one of 30 becomes 35.
    const int target = *before > m.maxima.value(MonitorBus::brightness) / 2 ? *before - 5 : *before + 5;
    clock.restart();
    ASSERT_TRUE(bus.set(m.id, MonitorBus::brightness, target));
    std::printf("one VCP write: %lld ms (%s, %s)\n", static_cast<long long>(clock.elapsed()), qPrintable(m.modelName),
                qPrintable(m.output));
    // A mismatch is recorded without ending the test, so the next line still puts the old level
    // back.
    EXPECT_EQ(bus.get(m.id, MonitorBus::brightness), target);
    EXPECT_TRUE(bus.set(m.id, MonitorBus::brightness, *before));
}
