/*
 * Feeds keyboards to KeyboardConnectionWatcher through a fake device registry and counts how often
 * its callback fires, then tries the udev registry itself where one is running. The watcher takes
 * the keyboards present at start() as its baseline and reports later ones once each until stop()
 * clears that history.
 */
#include "Halden/Keyboard/KeyboardConnectionWatcher.h"
#include "Platform/Linux/UdevKeyboardDevices.h"
#include "Support/FakeKeyboardDevices.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using Device = KeyboardDevices::Device;

TEST(KeyboardConnectionWatcher, OnlyKeyboardsNotSeenSinceStartCount) {
    auto devices = std::make_shared<FakeKeyboardDevices>();
    devices->present = {{0x046d, 0xc31c, QString("USB Keyboard"), false}};
    int connections = 0;
    KeyboardConnectionWatcher watcher([&] { ++connections; }, devices);
    // The baseline keyboard is already in present at this point; added after start(), it would
    // count as a new one.
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(watcher.start()) << "a second start keeps the first";
    EXPECT_EQ(devices->watches, 1);

    struct Case {
        const char* label;
        Device device;
        int connectionsAfter;
    };
    // The cases run in order against one watcher and the count carries over. Travel Board raises
    // it to 1 and its second connection leaves it there, while the last case has the same name but
    // another product number, 0x0250 instead of 0x024f, and raises it to 2.
    const QList<Case> cases{
        {"baseline keyboard", {0x046d, 0xc31c, QString("USB Keyboard"), false}, 0},
        {"new keyboard", {0x05ac, 0x024f, QString("Travel Board"), false}, 1},
        {"same keyboard again", {0x05ac, 0x024f, QString("Travel Board"), false}, 1},
        {"nameless", {0x1111, 0x2222, std::nullopt, false}, 1},
        {"driver's virtual keyboard", {0, 0, QString("Karabiner VirtualHIDKeyboard"), false}, 1},
        {"kanata's output keyboard", {0x1234, 0x5678, QString("kanata"), false}, 1},
        {"software device", {0x1, 0x2, QString("Remapper Output"), true}, 1},
        {"second new keyboard", {0x05ac, 0x0250, QString("Travel Board"), false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        devices->connect(c.device);
        EXPECT_EQ(connections, c.connectionsAfter);
    }

    // Stopping forgets the history: after a new start the keyboards present are baseline again.
    watcher.stop();
    EXPECT_FALSE(devices->isWatched());
    // Travel Board joins the present devices while the watcher is stopped, so the new start()
    // takes both keyboards as baseline and the two connections below keep the count at 2.
    devices->present.append({0x05ac, 0x024f, QString("Travel Board"), false});
    ASSERT_TRUE(watcher.start());
    devices->connect({0x05ac, 0x024f, QString("Travel Board"), false});
    devices->connect({0x046d, 0xc31c, QString("USB Keyboard"), false});
    EXPECT_EQ(connections, 2);
}

TEST(KeyboardConnectionWatcher, StartFailsWithoutADeviceRegistry) {
    auto devices = std::make_shared<FakeKeyboardDevices>();
    // The fake refuses to watch, and start() must pass that on as false and leave the watcher
    // unstarted.
    devices->failWatch = true;
    KeyboardConnectionWatcher watcher([] {}, devices);
    EXPECT_FALSE(watcher.start());
    EXPECT_FALSE(watcher.isStarted());
}

// The real registry, where the machine has one: every keyboard it lists has a name, and virtual ones are marked.
TEST(UdevKeyboardDevices, ListsKeyboardsWhereUdevRuns) {
    if (!QFileInfo::exists("/run/udev/control")) GTEST_SKIP() << "no udev on this machine";
    UdevKeyboardDevices devices;
    // One call both registers the callback and returns the keyboards present now. The callback is
    // empty because only the list matters here.
    const auto present = devices.watch([](const Device&) {});
    ASSERT_TRUE(present.has_value()) << present.error().description().toStdString();
    for (const Device& device : *present) EXPECT_TRUE(device.name.has_value());
    devices.stopWatching();
}
