// libddcutil itself. Without i2c buses (this machine, CI) detection finds no monitor and nothing is written; with
// a DDC/CI monitor the "ddc" test reads and writes its brightness.
#include "Platform/Linux/DdcutilMonitorBus.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DdcutilMonitorBus, WithoutI2cBusesThereAreNoMonitorsAndNothingIsWritten) {
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("i2c-*")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has i2c buses";
    DdcutilMonitorBus bus;
    EXPECT_TRUE(bus.list().isEmpty());
    EXPECT_FALSE(bus.set(QStringLiteral("i2c-1"), MonitorBus::brightness, 50));
    EXPECT_EQ(bus.get(QStringLiteral("i2c-1"), MonitorBus::brightness), std::nullopt);
}

TEST(DdcutilMonitorBus, MonitorsAreMatchedToTheirConnectorByEdid) {
    QTemporaryDir drm;
    const QByteArray edid = QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8) + QByteArray(120, 'a');
    QDir().mkpath(drm.filePath("card0-HDMI-A-1"));
    QDir().mkpath(drm.filePath("card0-DP-1"));
    QDir().mkpath(drm.filePath("card0"));
    writeFileBytes(drm.filePath("card0-HDMI-A-1/edid"), QByteArray(128, 'b'));
    writeFileBytes(drm.filePath("card0-DP-1/edid"), edid + QByteArray(128, 'x')); // an extension block follows
    EXPECT_EQ(DdcutilMonitorBus::connectorForEdid(drm.path(), edid), "DP-1");
    EXPECT_EQ(DdcutilMonitorBus::connectorForEdid(drm.path(), QByteArray(128, 'c')), "");
    EXPECT_EQ(DdcutilMonitorBus::connectorForEdid(drm.path(), QByteArray()), "");
}
