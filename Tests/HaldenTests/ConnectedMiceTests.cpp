/*
 * Checks how the list of connected mice is refreshed by scans on a thread pool, and how profile
 * options are built from mice and configured names. The first test holds the scan started at
 * creation on a semaphore while a notification starts a second one, then lets the older scan
 * finish last and expects its mouse to be ignored. The second test needs no scan: it passes
 * devices, names and referenced profiles straight to the static function and compares the labels.
 */
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "HaldenCore/Core/Notifications.h"
#include "MouseDevices/MouseDeviceRegistry.h"
#include "Support/FakeMouseDevice.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

MouseProfileRef ref(const QString& id, int n) { return {id, n}; }

QStringList labels(const QList<ConnectedMice::ProfileOption>& options) {
    QStringList l;
    for (const auto& o : options) l << o.label;
    return l;
}

} // namespace

TEST(ConnectedMice, TheNewestScanWinsAndAnEmptyScanCountsAsLoaded) {
    QThreadPool pool;
    // The blocked first scan occupies a thread, so the second needs another one. With a single
    // thread it would wait behind the first and the test would time out.
    pool.setMaxThreadCount(4);
    QSemaphore firstStarted, firstMayFinish;
    // Lets the slow scan go however the test ends, before the pool waits for it.
    struct Release {
        QSemaphore& s;
        ~Release() { s.release(); }
    };
    // Atomic because the scan function runs on pool threads, possibly two at once.
    std::atomic<int> scans{0};
    const auto mouse = std::make_shared<FakeMouseDevice>();
    ConnectedMice mice(
        [&]() -> ConnectedMice::Devices {
            if (++scans == 1) {
                firstStarted.release();
                firstMayFinish.acquire(); // the scan at creation is slow and would list a mouse
                return {mouse};
            }
            return {};
        },
        &pool);
    // Declared after mice and pool, so it is destroyed before them. If an assertion ends the test
    // early, the blocked scan is let go before anything waits for the pool.
    Release release{firstMayFinish};
    EXPECT_FALSE(mice.hasLoaded());
    // The first scan must have taken number 1 before the notification goes out, or the second scan
    // could be the one that blocks.
    ASSERT_TRUE(firstStarted.tryAcquire(1, 3000));
    NotificationCenter::shared().post(MouseDeviceRegistry::devicesDidChange); // a second scan, which finds nothing
    EXPECT_EQ(mice.refreshCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mice.hasLoaded(); }, 3000));
    EXPECT_TRUE(mice.devices().isEmpty());
    firstMayFinish.release();
    pool.waitForDone();
    // The result of a scan can arrive through this thread's event loop, so events are processed
    // for a moment before checking that the late one changed nothing.
    QTest::qWait(20);
    EXPECT_TRUE(mice.devices().isEmpty()) << "the older scan's result is dropped";
}

TEST(ConnectedMice, ProfileOptions) {
    const auto one = std::make_shared<FakeMouseDevice>(QStringLiteral("redragon-m801"), QStringLiteral("Redragon M801"));
    const auto other = std::make_shared<FakeMouseDevice>(QStringLiteral("other-mouse"), QStringLiteral("Other Mouse"));
    const auto none = std::make_shared<FakeMouseDevice>(QStringLiteral("no-profiles"), QStringLiteral("Bare"));
    MouseCapabilities bare = FakeMouseDevice::standardCapabilities();
    bare.profileCount = 0;
    none->setCapabilities(bare);
    MouseConfig names;
    // The list is positional: its first name belongs to profile 1, its second to profile 2. They
    // give "Work" and no addition.
    names.profileNames.insert(QStringLiteral("redragon-m801"), {QStringLiteral("  Work "), QStringLiteral("   ")});

    struct Case {
        const char* name;
        ConnectedMice::Devices devices;
        // Profiles that must be offered even if no connected mouse has them. Empty entries are
        // skipped, and so is a profile already listed: redragon-m801 profile 1, given twice, adds
        // one option, and other-mouse profile 2 adds none.
        QList<std::optional<MouseProfileRef>> including;
        QStringList labels;
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    const QList<Case> cases{
        {"one mouse without names", {other}, {}, {"Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5"}},
        {"names trimmed; a name of spaces adds nothing",
         {one}, {}, {"Profile 1" + dot + "Work", "Profile 2", "Profile 3", "Profile 4", "Profile 5"}},
        {"two mice get their names in front",
         {one, other},
         {},
         {"Redragon M801 Profile 1" + dot + "Work", "Redragon M801 Profile 2", "Redragon M801 Profile 3", "Redragon M801 Profile 4",
          "Redragon M801 Profile 5", "Other Mouse Profile 1", "Other Mouse Profile 2", "Other Mouse Profile 3",
          "Other Mouse Profile 4", "Other Mouse Profile 5"}},
        {"a missing mouse is added once, a connected one not again",
         {other},
         {ref("redragon-m801", 1), std::nullopt, ref("redragon-m801", 1), ref("other-mouse", 2)},
         {"Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5", "Profile 1" + dot + "Work (Not Connected)"}},
        {"a profile beyond the mouse's count",
         {other}, {ref("other-mouse", 7)}, {"Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5", "Profile 7 (Not Connected)"}},
        {"zero profiles give profile 1", {none}, {}, {"Profile 1"}},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(ConnectedMice::profileOptions(c.devices, names, c.including)), c.labels) << c.name;

    // The label alone does not show which profile an option selects, so the reference is checked
    // too: a mouse reporting zero profiles still gives number 1.
    const auto options = ConnectedMice::profileOptions({none}, names, {});
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].ref, ref("no-profiles", 1));
    EXPECT_EQ(mouseProfileLabel(ref("redragon-m801", 1), names), "Profile 1" + dot + "Work");
}
