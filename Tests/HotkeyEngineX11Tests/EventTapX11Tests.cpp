#include "HotkeyEngine/CheatSheetContentView.h"
#include "HotkeyEngine/CheatSheetManager.h"
#include "HotkeyEngine/CheatSheetOverlay.h"
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/EventTapManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/KeyTranslation.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyEventTap.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Support/TestFolders.h"
#include "X11TestClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using T = HyperKeyConfig::TriggerKey;

constexpr quint32 superL = 0xffeb, capsLock = 0xffe5, tab = 0xff09, escape = 0xff1b, letterH = 0x68, letterC = 0x63;
constexpr quint16 hyperMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The event tap on the X11 backend, with a user typing through XTEST into a focused window.
class EventTapX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setOnModifierHeld([this](ModifierSet m) { held.append(m); });
        manager.setOnModifierReleased([this] { ++released; });
    }
    void startTap(std::optional<T> hyperTrigger = std::nullopt) {
        if (hyperTrigger) {
            ASSERT_TRUE(manager.setHyperKeyConfig(true, *hyperTrigger));
        }
        manager.start();
        ASSERT_TRUE(waitUntil([&] { return manager.isTapInstalled(); }));
        user.createFocusWindow();
    }
    // Keys typed by a person are far apart compared to the tap's round trip to the server.
    void typeWhileHeld(quint32 trigger, quint32 key) {
        user.press(trigger);
        QTest::qWait(50);
        user.tap(key);
        QTest::qWait(50);
        user.release(trigger);
    }
    bool settle(const std::function<bool()>& condition, int timeoutMs = 2000) {
        return waitUntil([&] {
            user.pump();
            return condition();
        }, timeoutMs);
    }
    // Waits until the window got the release of `keysym` (everything typed before it has arrived too).
    bool windowGotRelease(quint32 keysym) {
        return settle([&] {
            return std::any_of(user.keys.cbegin(), user.keys.cend(),
                               [&](const X11TestClient::Key& k) { return !k.press && k.keysym == keysym; });
        });
    }

    // Waits until the window got a press of `keysym` and then its release: a trigger's own release can come
    // first and alone (the tap ends its grab at once), before the key the tap posts for it.
    bool windowGotPressAndRelease(quint32 keysym) {
        return settle([&] {
            const auto is = [&](bool press) {
                return [&, press](const X11TestClient::Key& k) { return k.press == press && k.keysym == keysym; };
            };
            const auto pressed = std::find_if(user.keys.cbegin(), user.keys.cend(), is(true));
            return pressed != user.keys.cend() && std::any_of(pressed + 1, user.keys.cend(), is(false));
        });
    }

    X11TestClient user;
    ShortcutRegistry registry;
    EventTapManager manager{registry, std::make_shared<X11KeyEventTaps>()};
    QList<ModifierSet> held;
    int released = 0;
};

TEST_F(EventTapX11Test, HoldingAModifierShowsAndLettingGoHides) {
    manager.setHoldDelay(0.3);
    startTap();
    QElapsedTimer clock;
    clock.start();
    user.press(superL);
    ASSERT_TRUE(settle([&] { return !held.isEmpty(); }));
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_EQ(held, QList{ModifierSet::leftCommand});
    user.release(superL);
    EXPECT_TRUE(settle([&] { return released == 1; }));
}

TEST_F(EventTapX11Test, TypingDuringTheDelayCancelsTheHold) {
    manager.setHoldDelay(0.3);
    startTap();
    user.press(superL);
    QTest::qWait(100);
    user.tap(letterC);
    QTest::qWait(500);
    user.release(superL);
    EXPECT_TRUE(settle([&] { return released == 1; }));
    EXPECT_TRUE(held.isEmpty());
}

TEST(CheatSheetX11, OpensWhileModifiersAreHeldAndClosesOnRelease) {
    X11TestClient user;
    ShortcutRegistry registry;
    registry.registerBinding({"clip.1", "clipboard", "Paste item 1", 18, ModifierSet::leftControl | ModifierSet::leftOption,
                              ModifierMatchStrategy::exact}, {});
    registry.registerBinding({"palette.toggle", "commandPalette", "Toggle Command Palette", 49, ModifierSet::leftOption,
                              ModifierMatchStrategy::exact}, {});
    EventTapManager tap(registry, std::make_shared<X11KeyEventTaps>());
    CheatSheetManager cheatSheet;
    // Wired as the coordinator does.
    tap.setOnModifierHeld([&](ModifierSet held) {
        tap.setCheatSheetIsVisible(true);
        cheatSheet.show(registry.bindings().values(), {{"clipboard", "Clipboard"}}, held);
    });
    tap.setOnModifierReleased([&] {
        tap.setCheatSheetIsVisible(false);
        cheatSheet.dismiss();
    });
    tap.setHoldDelay(0.2);
    tap.start();
    ASSERT_TRUE(waitUntil([&] { return tap.isTapInstalled(); }));

    user.press(0xffe3); // Control
    user.press(0xffe9); // Option
    ASSERT_TRUE(waitUntil([&] { return cheatSheet.overlay() && cheatSheet.overlay()->windowHandle() &&
                                       cheatSheet.overlay()->windowHandle()->isExposed(); }));
    QPointer<CheatSheetOverlay> shown = cheatSheet.overlay();
    EXPECT_EQ(shown->content()->title(), "Ctrl + Alt Shortcuts");
    EXPECT_EQ(shown->content()->groups().size(), 1); // only the Control-Option binding
    EXPECT_NE(QGuiApplication::focusWindow(), shown->windowHandle());

    user.release(0xffe9);
    user.release(0xffe3);
    EXPECT_TRUE(waitUntil([&] { return shown.isNull(); }));
}

TEST_F(EventTapX11Test, HyperKeyOnCapsLock) {
    startTap(T::capsLock);
    ASSERT_TRUE(manager.isTapFiltering());
    typeWhileHeld(capsLock, letterH);
    ASSERT_TRUE(windowGotRelease(letterH));
    const auto h = user.firstPress(letterH);
    ASSERT_TRUE(h);
    // Control, Option and Command held for it; the held Caps Lock still adds its Lock while down.
    EXPECT_EQ(h->state & hyperMask, hyperMask);
    EXPECT_FALSE(user.firstPress(capsLock));

    // Alone, Caps Lock is Escape; the lock it toggles is undone and the held modifiers let go.
    user.keys.clear();
    user.tap(capsLock);
    ASSERT_TRUE(windowGotRelease(escape));
    EXPECT_EQ(user.pressedKeysyms().count(escape), 1);
    EXPECT_FALSE(user.firstPress(capsLock));
    EXPECT_EQ(user.firstPress(escape)->state & hyperMask, 0);
    QTest::qWait(100);
    EXPECT_EQ(user.modifierState() & (hyperMask | XCB_MOD_MASK_LOCK), 0);

    // The tap's own modifier presses are behind it: the user's own Command key is still seen.
    manager.setHoldDelay(0.1);
    user.press(superL);
    EXPECT_TRUE(settle([&] { return held == QList{ModifierSet::leftCommand}; }));
    user.release(superL);
}

TEST_F(EventTapX11Test, HyperShortcutReachesItsHotKey) {
    CarbonHotkeyManager hotKeys(std::make_shared<X11GlobalHotKeys>(), nullptr);
    hotKeys.start([&](const QString& id) { registry.executeHandler(id); });
    registry.setCarbonHotkeyManager(&hotKeys);
    int fired = 0;
    registry.registerBinding({"hyper.h", "tasks", "New Task", 4,
                              ModifierSet::leftControl | ModifierSet::leftOption | ModifierSet::leftCommand,
                              ModifierMatchStrategy::sideAgnostic},
                             [&] { ++fired; });
    startTap(T::capsLock);
    typeWhileHeld(capsLock, letterH);
    ASSERT_TRUE(windowGotRelease(capsLock));
    EXPECT_TRUE(waitUntil([&] { return fired == 1; }, 1000));
    EXPECT_FALSE(user.firstPress(letterH)); // taken by the hot key
    registry.setCarbonHotkeyManager(nullptr);
}

TEST_F(EventTapX11Test, HyperKeyOnTab) {
    startTap(T::tab);
    user.tap(tab);
    ASSERT_TRUE(windowGotPressAndRelease(tab));
    // The window sees the hyper modifiers go down and up around the tap, then one Tab on its own.
    EXPECT_EQ(user.pressedKeysyms().count(tab), 1);
    EXPECT_EQ(user.firstPress(tab)->state & hyperMask, 0);

    user.keys.clear();
    typeWhileHeld(tab, letterH);
    ASSERT_TRUE(windowGotRelease(letterH));
    QTest::qWait(100);
    user.pump();
    EXPECT_EQ(user.firstPress(letterH)->state & hyperMask, hyperMask);
    EXPECT_FALSE(user.firstPress(tab));

    // Held past the auto-repeat delay, Tab repeats; the keyboard must not stay held back.
    user.keys.clear();
    user.press(tab);
    QTest::qWait(1000);
    user.tap(letterH);
    QTest::qWait(50);
    user.release(tab);
    ASSERT_TRUE(windowGotRelease(letterH));
    EXPECT_EQ(user.firstPress(letterH)->state & hyperMask, hyperMask);
    EXPECT_FALSE(user.firstPress(tab));
    QTest::qWait(100);
    user.pump();
    EXPECT_EQ(user.modifierState() & hyperMask, 0);
    EXPECT_EQ(user.pressedKeysyms().count(tab), 0);
}

// The platform tap alone, on this thread, so that the test can keep it busy while the user types.
TEST(X11KeyEventTapBusy, KeysTypedWhileTheTapIsBusyReachTheWindow) {
    X11TestClient user;
    const quint16 tabCode = *KeyTranslation::keyCodeForKeysym(tab);
    auto tap = X11KeyEventTap::create(KeyEventTaps::Mode::filter, tabCode, [&](const KeyTapEvent& e) {
        return e.keyCode == tabCode ? KeyTapVerdict::swallow() : KeyTapVerdict::pass();
    });
    ASSERT_TRUE(tap);
    user.createFocusWindow();
    // A few times over, as the freeze the user types into comes at any moment of a repeat.
    for (int round = 0; round < 4; ++round) {
        user.keys.clear();
        user.press(tab);
        QTest::qWait(800); // past the auto-repeat delay
        // The tap does not read its events for a while: auto-repeat meanwhile takes the grab again and the
        // keyboard waits for the tap, so what the user types now queues behind that freeze.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        user.tap(letterH);
        user.release(tab);
        ASSERT_TRUE(waitUntil([&] {
            user.pump();
            return std::any_of(user.keys.cbegin(), user.keys.cend(), [](const X11TestClient::Key& k) {
                return !k.press && k.keysym == letterH;
            });
        }, 2000)) << "round " << round;
        EXPECT_EQ(user.pressedKeysyms().count(letterH), 1);
        EXPECT_EQ(user.pressedKeysyms().count(tab), 0);
    }
}

TEST_F(EventTapX11Test, TriggerPassesUntouchedWhileThePaletteIsFocused) {
    startTap(T::capsLock);
    manager.setPaletteFocused(true);
    typeWhileHeld(capsLock, letterH);
    ASSERT_TRUE(windowGotRelease(letterH));
    EXPECT_TRUE(user.firstPress(capsLock));
    EXPECT_EQ(user.firstPress(letterH)->state & hyperMask, 0);
    EXPECT_EQ(user.modifierState() & XCB_MOD_MASK_LOCK, XCB_MOD_MASK_LOCK); // Caps Lock did its own work
    user.tap(capsLock);
}

TEST_F(EventTapX11Test, RightShiftCannotBeHeldBackAsTheHyperKey) {
    const auto refused = manager.setHyperKeyConfig(true, T::rightShift);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, PlatformError::Kind::notAvailable);
    EXPECT_TRUE(manager.setHyperKeyConfig(true, T::rightControl));
}

} // namespace
