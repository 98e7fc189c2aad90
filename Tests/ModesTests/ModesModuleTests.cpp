#include "Modes/ModesModule.h"
#include "Support/FakeMouseDevice.h"
#include "Support/FakeWorkspaceEvents.h"
#include "Support/KanataStandIn.h"
#include "Support/LogCapture.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr qint64 ownPid = 4242;

// The id has to equal the fake mouse's id(); for another id the rig's finder returns no device.
MouseProfileRef profile(int n) { return {QStringLiteral("redragon-m801"), n}; }

// Passing std::nullopt for the layer or the mouse gives a mode that leaves that side out. The mode
// gets a single rule, matched by application id.
AppMode mode(const QString& name, std::optional<QString> layer, std::optional<MouseProfileRef> mouse, const QString& app) {
    AppMode m;
    m.name = name;
    m.kanataLayer = std::move(layer);
    m.mouseProfile = std::move(mouse);
    ModeApp rule;
    rule.bundleId = app;
    m.apps = {rule};
    return m;
}

// Tests pick a pid other than ownPid unless they mean the program's own window, since the module
// ignores activations that carry its own pid.
RunningApplication app(qint32 pid, const QString& id, bool regular = true) {
    RunningApplication a;
    a.pid = pid;
    a.bundleId = id;
    a.isRegular = regular;
    a.executablePath = QStringLiteral("/usr/bin/") + id;
    return a;
}

struct Rig {
    KanataStandIn kanata;
    std::shared_ptr<FakeWorkspaceEvents> workspace = std::make_shared<FakeWorkspaceEvents>();
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    FrontmostApp front;
    std::unique_ptr<ModesModule> module;

    Rig() {
        ModesModule::Environment e;
        e.workspaceEvents = workspace;
        // Reads `front` at the moment of the call, so a test can set it after building the rig, as
        // long as it does so before activate().
        e.frontmost = [this] { return front; };
        e.kanataPort = [this] { return kanata.port(); };
        e.ownPid = ownPid;
        // Short waits, so that selections arrive well within the 2000 ms the tests allow for them.
        e.mouseTiming = {20, std::chrono::milliseconds(100)};
        module = std::make_unique<ModesModule>(
            [this](const QString& id) -> std::shared_ptr<MouseDevice> { return id == mouse->id() ? mouse : nullptr; }, e);
    }

    // Gaming for the editor, with layer "gaming" and profile 3; the default profile is 1.
    static ModesConfig standard() {
        ModesConfig c;
        c.enabled = true;
        c.defaultMouseProfile = profile(1);
        // Tests edit these by index: modes[0] is Gaming and modes[1] is Writing, so a new mode
        // belongs at the end.
        c.modes = {mode("Gaming", QStringLiteral("gaming"), profile(3), "org.test.Game.desktop"),
                   mode("Writing", QStringLiteral("writing"), std::nullopt, "org.test.Editor.desktop")};
        return c;
    }

    // Active with the listener connected and kanata's layer known ("base").
    void start(const ModesConfig& config = standard()) {
        // A failed ASSERT in here leaves only start(), not the calling test, which then runs on
        // with the failure already recorded.
        module->apply(config);
        module->activate();
        ASSERT_TRUE(kanata.waitForListeners(1));
        // This is the first layer report. Without it currentLayer() stays unset and an activation
        // would request nothing.
        kanata.userSwitches(QStringLiteral("base"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return module->currentLayer() == QStringLiteral("base"); }, 3000));
    }
    void bringToFront(const RunningApplication& a) { workspace->activate(a); }
    // Kanata's layer, the module's view of it and an empty pending list have to agree. The last
    // condition means that the confirmation has been taken in, so the next step of a test does not
    // race with it.
    bool waitForLayer(const QString& layer) {
        return QTest::qWaitFor([&] { return kanata.layer() == layer && module->currentLayer() == layer && module->pendingLayers().isEmpty(); }, 4000);
    }
};

} // namespace

TEST(ModesModule, TheFirstListenerReportSwitchesOnce) {
    Rig rig;
    // The mode comes from the frontmost reading here; no activation event is sent in this test.
    rig.front = {QStringLiteral("org.test.Game.desktop"), std::nullopt};
    rig.module->apply(Rig::standard());
    rig.module->activate();
    ASSERT_TRUE(rig.kanata.waitForListeners(1));
    QTest::qWait(100);
    EXPECT_TRUE(rig.kanata.requestedLayers().isEmpty()); // kanata's layer is not known yet
    rig.kanata.userSwitches(QStringLiteral("base"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    QTest::qWait(100);
    EXPECT_EQ(rig.kanata.requestedLayers(), QStringList{"gaming"});
    // The saved layer is the one kanata was on before the switch, which is what leaving the mode
    // goes back to.
    EXPECT_EQ(rig.module->savedLayer(), QStringLiteral("base"));
    EXPECT_TRUE(rig.mouse->waitForSelections(1));
    EXPECT_EQ(rig.mouse->selections().last(), 3);
}

TEST(ModesModule, ALayerAlreadyInForceIsNotSwitched) {
    Rig rig;
    rig.start();
    // The layer is already right when the game comes to the front, so there is nothing to request
    // and nothing to undo later.
    rig.kanata.userSwitches(QStringLiteral("gaming"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.module->currentLayer() == QStringLiteral("gaming"); }, 3000));
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    QTest::qWait(150);
    EXPECT_TRUE(rig.kanata.requestedLayers().isEmpty());
    EXPECT_EQ(rig.module->savedLayer(), std::nullopt); // no restore layer: the user put kanata there
}

TEST(ModesModule, AnotherAppRestoresTheLayerBeforeAndAChainKeepsIt) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    rig.bringToFront(app(11, "org.test.Editor.desktop")); // straight into another mode
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("writing")));
    // Base was saved on the way into gaming. The step from gaming to writing must not overwrite it
    // with gaming, or leaving the chain would end on the wrong layer.
    EXPECT_EQ(rig.module->savedLayer(), QStringLiteral("base"));
    rig.bringToFront(app(12, "org.test.Other.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("base")));
    EXPECT_EQ(rig.kanata.requestedLayers(), (QStringList{"gaming", "writing", "base"}));
}

TEST(ModesModule, AHandMadeLayerIsNotUndone) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    // Once the user has moved off the mode's layer, leaving the mode may not restore anything: a
    // restore would add "base" to the requests and pull kanata off "nav".
    rig.kanata.userSwitches(QStringLiteral("nav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.module->currentLayer() == QStringLiteral("nav"); }, 3000));
    rig.bringToFront(app(12, "org.test.Other.desktop"));
    QTest::qWait(300);
    EXPECT_EQ(rig.kanata.requestedLayers(), QStringList{"gaming"});
    EXPECT_EQ(rig.kanata.layer(), "nav");
}

TEST(ModesModule, AfterAKanataRestartTheModesLayerComesBackOnce) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    rig.kanata.peer().hangUpAll(); // kanata ends; the listener reports it and tries again after 5 s
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.module->currentLayer(); }, 3000));
    rig.kanata.userSwitches(QStringLiteral("base")); // comes back on its default layer (pushed once reconnected)
    // The limit has to exceed the listener's 5 s pause before it connects again.
    ASSERT_TRUE(rig.kanata.waitForListeners(1, 8000));
    rig.kanata.userSwitches(QStringLiteral("base"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    QTest::qWait(200);
    // The first request is the activation's and the second follows the reconnection. Hearing
    // "base" again must not produce a third.
    EXPECT_EQ(rig.kanata.requestedLayers(), (QStringList{"gaming", "gaming"}));
}

TEST(ModesModule, TheModulesOwnEchoIsNotEvaluatedAgain) {
    Rig rig;
    rig.start();
    // Taken after start(), so that evaluations caused by activation and the first layer report are
    // not counted.
    const int before = rig.module->evaluations();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming"))); // the echo came and emptied the pending list
    QTest::qWait(100);
    EXPECT_EQ(rig.module->evaluations(), before + 1);
}

TEST(ModesModule, AStaleConfirmationIsDropped) {
    Rig rig;
    LogCapture log("com.quorlin.app.Modes");
    rig.start();
    rig.kanata.ignoreSwitchesTo(QStringLiteral("gaming"));
    const int before = rig.module->evaluations();
    rig.bringToFront(app(10, "org.test.Game.desktop"));   // L1: kanata stays on base
    rig.bringToFront(app(11, "org.test.Editor.desktop")); // L2, issued before L1's confirmation comes back
    // This needs an empty pending list, so both requests have been settled by the time it
    // succeeds.
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("writing")));
    QTest::qWait(200);
    EXPECT_TRUE(log.contains("Kanata stayed on layer base instead of gaming"));
    // Two evaluations for the two applications; L1's mismatch and L2's echo add none.
    EXPECT_EQ(rig.module->evaluations(), before + 2);
    EXPECT_EQ(rig.kanata.requestedLayers(), (QStringList{"gaming", "writing"}));
}

TEST(ModesModule, AMismatchThatIsStillCurrentIsAdopted) {
    Rig rig;
    LogCapture log("com.quorlin.app.Modes");
    rig.start();
    rig.kanata.ignoreSwitchesTo(QStringLiteral("gaming"));
    // No other application follows, so the mismatch concerns the newest request. Kanata's answer
    // "base" then becomes the current layer, and the mouse gets profile 1 instead of Gaming's 3.
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("Kanata stayed on layer base instead of gaming"); }, 4000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.module->currentLayer() == QStringLiteral("base"); }, 2000));
    EXPECT_TRUE(rig.module->pendingLayers().isEmpty());
    // kanata is on a layer no mode names: the default profile, though the game's mode has one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.mouse->selections().isEmpty() && rig.mouse->selections().last() == 1; }, 2000));
}

TEST(ModesModule, ARenamedModeKeepsItsRestoreLayer) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    ModesConfig renamed = Rig::standard();
    // Only the name differs; layer and application rule stay the same, so the game is still
    // matched.
    renamed.modes[0].name = QStringLiteral("Games");
    rig.module->apply(renamed); // the keyboard step runs again: nothing to switch, the layer before stays saved
    QTest::qWait(100);
    EXPECT_EQ(rig.module->savedLayer(), QStringLiteral("base"));
    rig.bringToFront(app(12, "org.test.Other.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("base")));
    EXPECT_EQ(rig.kanata.requestedLayers(), (QStringList{"gaming", "base"}));
}

TEST(ModesModule, OwnAndNonRegularWindowsChangeNothing) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Editor.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("writing")));
    const int before = rig.module->evaluations();
    // Both activations carry the id that Gaming matches. Only the pid, and in the next line the
    // regular flag, keep them from switching the mode.
    rig.bringToFront(app(qint32(ownPid), "org.test.Game.desktop"));
    rig.bringToFront(app(13, "org.test.Game.desktop", false)); // a panel or dock
    QTest::qWait(200);
    EXPECT_EQ(rig.module->evaluations(), before);
    EXPECT_EQ(rig.kanata.requestedLayers(), QStringList{"writing"});
}

TEST(ModesModule, TurningTheMouseOffRestoresTheDefaultProfile) {
    Rig rig;
    ModesConfig config = Rig::standard();
    config.modes[0].kanataLayer.reset(); // profiles only
    config.modes[1].kanataLayer.reset();
    rig.module->apply(config);
    rig.module->activate();
    // The module is active, but no mode names a layer, so it has no reason to listen to kanata.
    EXPECT_FALSE(rig.module->isListening());
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.mouse->selections().contains(3); }, 2000));
    MouseConfig mouseOff;
    // The game stays in front; the change from profile 3 to 1 comes from applying the new settings
    // alone.
    rig.module->apply(effectiveModes(config, mouseOff));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.mouse->selections().last() == 1; }, 2000));
    EXPECT_EQ(rig.module->mouse().lastRequested(), profile(1));
}

TEST(ModesModule, DeactivationRestoresBoth) {
    Rig rig;
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    // Profile 3 has to be written first, so that the 1 found after deactivation is known to be a
    // restore.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.mouse->selections().contains(3); }, 2000));
    rig.module->deactivate(); // waits for both restores
    // No polling is needed from here on, because deactivate() returns only after the restores are
    // done or its time is up.
    EXPECT_EQ(rig.kanata.layer(), "base");
    EXPECT_EQ(rig.mouse->selections().last(), 1);
    EXPECT_FALSE(rig.module->isListening());
    EXPECT_EQ(rig.module->currentLayer(), std::nullopt);
    EXPECT_EQ(rig.workspace->observerCount(), 0);
    rig.module->deactivate(); // inactive: nothing
}

TEST(ModesModule, DeactivationGivesUpAfterTwoSeconds) {
    Rig rig;
    LogCapture log("com.quorlin.app.Modes");
    rig.start();
    rig.bringToFront(app(10, "org.test.Game.desktop"));
    ASSERT_TRUE(rig.waitForLayer(QStringLiteral("gaming")));
    // With kanata no longer answering, the layer restore cannot be confirmed and deactivate() runs
    // into its limit.
    rig.kanata.fallSilent();
    QElapsedTimer timer;
    timer.start();
    rig.module->deactivate();
    const qint64 took = timer.elapsed();
    // The bounds leave 100 ms below the two seconds and 600 ms above them for timer and scheduling
    // slack.
    EXPECT_GE(took, 1900);
    EXPECT_LT(took, 2600);
    EXPECT_TRUE(log.contains("Restoring the layer and mouse profile didn't finish in time"));
}

TEST(ModesModule, ActivatingTwiceDoesNothingMore) {
    Rig rig;
    rig.module->apply(Rig::standard());
    rig.module->activate();
    const int evaluations = rig.module->evaluations();
    rig.module->activate();
    EXPECT_EQ(rig.module->evaluations(), evaluations);
    // A second observer would deliver each activation twice.
    EXPECT_EQ(rig.workspace->observerCount(), 1);
    EXPECT_TRUE(rig.module->registerShortcuts().isEmpty());
    EXPECT_TRUE(rig.module->commandPaletteItems().isEmpty());
}

TEST(ModesModule, WithoutLayersThereIsNoListener) {
    Rig rig;
    ModesConfig config = Rig::standard();
    config.modes[0].kanataLayer = QString(); // an empty layer is none
    config.modes[1].kanataLayer.reset();
    rig.module->apply(config);
    rig.module->activate();
    QTest::qWait(100);
    EXPECT_FALSE(rig.module->isListening());
    // Not listening also means that no connection to kanata was opened.
    EXPECT_EQ(rig.kanata.peer().connectionCount(), 0);
    // Adding a layer starts it; removing the last one stops it.
    rig.module->apply(Rig::standard());
    // The listener counts as started as soon as apply() returns; its connection comes later, hence
    // the wait in the next line.
    EXPECT_TRUE(rig.module->isListening());
    EXPECT_TRUE(rig.kanata.waitForListeners(1));
    rig.module->apply(config);
    EXPECT_FALSE(rig.module->isListening());
}

TEST(ModesModule, APluggedInMouseGetsTheWantedProfile) {
    Rig rig;
    ModesConfig config = Rig::standard();
    config.modes[0].kanataLayer.reset();
    // The game is in front from the start and kanata never reports a layer in this test; the
    // profile is written all the same.
    rig.front = {QStringLiteral("org.test.Game.desktop"), std::nullopt};
    rig.module->apply(config);
    rig.module->activate();
    ASSERT_TRUE(rig.mouse->waitForSelections(1));
    rig.module->mouseDevicesDidChange(); // forced, though the same profile was written
    ASSERT_TRUE(rig.mouse->waitForSelections(2));
    EXPECT_EQ(rig.mouse->selections(), (QList<int>{3, 3}));
}
