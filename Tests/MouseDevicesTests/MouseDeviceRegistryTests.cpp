/*
 * Drives MouseDeviceRegistry with a fake HID layer and checks which mice it lists, in what order,
 * and when it announces a change. Mice added before construction are picked up silently, while
 * later arrivals and departures post a notification that ChangeCounter counts. Notifications can
 * be delivered through the event loop, so tests run it before trusting a count. Most tests use
 * TaggedDevice drivers, whose display name is the device path, and the last one uses the
 * registry's standard driver.
 */
#include "MouseDevices/MouseDeviceRegistry.h"
#include "HaldenCore/Core/Notifications.h"
#include "Support/FakeHidDevices.h"
#include "Support/TestFolders.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

namespace {

// A driver that remembers which device it was made for.
class TaggedDevice : public MouseDevice {
public:
    explicit TaggedDevice(QString path) : path(std::move(path)) {}
    // The id is the same for each instance, as with two identical mice, so only displayName tells
    // them apart.
    QString id() const override { return QStringLiteral("redragon-m801"); }
    QString displayName() const override { return path; }
    MouseCapabilities capabilities() const override { return {}; }
    Result<int, MouseDeviceError> currentProfile() override { return 1; }
    Result<void, MouseDeviceError> selectProfile(int) override { return {}; }
    Result<QList<MouseProfileSettings>, MouseDeviceError> readProfiles() override { return QList<MouseProfileSettings>{}; }
    Result<void, MouseDeviceError> apply(const MouseProfileSettings&, int) override { return {}; }
    QString path;
};

MouseDeviceRegistry::DriverFactory tagged() {
    // The connection is dropped unused, because a TaggedDevice never talks to hardware.
    return [](const HidDeviceInfo& info, std::unique_ptr<HidConnection>) { return std::make_shared<TaggedDevice>(info.path); };
}

QStringList paths(const MouseDeviceRegistry& registry) {
    QStringList p;
    for (const auto& d : registry.connectedDevices()) p << d->displayName();
    return p;
}

// Counts the change notifications and whether each arrived on the main thread.
struct ChangeCounter {
    QObject context;
    int posts = 0;
    // This stays true when nothing arrives, so it means something only together with a check of
    // posts.
    bool allOnMainThread = true;
    ChangeCounter() {
        QCoreApplication::processEvents(); // posts of earlier registries are not ours
        // The callback captures this, so the counter must stay where it was built for as long as
        // it is observing.
        NotificationCenter::shared().observe(MouseDeviceRegistry::devicesDidChange, &context, [this](const QVariantMap&) {
            ++posts;
            allOnMainThread = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
};

} // namespace

TEST(MouseDeviceRegistry, MiceAlreadyPluggedInAreListedWithoutANotification) {
    auto hid = std::make_shared<FakeHidDevices>();
    hid->addPresent(FakeHidDevices::m801("/dev/hidraw1"));
    hid->addPresent(FakeHidDevices::m801("/dev/hidraw1")); // a second collection on the same node
    hid->addPresent(FakeHidDevices::m801("/dev/hidraw4"));
    // The counter exists before the registry, so a post made during construction would be counted
    // too.
    ChangeCounter changes;
    MouseDeviceRegistry registry(hid, tagged());
    EXPECT_EQ(paths(registry), (QStringList{"/dev/hidraw1", "/dev/hidraw4"}));
    // A queued post would show up only here. Without this call, a count of 0 would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.posts, 0);
    EXPECT_EQ(MouseDeviceRegistry::devicesDidChange, "MouseDeviceRegistry.devicesDidChange");
}

TEST(MouseDeviceRegistry, ArrivalsAndDeparturesPostOnceOnTheMainThread) {
    auto hid = std::make_shared<FakeHidDevices>();
    hid->addPresent(FakeHidDevices::m801("/dev/hidraw2"));
    ChangeCounter changes;
    MouseDeviceRegistry registry(hid, tagged());

    hid->plug(FakeHidDevices::m801("/dev/hidraw7"));
    hid->reportAgain(FakeHidDevices::m801("/dev/hidraw7")); // the same device again changes nothing
    hid->reportAgain(FakeHidDevices::m801("/dev/hidraw2"));
    EXPECT_EQ(paths(registry), (QStringList{"/dev/hidraw2", "/dev/hidraw7"})); // attach order
    ASSERT_TRUE(waitUntil([&] { return changes.posts >= 1; }));

    hid->unplug("/dev/hidraw2");
    // Removing an unknown path must leave the list alone and post nothing, or the final count
    // would be 3.
    hid->unplug("/dev/hidraw9"); // never registered
    EXPECT_EQ(paths(registry), QStringList{"/dev/hidraw7"});
    ASSERT_TRUE(waitUntil([&] { return changes.posts >= 2; }));
    QCoreApplication::processEvents();
    // One post for hidraw7 arriving and one for hidraw2 leaving. The events processed just before
    // give a surplus post the chance to appear.
    EXPECT_EQ(changes.posts, 2);
    EXPECT_TRUE(changes.allOnMainThread);
}

TEST(MouseDeviceRegistry, TheFirstAttachedAnswersForASharedId) {
    auto hid = std::make_shared<FakeHidDevices>();
    MouseDeviceRegistry registry(hid, tagged());
    EXPECT_TRUE(registry.connectedDevices().isEmpty());
    EXPECT_EQ(registry.device("redragon-m801"), nullptr);

    hid->plug(FakeHidDevices::m801("/dev/hidraw5"));
    // hidraw3 sorts before hidraw5 but is plugged in later, so the lookup below shows that attach
    // order decides and not the path.
    hid->plug(FakeHidDevices::m801("/dev/hidraw3"));
    const auto first = registry.device("redragon-m801");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->displayName(), "/dev/hidraw5");
    EXPECT_EQ(registry.device("redragon-m802"), nullptr);
    EXPECT_EQ(registry.device("Redragon-M801"), nullptr); // exact comparison
}

TEST(MouseDeviceRegistry, ADeviceWithoutADriverIsLeftOut) {
    auto hid = std::make_shared<FakeHidDevices>();
    // The tagged factory never returns null, so it is the refused connection that keeps this
    // device out.
    hid->refuseConnections = true;
    ChangeCounter changes;
    MouseDeviceRegistry registry(hid, tagged());
    hid->plug(FakeHidDevices::m801("/dev/hidraw1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(registry.connectedDevices().isEmpty());
    EXPECT_EQ(changes.posts, 0);
}

TEST(MouseDeviceRegistry, TheStandardDriverIsTheM801) {
    auto hid = std::make_shared<FakeHidDevices>();
    hid->addPresent(FakeHidDevices::m801("/dev/hidraw1"));
    MouseDeviceRegistry registry(hid);
    const auto mouse = registry.device("redragon-m801");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->displayName(), "Redragon M801");
    EXPECT_EQ(mouse->capabilities().buttonNames.size(), 11);
    // Its traffic runs on the caller's thread; here a worker, as the switcher's and the panes' are.
    Result<int, MouseDeviceError> current = 0;
    // The result starts at 0 and should end as 1, so a call that never ran would be noticed. The
    // main thread is blocked in wait, which means the driver cannot depend on its event loop. The
    // wait must also come before the delete and before current is read, since the worker writes to
    // it by reference.
    QThread* worker = QThread::create([&] { current = mouse->currentProfile(); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(current, 1);
}
