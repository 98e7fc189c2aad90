/*
 * Runs the registry, the hot-key manager and the X11 backends against a live X server, where a
 * test client plays the user's keyboard, the focused window and sometimes a rival application. A
 * registration goes down from the registry through the manager to key grabs on the server, and a
 * typed key comes back up the same way to the registered handler. Key events arrive
 * asynchronously, so the tests poll for a result before they check exact counts. The last test
 * uses the hot-key backend alone.
 */
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/KeyTranslation.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Support/ExpectedLog.h"
#include "Support/TestFolders.h"
#include "X11TestClient.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using Problem = CarbonHotkeyManager::Problem;

// Keysyms, which the test client types and grabs by. The registry and the backends take key codes
// instead: K is 0x6b here and 40 as a key code.
constexpr quint32 altL = 0xffe9, space = 0x20, numLock = 0xff7f, capsLock = 0xffe5, letterK = 0x6b;
constexpr quint16 mod1 = XCB_MOD_MASK_1, lock = XCB_MOD_MASK_LOCK;
constexpr quint16 spaceKey = 49, kKey = 40;

// The registry, the hot-key manager and the X11 backends as the application wires them.
class GlobalHotKeysX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        manager.start([this](const QString& id) { registry.executeHandler(id); },
                      [this](const QString& id) { registry.executeKeyUpHandler(id); });
        manager.setOnProblem([this](const QString& id, const Problem& p) { problems.append({id, p}); });
        registry.setCarbonHotkeyManager(&manager);
    }
    // Called by each test at its own moment instead of in SetUp, because one of them needs a
    // rival's grab in place first.
    void registerPalette() {
        registry.registerBinding({"palette.toggle", "commandPalette", "Toggle Command Palette", spaceKey,
                                  ModifierSet::leftOption, ModifierMatchStrategy::exact},
                                 [this] { ++presses; });
        registry.registerKeyUpHandler("palette.toggle", [this] { ++releases; });
        user.sync();
    }
    void typeAltSpace() {
        user.press(altL);
        user.tap(space);
        user.release(altL);
        user.sync();
    }
    // Pumps the test client before each check, so a condition can look at the keys its window
    // received as well as at the handler counters.
    bool settle(const std::function<bool()>& condition, int timeoutMs = 2000) {
        return waitUntil([&] {
            user.pump();
            return condition();
        }, timeoutMs);
    }

    X11TestClient user;
    std::shared_ptr<X11GlobalHotKeys> hotKeys = std::make_shared<X11GlobalHotKeys>();
    std::shared_ptr<X11KeyPoster> poster = std::make_shared<X11KeyPoster>();
    CarbonHotkeyManager manager{hotKeys, poster};
    ShortcutRegistry registry;
    QList<QPair<QString, Problem>> problems;
    int presses = 0;
    int releases = 0;
};

TEST_F(GlobalHotKeysX11Test, RegisteredShortcutRunsItsHandlerWhateverTheLocks) {
    registerPalette();
    typeAltSpace();
    // Waiting for the release means the press has been handled too, so the exact count after it is
    // final.
    ASSERT_TRUE(settle([&] { return releases == 1; }));
    EXPECT_EQ(presses, 1);

    // A lock that is on adds its bit to the modifier state, and an X key grab matches that state
    // exactly. The shortcut therefore needs a grab for each lock variant; the third round has both
    // locks on.
    user.tap(numLock);
    typeAltSpace();
    EXPECT_TRUE(settle([&] { return presses == 2; }));
    user.tap(capsLock);
    typeAltSpace();
    EXPECT_TRUE(settle([&] { return presses == 3; }));
    // Lock state lives in the server, not in this client, so both are switched off again for
    // whatever runs next.
    user.tap(capsLock);
    user.tap(numLock);
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(GlobalHotKeysX11Test, HeldKeyReportsOnePressAndOneRelease) {
    registerPalette();
    user.press(altL);
    user.press(space);
    user.sync();
    QTest::qWait(1200); // past the server's auto-repeat delay: repeats come
    user.release(space);
    user.release(altL);
    ASSERT_TRUE(settle([&] { return releases == 1; }));
    // Leaves time for a stray repeat or second release to arrive before the counts are checked.
    QTest::qWait(100);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(GlobalHotKeysX11Test, CombinationHeldByAnotherClientIsReportedOnce) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    X11TestClient other;
    // Taken before the palette registers, and without any lock bit: one refused variant is enough
    // to refuse the whole shortcut.
    ASSERT_TRUE(other.grab(space, mod1));
    registerPalette();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].first, "palette.toggle");
    EXPECT_EQ(problems[0].second, Problem::registrationFailed(HotKeyRefusal::badAccessStatus));
    EXPECT_FALSE(manager.isInstalled("palette.toggle"));
    // The variants that were granted before the refusal were given back.
    EXPECT_TRUE(other.grab(space, mod1 | lock));

    // Resuming tries the refused combination again, but the same problem must not be reported a
    // second time.
    manager.suspend(SuspensionReason::palette);
    manager.resume(SuspensionReason::palette);
    EXPECT_EQ(problems.size(), 1);
}

// A resume takes every combination back in one go: one that another client grabbed meanwhile is refused alone,
// with every variant of it given back, and the others work.
TEST_F(GlobalHotKeysX11Test, ResumeRefusesOnlyWhatAnotherClientTookMeanwhile) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    registerPalette();
    int kPresses = 0;
    registry.registerBinding({"tasks.new", "tasks", "New Task", kKey, ModifierSet::leftOption, ModifierMatchStrategy::exact},
                             [&] { ++kPresses; });
    user.sync();
    // Suspending gives the grabs back, which is what lets the other client take Alt+Space before
    // the resume.
    manager.suspend(SuspensionReason::palette);
    X11TestClient other;
    ASSERT_TRUE(other.grab(space, mod1));
    manager.resume(SuspensionReason::palette);

    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].first, "palette.toggle");
    EXPECT_EQ(problems[0].second, Problem::registrationFailed(HotKeyRefusal::badAccessStatus));
    EXPECT_FALSE(manager.isInstalled("palette.toggle"));
    EXPECT_TRUE(manager.isInstalled("tasks.new"));
    EXPECT_TRUE(other.grab(space, mod1 | lock));
    // Types the surviving shortcut for real, since being marked as installed does not prove that
    // its key arrives.
    user.press(altL);
    user.tap(letterK);
    user.release(altL);
    EXPECT_TRUE(settle([&] { return kPresses == 1; }));
}

TEST_F(GlobalHotKeysX11Test, SuspendedOrUnregisteredCombinationsReachTheFocusedWindow) {
    user.createFocusWindow();
    registerPalette();
    manager.suspend(SuspensionReason::recording);
    typeAltSpace();
    // While suspended, the key goes to the focused window like any other and the handler stays
    // silent.
    ASSERT_TRUE(settle([&] { return user.firstPress(space).has_value(); }));
    EXPECT_EQ(presses, 0);

    manager.resume(SuspensionReason::recording);
    // Forgets the Space seen during the suspension; otherwise the check that the window gets none
    // would find that one.
    user.keys.clear();
    typeAltSpace();
    ASSERT_TRUE(settle([&] { return presses == 1; }));
    EXPECT_FALSE(user.firstPress(space));

    registry.unregister("palette.toggle");
    typeAltSpace();
    EXPECT_TRUE(settle([&] { return user.firstPress(space).has_value(); }));
    EXPECT_EQ(presses, 1);
}

TEST_F(GlobalHotKeysX11Test, PassThroughDeliversTheCombinationOnceThenTakesItBack) {
    user.createFocusWindow();
    registry.registerBinding({"app.editor", "applicationLauncher", "Editor", kKey,
                              ModifierSet::leftCommand | ModifierSet::leftShift, ModifierMatchStrategy::exact},
                             [this] { ++presses; });
    // Nobody types here. The manager lets go of its hot key, posts the combination for the focused
    // window and takes the hot key back later, so the handler must not run for the posted keys.
    manager.passThrough("app.editor");
    ASSERT_TRUE(settle([&] { return user.firstPress(letterK).has_value(); }));
    // No modifier is physically held, so Command and Shift in the state can only come from the
    // posted keystroke.
    EXPECT_EQ(user.firstPress(letterK)->state & (XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT),
              XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(presses, 0);
    // The posted modifiers are let go again.
    EXPECT_EQ(user.modifierState() & (XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT), 0);

    // The hot key returns some time after the posted key was delivered. Typing before that would
    // send the keys to the window instead of the handler.
    ASSERT_TRUE(waitUntil([&] { return manager.isInstalled("app.editor"); }, 1000));
    user.keys.clear();
    user.press(0xffeb);
    user.press(0xffe1);
    user.tap(letterK);
    user.release(0xffe1);
    user.release(0xffeb);
    EXPECT_TRUE(settle([&] { return presses == 1; }));
    EXPECT_FALSE(user.firstPress(letterK));
}

TEST_F(GlobalHotKeysX11Test, PassThroughLeavesTheUsersOwnModifiersDown) {
    user.createFocusWindow();
    registry.registerBinding({"app.editor", "applicationLauncher", "Editor", kKey,
                              ModifierSet::leftCommand | ModifierSet::leftShift, ModifierMatchStrategy::exact},
                             [this] { ++presses; });
    user.press(0xffeb); // the user holds Command
    // Command has to be down in the server before passThrough looks at which modifiers are already
    // held.
    user.sync();
    manager.passThrough("app.editor");
    ASSERT_TRUE(settle([&] { return user.firstPress(letterK).has_value(); }));
    EXPECT_EQ(user.firstPress(letterK)->state & (XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT),
              XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
    // The poster releases only what it pressed itself: Shift is up again, while Command stays down
    // until the user lets go.
    EXPECT_EQ(user.modifierState() & (XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_4); // Shift only was posted
    user.release(0xffeb);
}

} // namespace

// A backend whose handler was removed and which is then destroyed before the event loop turns (a capture ended,
// the next one started in the same process): the read it had queued, and its notifier's signal once a newer
// connection takes over the descriptor number, must not reach it; the newer backend gets its key.
TEST(X11GlobalHotKeysLifetime, ANewerBackendGetsItsKeyAfterAnEarlierOneWasDroppedAndDestroyed) {
    X11TestClient user;
    // The backend takes modifiers in its own bits, not as an X mask, so the mask is converted
    // first.
    const quint16 altBits = KeyTranslation::modifiersForX11Mask(mod1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto earlier = std::make_unique<X11GlobalHotKeys>();
        ASSERT_TRUE(earlier->installHandler([](quint32, GlobalHotKeys::Event) {}));
        ASSERT_TRUE(earlier->registerHotKey(1, kKey, altBits));
        // Nothing between here and the newer backend's creation may run the event loop, or the
        // queued read would be delivered early and the case under test would not arise.
        earlier->removeHandler();
        earlier.reset();

        X11GlobalHotKeys newer;
        QList<GlobalHotKeys::Event> events;
        ASSERT_TRUE(newer.installHandler([&](quint32 id, GlobalHotKeys::Event event) {
            // The earlier backend used id 1 for the same combination, so only events of the newer
            // registration are counted.
            if (id == 2) events.append(event);
        }));
        ASSERT_TRUE(newer.registerHotKey(2, kKey, altBits));
        user.press(altL);
        user.tap(letterK);
        user.release(altL);
        user.sync();
        // Two events are expected, one press and one release.
        EXPECT_TRUE(waitUntil([&] { return events.size() == 2; }, 3000)) << events.size() << " events";
        // The handler writes to a list that is destroyed before the backend, so it is removed
        // while the list still exists.
        newer.removeHandler();
    }
}
