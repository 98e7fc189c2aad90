/*
 * Runs the real manager on top of fake taps, so its thread, hold timer, retries and notifications
 * take part while the key events are made up. A test sends an event to the fake and reads the
 * verdict from the return value; callbacks and tap rebuilds come later and are awaited with
 * waitUntil. A new hyper key setting therefore has to be seen in the tap's mode or filtered key
 * before events are sent. Checks that something does not happen wait out a fixed time longer than
 * the delay concerned.
 */
#include "HaldenCore/Core/Notifications.h"
#include "HotkeyEngine/EventTapManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeKeyEventTaps.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>

namespace {

using Type = KeyTapEvent::Type;
using Mode = KeyEventTaps::Mode;
using T = HyperKeyConfig::TriggerKey;

constexpr quint64 caps = 0x10000, shift = 0x20000, command = 0x100000;
// Key 55 is left Command: family bit plus side bit 0x8. The same key with an empty flag word below
// means that no modifier is left down.
const KeyTapEvent commandDown{Type::flagsChanged, 55, command | 0x8};
const KeyTapEvent allUp{Type::flagsChanged, 55, 0};

class EventTapManagerTest : public ::testing::Test {
protected:
    // A delay of 50 ms keeps the waits short. Tests that need another delay set it again
    // themselves.
    void SetUp() override {
        manager.setHoldDelay(0.05);
        manager.setOnModifierHeld([this](ModifierSet m) { held.append(m); });
        manager.setOnModifierReleased([this] { ++released; });
    }
    void startAndWait() {
        manager.start();
        ASSERT_TRUE(waitUntil([&] { return manager.isTapInstalled(); }));
    }
    // A change of mode rebuilds the tap, so the mode counts only once a tap is installed again.
    bool waitForMode(Mode mode) {
        return waitUntil([&] { return manager.isTapInstalled() && taps->currentMode() == mode; });
    }

    // The registry and the taps stand before the manager, whose initializer takes both. Members
    // are destroyed in reverse order, so the registry outlives the manager.
    ShortcutRegistry registry;
    std::shared_ptr<FakeKeyEventTaps> taps = std::make_shared<FakeKeyEventTaps>();
    EventTapManager manager{registry, taps};
    QList<ModifierSet> held;
    int released = 0;
};

TEST_F(EventTapManagerTest, ListensOnItsOwnThread) {
    startAndWait();
    // Without a hyper key no event has to be changed or held back, so listening is enough and no
    // key is filtered.
    EXPECT_EQ(taps->currentMode(), Mode::listenOnly);
    EXPECT_EQ(taps->currentFilteredKey(), std::nullopt);
    EXPECT_EQ(taps->tapThread()->objectName(), "com.quorlin.event-tap");
    EXPECT_NE(taps->tapThread(), QThread::currentThread());
    manager.stop();
    EXPECT_FALSE(taps->hasTap());
}

TEST_F(EventTapManagerTest, ModifiersHeldForTheDelayCallBack) {
    startAndWait();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(taps->send(commandDown), KeyTapVerdict::pass());
    ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }, 2000));
    // Slightly under the 50 ms delay, to leave room for timer rounding while still catching a
    // callback made at once.
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_EQ(held, QList{ModifierSet::leftCommand});
    taps->send(allUp);
    EXPECT_TRUE(waitUntil([&] { return released == 1; }));
}

// The stored delay is not clamped; only its conversion to a timer interval is bounded.
TEST_F(EventTapManagerTest, NegativeDelayShowsAtOnceAndHugeOnesDoNotOverflow) {
    manager.setHoldDelay(-3);
    startAndWait();
    taps->send(commandDown);
    EXPECT_TRUE(waitUntil([&] { return !held.isEmpty(); }, 1000));
    const int longest = std::numeric_limits<int>::max();
    // Seconds become whole milliseconds between 0 and the largest int. 3e6 seconds would be
    // 3,000,000,000 ms, above 2,147,483,647, so it is capped; negative values and NaN give 0.
    const struct {
        double seconds;
        int ms;
    } cases[] = {{1.5, 1500}, {0, 0}, {-1, 0}, {std::nan(""), 0}, {3e6, longest}, {1e300, longest},
                 {std::numeric_limits<double>::infinity(), longest}, {-std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(EventTapManager::holdDelayMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST_F(EventTapManagerTest, AKeyPressedDuringTheDelayCancelsTheHold) {
    startAndWait();
    taps->send(commandDown);
    taps->send({Type::keyDown, 8, command | 0x8});
    // Four times the hold delay, so a hold that had not been cancelled would have called back by
    // now.
    QTest::qWait(200);
    EXPECT_TRUE(held.isEmpty());
}

TEST_F(EventTapManagerTest, VisibleCheatSheetFollowsTheKeysAtOnce) {
    startAndWait();
    // With 10 seconds to wait, a callback within the second allowed below can only come from the
    // path for a visible sheet. The pending Command hold never fires, so the list has one entry.
    manager.setHoldDelay(10);
    taps->send(commandDown);
    manager.setCheatSheetIsVisible(true);
    taps->send({Type::flagsChanged, 56, command | 0x8 | shift | 0x2});
    EXPECT_TRUE(waitUntil([&] { return !held.isEmpty(); }, 1000));
    EXPECT_EQ(held, QList{ModifierSet::leftCommand | ModifierSet::leftShift});
}

TEST_F(EventTapManagerTest, HyperKeyOnCapsLockHoldsTheHyperModifiers) {
    startAndWait();
    ASSERT_TRUE(manager.setHyperKeyConfig(true, T::capsLock));
    ASSERT_TRUE(waitForMode(Mode::filter));
    EXPECT_EQ(taps->currentFilteredKey(), quint16(57));

    EXPECT_EQ(taps->send({Type::flagsChanged, 57, caps}), KeyTapVerdict::swallow());
    // The trigger's own event is swallowed, and the hyper modifiers are held down in its place
    // until it is released.
    EXPECT_EQ(taps->heldModifiers(), EventTapManager::hyperModifierBits);
    EXPECT_EQ(taps->send({Type::keyDown, 4, caps})->kind, KeyTapVerdict::Kind::modify);
    taps->send({Type::keyUp, 4, caps});
    EXPECT_EQ(taps->send({Type::flagsChanged, 57, 0}), KeyTapVerdict::swallow());
    EXPECT_EQ(taps->heldModifiers(), 0);
    // Key 4 was pressed during the hold, so the release posts no Escape. The lone tap that follows
    // does.
    EXPECT_TRUE(taps->postedKeys().isEmpty());

    taps->send({Type::flagsChanged, 57, caps});
    taps->send({Type::flagsChanged, 57, 0});
    EXPECT_EQ(taps->postedKeys(), QList<quint16>{53});
    // The tap also held the modifiers for a moment, because at the press it is not yet known
    // whether another key will follow. Hence two pairs of hold and release.
    EXPECT_EQ(taps->heldHistory(), (QList<quint16>{EventTapManager::hyperModifierBits, 0, EventTapManager::hyperModifierBits, 0}));
}

TEST_F(EventTapManagerTest, TabTappedAlonePostsTab) {
    // The setting is accepted before any tap exists and is picked up by the first one, so there is
    // no rebuild to wait for.
    ASSERT_TRUE(manager.setHyperKeyConfig(true, T::tab));
    startAndWait(); // the tap reads the trigger when it is installed
    EXPECT_EQ(taps->currentFilteredKey(), quint16(48));
    taps->send({Type::keyDown, 48, 0});
    taps->send({Type::keyUp, 48, 0});
    EXPECT_EQ(taps->postedKeys(), QList<quint16>{48});
}

TEST_F(EventTapManagerTest, TriggerTheSystemCannotHoldBackIsRefused) {
    taps->modifiersByKey.insert(60, quint16(0x04)); // Right Shift still adds Shift
    taps->modifiersByKey.insert(61, quint16(0x10)); // Right Option adds Option, one of the hyper modifiers
    startAndWait();
    // The refusal comes back from the call itself and leaves the hyper key off. Right Option also
    // adds a modifier, but one the hyper key holds anyway, so it is accepted below.
    const auto refused = manager.setHyperKeyConfig(true, T::rightShift);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, PlatformError::Kind::notAvailable);
    // Only the first 60 characters are compared; what the description says after them is left
    // open.
    EXPECT_EQ(refused.error().description().left(60),
              QStringLiteral("The hyper key on %1 is not available on this system.").arg(displayName(T::rightShift)).left(60));
    EXPECT_FALSE(manager.hyperKeyEnabled());

    EXPECT_TRUE(manager.setHyperKeyConfig(true, T::rightOption));
    EXPECT_TRUE(waitForMode(Mode::filter));
    EXPECT_EQ(taps->currentFilteredKey(), quint16(61));
}

TEST_F(EventTapManagerTest, ChangingTheTriggerRebuildsTheTap) {
    startAndWait();
    manager.setHyperKeyConfig(true, T::capsLock);
    ASSERT_TRUE(waitUntil([&] { return taps->currentFilteredKey() == quint16(57); }));
    manager.setHyperKeyConfig(true, T::tab);
    ASSERT_TRUE(waitUntil([&] { return taps->currentFilteredKey() == quint16(48); }));
    // Setting the same trigger again must not build a tap, while turning the hyper key off must
    // build one, so the two calls add exactly one creation.
    const int creations = taps->creations();
    manager.setHyperKeyConfig(true, T::tab);
    manager.setHyperKeyConfig(false, T::tab);
    ASSERT_TRUE(waitForMode(Mode::listenOnly));
    EXPECT_EQ(taps->creations(), creations + 1);
}

TEST_F(EventTapManagerTest, StandsAsideWhileRecordingAndReleasesHeldModifiers) {
    startAndWait();
    manager.setHyperKeyConfig(true, T::capsLock);
    ASSERT_TRUE(waitForMode(Mode::filter));
    taps->send({Type::flagsChanged, 57, caps});
    ASSERT_EQ(taps->heldModifiers(), EventTapManager::hyperModifierBits);

    // Recording begins in the middle of a hold. The modifiers must be let go then, since the
    // trigger's own release will pass without ending them.
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidBegin);
    EXPECT_TRUE(waitUntil([&] { return taps->heldModifiers() == 0; }));
    EXPECT_EQ(taps->send({Type::keyDown, 4, caps}), KeyTapVerdict::pass());
    EXPECT_EQ(taps->send(commandDown), KeyTapVerdict::pass());
    // The trigger goes up while recording still runs. The manager has to notice this although the
    // event passes, or later keys would still be treated as hyper keys.
    taps->send({Type::flagsChanged, 57, 0});
    NotificationCenter::shared().post(Notifications::shortcutRecordingDidEnd);
    // Twice the hold delay: the Command press made while recording must not show up afterwards.
    QTest::qWait(100);
    EXPECT_TRUE(held.isEmpty());
    // Back in step: the trigger is up, so keys pass untouched again.
    EXPECT_EQ(taps->send({Type::keyDown, 4, 0}), KeyTapVerdict::pass());
    EXPECT_EQ(taps->heldModifiers(), 0);
}

TEST_F(EventTapManagerTest, RemoteControlResetsTheTap) {
    startAndWait();
    manager.setHyperKeyConfig(true, T::capsLock);
    ASSERT_TRUE(waitForMode(Mode::filter));
    taps->send({Type::flagsChanged, 57, caps});
    manager.setRemoteControlActive(true);
    // The reset calls back even though no modifier hold had been reported.
    EXPECT_TRUE(waitUntil([&] { return released == 1; }));
    EXPECT_EQ(taps->heldModifiers(), 0);
    manager.setRemoteControlActive(false);
    // The trigger state was cleared: its release produces nothing.
    taps->send({Type::flagsChanged, 57, 0});
    // Had the trigger still counted as down, this release with no key in between would have posted
    // Escape.
    EXPECT_TRUE(taps->postedKeys().isEmpty());
}

TEST_F(EventTapManagerTest, FailedTapIsRetriedEveryTwoSeconds) {
    const ExpectedLog noEventTap(QStringLiteral("com.quorlin.HotkeyEngine.EventTapManager"),
                                 QStringLiteral("Failed to create event tap"));
    // This error kind counts as passing, so another attempt follows. The test below uses the kind
    // that ends the attempts.
    taps->failNextCreations({PlatformError::failed("The keyboard event tap", "key held by another application")});
    manager.start();
    EXPECT_TRUE(waitUntil([&] { return taps->attempts() == 1; }));
    // Stops 500 ms short of the retry interval to show that no tap appears early; the wait below
    // then spans the moment of the retry.
    QTest::qWait(EventTapManager::retryIntervalMs - 500);
    EXPECT_FALSE(manager.isTapInstalled());
    EXPECT_TRUE(waitUntil([&] { return manager.isTapInstalled(); }, 2000));
    EXPECT_EQ(taps->attempts(), 2);
}

TEST_F(EventTapManagerTest, SessionWithoutTapsIsNotRetried) {
    const ExpectedLog noEventTap(QStringLiteral("com.quorlin.HotkeyEngine.EventTapManager"),
                                 QStringLiteral("Failed to create event tap"));
    taps->failNextCreations({PlatformError::notAvailable("The keyboard event tap")});
    manager.start();
    // Longer than one full interval, so a scheduled retry would have raised the count to 2.
    QTest::qWait(EventTapManager::retryIntervalMs + 300);
    EXPECT_EQ(taps->attempts(), 1);
    EXPECT_FALSE(manager.isTapInstalled());
}

} // namespace
