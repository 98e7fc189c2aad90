/*
 * Runs the driver and the registry against a mouse emulated through /dev/uhid, so requests pass
 * through a hidraw node of the kernel instead of a direct fake connection. The emulator works on a
 * FakeM801's memory, which the test reads to see what a switch stored. The emulated mouse has to
 * be started and listed before the registry is asked for it.
 */
#include "MouseDevices/MouseDeviceRegistry.h"
#include "MouseDevices/RedragonM801.h"
#include "Platform/Linux/HidrawDevices.h"
#include "Support/TestFolders.h"
#include "Support/UhidM801.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace {

// Runs `work` on a thread of its own, as device calls never run on the main thread.
template <class T> T offMain(std::function<T()> work) {
    // An optional, so T needs no default constructor. The thread fills it by reference, and the
    // loop below handles the main thread's events until the thread has finished.
    std::optional<T> result;
    QThread* thread = QThread::create([&] { result = work(); });
    thread->start();
    while (!thread->wait(10)) QCoreApplication::processEvents();
    delete thread;
    return *result;
}

} // namespace

TEST(UhidM801, TheRegistryFindsReadsAndSwitchesTheEmulatedMouse) {
    if (!UhidM801::available()) GTEST_SKIP() << "/dev/uhid is missing or not writable here";
    FakeM801 memory;
    UhidM801 emulator(memory);
    QString error;
    ASSERT_TRUE(emulator.start(&error)) << error.toStdString();

    auto hid = std::make_shared<HidrawDevices>();
    ASSERT_TRUE(waitUntil([&] { return !hid->devices(MouseDeviceRegistry::match()).isEmpty(); }, 10000))
        << "hidapi did not list the emulated collection";
    const QList<HidDeviceInfo> found = hid->devices(MouseDeviceRegistry::match());
    ASSERT_EQ(found.size(), 1); // one entry for the node, whatever hidapi lists per collection
    EXPECT_TRUE(found[0].path.startsWith("/dev/hidraw"));

    MouseDeviceRegistry registry(hid);
    const auto mouse = registry.device(RedragonM801::deviceId);
    ASSERT_NE(mouse, nullptr);
    const auto profiles = offMain<Result<QList<MouseProfileSettings>, MouseDeviceError>>([&] { return mouse->readProfiles(); });
    ASSERT_TRUE(profiles) << profiles.error().description().toStdString();
    EXPECT_EQ(profiles->size(), 5);
    EXPECT_EQ(profiles->at(0).pollingRate, 1000);
    const auto selected = offMain<Result<void, MouseDeviceError>>([&] { return mouse->selectProfile(4); });
    ASSERT_TRUE(selected) << selected.error().description().toStdString();
    // Profiles are stored from zero, so selecting 4 leaves 3.
    EXPECT_EQ(memory.bytes(0x002C, 1), QByteArray(1, char(3)));

    emulator.stop();
    // The removal may be noticed some time after the stop, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return registry.connectedDevices().isEmpty(); }, 10000));
}
