// The DDC/CI bus over libddcutil, loaded on first use. Without i2c buses (this machine, CI) detection finds no
// monitor and nothing is written; with a DDC/CI monitor the "ddc" test reads and writes its brightness.
#include "Platform/DisplayUtility.h"
#include "Platform/Linux/DrmConnectors.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/LoadedMonitorBus.h"
#include "Platform/PlatformRegistry.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {
bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
bool hasI2cBuses() { return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("i2c-*")}, QDir::System).isEmpty(); }
} // namespace

// In a fresh process: libddcutil, which probes the system and prints when it loads, comes only with the first call.
TEST(LoadedMonitorBusChild, LibddcutilComesWithTheFirstCall) {
    if (ChildTestRun::role() != QStringLiteral("monitor-bus")) GTEST_SKIP() << "runs as a child process";
    ASSERT_FALSE(mapped("libddcutil")) << "libddcutil is in the process before it is used";
    LoadedMonitorBus bus;
    ASSERT_FALSE(mapped("libddcutil"));
    const QList<MonitorBus::Monitor> monitors = bus.list();
    EXPECT_TRUE(mapped("libddcutil")) << "the module was not loaded";
    if (!hasI2cBuses()) {
        EXPECT_TRUE(monitors.isEmpty());
        EXPECT_FALSE(bus.set(QStringLiteral("i2c-1"), MonitorBus::brightness, 50));
        EXPECT_EQ(bus.get(QStringLiteral("i2c-1"), MonitorBus::brightness), std::nullopt);
    }
}

TEST(LoadedMonitorBus, LoadsOnFirstUseAndWithoutI2cBusesFindsNoMonitor) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("LoadedMonitorBusChild.LibddcutilComesWithTheFirstCall"), QStringLiteral("monitor-bus"));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// In a fresh process: the platform's backends, installed as at start, leave libddcutil out until display control
// asks what it can reach.
TEST(LoadedMonitorBusChild, ThePlatformsBackendsLeaveLibddcutilOutUntilDisplayControlIsUsed) {
    if (ChildTestRun::role() != QStringLiteral("platform-start")) GTEST_SKIP() << "runs as a child process";
    PlatformRegistry registry;
    installLinuxPlatformBackends(registry);
    QThreadPool::globalInstance()->waitForDone(); // whatever the start handed to workers has run
    EXPECT_FALSE(mapped("libddcutil")) << "libddcutil was loaded at start";
    const auto display = registry.get<DisplayUtility>();
    ASSERT_TRUE(display);
    display->reach({QStringLiteral("this desktop"), DisplayUtility::Transport::desktop});
    EXPECT_TRUE(mapped("libddcutil"));
}

TEST(LoadedMonitorBus, TheStartOfTheApplicationDoesNotLoadLibddcutil) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("LoadedMonitorBusChild.ThePlatformsBackends*"), QStringLiteral("platform-start"));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(LoadedMonitorBus, WithoutItsModuleThereAreNoMonitorsAndNothingIsWritten) {
    LoadedMonitorBus bus({QStringLiteral("/nonexistent/libQuorlinDdcutil.so")});
    EXPECT_TRUE(bus.list().isEmpty());
    EXPECT_FALSE(bus.set(QStringLiteral("i2c-1"), MonitorBus::brightness, 50));
    EXPECT_EQ(bus.get(QStringLiteral("i2c-1"), MonitorBus::brightness), std::nullopt);
}

TEST(DrmConnectors, MonitorsAreMatchedToTheirConnectorByEdid) {
    QTemporaryDir drm;
    const QByteArray edid = QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8) + QByteArray(120, 'a');
    QDir().mkpath(drm.filePath("card0-HDMI-A-1"));
    QDir().mkpath(drm.filePath("card0-DP-1"));
    QDir().mkpath(drm.filePath("card0"));
    writeFileBytes(drm.filePath("card0-HDMI-A-1/edid"), QByteArray(128, 'b'));
    writeFileBytes(drm.filePath("card0-DP-1/edid"), edid + QByteArray(128, 'x')); // an extension block follows
    EXPECT_EQ(drmConnectorForEdid(drm.path(), edid), "DP-1");
    EXPECT_EQ(drmConnectorForEdid(drm.path(), QByteArray(128, 'c')), "");
    EXPECT_EQ(drmConnectorForEdid(drm.path(), QByteArray()), "");
}
