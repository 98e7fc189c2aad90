/*
 * Feeds shortcut identifiers to a window management module and checks what comes out: window
 * frames, recorded writes, boundary flashes and log lines. A test lays out screens, focuses a
 * window with a known frame and then calls run() one or more times. The window's frame and the
 * module's history carry over from one run to the next, so the order of the calls is part of what
 * is tested. Writes and flashes pile up as well, which is why some tests clear the writes just
 * before the step they examine.
 */
#include "DeskFixture.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "Support/LogCapture.h"
#include "WindowManagement/WindowManagementModule.h"

#include <QTest>

namespace {

using Edge = SnapOverlayWindow::ScreenEdge;

// One call of the module's flash hook. The defaulted equality lets a test compare whole lists, so
// number, order, edge and frame are checked together.
struct Flash {
    Edge edge;
    QRectF frame;
    bool operator==(const Flash&) const = default;
};

class WindowManagementModuleTest : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        WindowManagementModule::Environment env;
        // The hook only records, so no overlay window is needed. It captures the fixture, whose
        // list is declared before the module and therefore outlives it.
        env.flashBoundary = [this](Edge edge, const QRectF& frame) { flashes.append({edge, frame}); };
        module = std::make_unique<WindowManagementModule>(env);
        module->activate();
    }
    void TearDown() override {
        // The module goes first, while the desk it worked on still stands. The wait runs the event
        // loop, so delayed checks come due before the base class takes the desk down.
        module.reset();
        QTest::qWait(200); // verification checks of the last moves
        DeskFixture::TearDown();
    }

    QRectF frameOf(WindowControl::Window w) { return control->window(w).frame; }
    // Enters where a pressed shortcut would arrive, so these tests depend on the identifier alone
    // and not on keys or modifiers.
    void run(const char* id) { module->handleShortcut(QString::fromLatin1(id)); }

    // Two 1920 × 1080 screens side by side, the primary on the right: usable frames (-1920, 0, 1920, 1080) and
    // (0, 0, 1920, 1080), no panels (a window at y = 0 lies on its screen).
    void sideBySide() {
        // The primary comes first in the list although it lies on the right, so list order says
        // nothing about which screen is the neighbour on the left.
        screens->screenList = {screenAt({0, 0, 1920, 1080}, 1080), screenAt({-1920, 0, 1920, 1080}, 1080)};
    }
    // Two 1920 × 1080 screens stacked, the primary below: usable frames (0, -1080, 1920, 1080) and (0, 0, ...).
    void stacked() { screens->screenList = {screenAt({0, 0, 1920, 1080}, 1080), screenAt({0, -1080, 1920, 1080}, 1080)}; }

    QList<Flash> flashes;
    std::unique_ptr<WindowManagementModule> module;
    LogCapture log{QStringLiteral("com.quorlin.WindowManagement")};
};

TEST_F(WindowManagementModuleTest, DeclaresSixteenBindingsWithCtrlAltSuperDefaults) {
    const QList<ShortcutBinding> bindings = module->registerShortcuts();
    // Asserted, not just expected, because fixed positions in the list are read further down.
    ASSERT_EQ(bindings.size(), 16);
    // The seven actions with a default key. The other nine must still be declared, but with no key
    // code at all.
    const QHash<QString, quint16> keys{{"window.leftHalf", KeyCode::leftArrow}, {"window.rightHalf", KeyCode::rightArrow},
                                       {"window.topHalf", KeyCode::upArrow},   {"window.bottomHalf", KeyCode::downArrow},
                                       {"window.center", KeyCode::c},          {"window.fullscreen", KeyCode::returnKey},
                                       {"window.restore", KeyCode::deleteKey}};
    for (const ShortcutBinding& b : bindings) {
        EXPECT_TRUE(b.id.startsWith("window.")) << b.id.toStdString();
        EXPECT_EQ(b.moduleId, "windowManagement");
        EXPECT_EQ(b.modifiers, ModifierSet::control | ModifierSet::option | ModifierSet::command);
        EXPECT_EQ(b.matchStrategy, ModifierMatchStrategy::sideAgnostic);
        if (keys.contains(b.id)) EXPECT_EQ(b.keyCode, keys.value(b.id)) << b.id.toStdString();
        else EXPECT_EQ(b.keyCode, std::nullopt) << b.id.toStdString();
    }
    EXPECT_EQ(bindings[4].id, "window.topLeftQuarter");
    EXPECT_EQ(bindings[4].displayName, "Top-Left Quarter");
    // Either side of each modifier fires them.
    EXPECT_TRUE(modifiersMatch(bindings[0].matchStrategy, bindings[0].modifiers,
                               ModifierSet::rightControl | ModifierSet::leftOption | ModifierSet::rightCommand));
}

TEST_F(WindowManagementModuleTest, PaletteItemsCarryDefaultHints) {
    const QList<CommandItem> items = module->commandPaletteItems();
    // Guards the fixed indexes below, the highest being 15.
    ASSERT_EQ(items.size(), 16);
    int hinted = 0;
    for (const CommandItem& item : items) {
        EXPECT_EQ(item.category, CommandItem::Category::window);
        EXPECT_EQ(item.subtitle, "Window Management");
        EXPECT_EQ(item.moduleId, "windowManagement");
        // The palette's own identifier is the action's with a prefix. Only the action identifier
        // is a valid shortcut: the prefixed form is among the ignored ones in the next test.
        EXPECT_EQ(item.id, "palette." + item.actionId);
        EXPECT_TRUE(item.keywords.isEmpty());
        if (item.shortcutHint) ++hinted;
    }
    // The same seven actions that have a default key; an action without one must carry no hint.
    EXPECT_EQ(hinted, 7);
    EXPECT_EQ(items[0].actionId, "window.leftHalf");
    EXPECT_EQ(items[0].title, "Left Half");
    EXPECT_EQ(items[0].iconSystemName, "rectangle.lefthalf.filled");
    EXPECT_EQ(items[0].shortcutHint, "Ctrl+Alt+Super+Left");
    EXPECT_EQ(items[13].shortcutHint, "Ctrl+Alt+Super+C");
    EXPECT_EQ(items[15].title, "Restore Previous");
    for (const CommandItem& item : items)
        EXPECT_TRUE(SymbolIcons::isFromTheme(*item.iconSystemName) || SymbolIcons::hasOwnDrawing(*item.iconSystemName))
            << item.iconSystemName->toStdString() << " has no glyph";
}

TEST_F(WindowManagementModuleTest, UnknownIdentifiersAreIgnored) {
    oneScreen();
    focusedWindow({100, 100, 400, 300});
    // Near misses: wrong case, an empty action name, a palette identifier and another module's
    // prefix. A readable window has the focus, so a wrongly accepted identifier would show up as a
    // write.
    for (const char* id : {"window.LeftHalf", "window.", "palette.window.leftHalf", "appLauncher.x"}) run(id);
    EXPECT_TRUE(control->writes.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(WindowManagementModuleTest, NoFocusedWindowIsLogged) {
    oneScreen();
    run("window.leftHalf");
    EXPECT_TRUE(log.contains("No focused window — cannot execute leftHalf"));
}

TEST_F(WindowManagementModuleTest, UnreadableFrameEndsTheAction) {
    oneScreen();
    const auto w = focusedWindow({100, 100, 400, 300});
    // The window can still be found and named in the log, but its frame cannot be read, so the
    // action has to stop before it computes or writes a target.
    control->window(w).frameReadable = false;
    run("window.center");
    EXPECT_TRUE(log.contains("Cannot read frame for 'Notes' (pid=42)"));
    EXPECT_TRUE(control->writes.isEmpty());
}

TEST_F(WindowManagementModuleTest, ActionsMoveWithinTheUsableFrameAndRestoreWalksBack) {
    oneScreen();
    const QRectF start(100, 200, 800, 600);
    const auto w = focusedWindow(start);
    // The usable frame is (0, 25, 1440, 875). A bottom quarter is 875 / 2 = 437.5 high and starts
    // at 25 + 437.5 = 462.5; a third is 1440 / 3 = 480 wide, so the right two thirds start at 480
    // and are 960 wide.
    const std::vector<std::pair<const char*, QRectF>> steps{
        {"window.leftHalf", {0, 25, 720, 875}},
        {"window.bottomRightQuarter", {720, 462.5, 720, 437.5}},
        {"window.middleThird", {480, 25, 480, 875}},
        {"window.rightTwoThirds", {480, 25, 960, 875}},
        {"window.fullscreen", {0, 25, 1440, 875}},
    };
    QList<QRectF> seen{start};
    for (const auto& [id, target] : steps) {
        run(id);
        EXPECT_EQ(frameOf(w), target) << id;
        seen.append(target);
    }
    EXPECT_TRUE(log.contains("Target frame: (0.0, 25.0, 1440.0, 875.0) on screen: (0.0, 25.0, 1440.0, 875.0)"));
    // The last entry is where the window already is. Restore goes to the frames before it, ending
    // at the start frame.
    seen.removeLast();
    while (!seen.isEmpty()) {
        // Restoring must not record the frame it leaves, or the second call would go forward again
        // instead of further back.
        run("window.restore");
        EXPECT_EQ(frameOf(w), seen.takeLast());
    }
    control->writes.clear();
    run("window.restore"); // empty history: nothing
    EXPECT_TRUE(control->writes.isEmpty());
}

TEST_F(WindowManagementModuleTest, CentreOnACentredWindowRecordsButDoesNotWrite) {
    oneScreen();
    // Already centred in (0, 25, 1440, 875): (1440 - 800) / 2 = 320 and 25 + (875 - 600) / 2 =
    // 162.5.
    const auto w = focusedWindow({320, 162.5, 800, 600});
    run("window.center");
    EXPECT_TRUE(control->writes.isEmpty());
    run("window.restore"); // pops the pushed frame: the window already has it, so nothing is written
    EXPECT_TRUE(control->writes.isEmpty());
    // The request is logged even when the frame already matches and the write is skipped.
    EXPECT_TRUE(log.contains("setFrame requested: (320.0, 162.5, 800.0, 600.0) for 'Notes' (pid=42)"));
    EXPECT_EQ(frameOf(w), QRectF(320, 162.5, 800, 600));
}

TEST_F(WindowManagementModuleTest, OnlyHalvesContinue) {
    sideBySide();
    focusedWindow({0, 0, 960, 540}); // the top-left quarter of the right screen
    // The frame equals the target, which for a half would start a continuation on the next screen.
    // A quarter must do nothing.
    run("window.topLeftQuarter");
    EXPECT_TRUE(control->writes.isEmpty());
    EXPECT_TRUE(flashes.isEmpty());
    EXPECT_FALSE(log.contains("Frame already matches target — attempting cross-screen continuation"));
}

TEST_F(WindowManagementModuleTest, LeftHalfTwiceCrossesToTheScreenOnTheLeftThenFlashes) {
    sideBySide();
    const auto w = focusedWindow({300, 0, 800, 600}); // at y = 0 on the right (primary) screen
    run("window.leftHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 960, 1080));
    // The frame matches its target now, so the window crosses to the half next to the border it
    // passed: the right half of the left screen, from -960 to 0.
    run("window.leftHalf");
    EXPECT_TRUE(log.contains("Frame already matches target — attempting cross-screen continuation"));
    EXPECT_EQ(frameOf(w), QRectF(-960, 0, 960, 1080));
    EXPECT_TRUE(flashes.isEmpty());

    run("window.leftHalf"); // now the left half of the left screen
    EXPECT_EQ(frameOf(w), QRectF(-1920, 0, 960, 1080));
    control->writes.clear();
    run("window.leftHalf"); // leftmost screen: flash, no move
    EXPECT_TRUE(control->writes.isEmpty());
    EXPECT_EQ(flashes, (QList<Flash>{{Edge::left, QRectF(-1920, 0, 960, 1080)}}));

    // Three restores are needed because the press that only flashed recorded a frame too. They pop
    // -1920 (no move), then -960, then 0.
    run("window.restore"); // the half the window left when it jumped
    run("window.restore");
    run("window.restore");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 960, 1080));
}

TEST_F(WindowManagementModuleTest, FilledScreenFillsTheNextOne) {
    sideBySide();
    const auto w = focusedWindow({-1800, 100, 800, 600}); // on the left screen
    run("window.fullscreen");
    EXPECT_EQ(frameOf(w), QRectF(-1920, 0, 1920, 1080));
    run("window.rightHalf");
    EXPECT_EQ(frameOf(w), QRectF(-960, 0, 960, 1080));
    // The window is a half now but arrives filling the next screen, because it filled its screen
    // before it became a half. In the test above it had been 800 × 600 and crossed as a half.
    run("window.rightHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 1920, 1080));
    run("window.rightHalf");
    EXPECT_EQ(frameOf(w), QRectF(960, 0, 960, 1080));
    run("window.rightHalf");
    EXPECT_EQ(flashes, (QList<Flash>{{Edge::right, QRectF(960, 0, 960, 1080)}}));
}

TEST_F(WindowManagementModuleTest, StackedScreensUpAndDown) {
    stacked();
    const auto w = focusedWindow({0, -1080, 1920, 540}); // top half of the upper screen
    // Already on target with no screen above, so the very first press flashes.
    run("window.topHalf");
    EXPECT_EQ(flashes, (QList<Flash>{{Edge::top, QRectF(0, -1080, 1920, 540)}}));
    EXPECT_EQ(frameOf(w), QRectF(0, -1080, 1920, 540));
    run("window.bottomHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, -540, 1920, 540));
    // Crosses the border at y = 0: the bottom half of the upper screen becomes the top half of the
    // lower one.
    run("window.bottomHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 1920, 540));
    run("window.bottomHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 540, 1920, 540));
    run("window.bottomHalf");
    // The flash at the top edge is still in the list, so the one at the bottom edge is the second.
    EXPECT_EQ(flashes.size(), 2);
    EXPECT_EQ(flashes.last().edge, Edge::bottom);
    run("window.topHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 1920, 540));
    run("window.topHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, -540, 1920, 540));
}

TEST_F(WindowManagementModuleTest, WindowOffEveryScreenUsesTheMainScreen) {
    sideBySide();
    screens->mainIndex = 0;
    // Spans x from -3000 to -2200, left of the left screen's edge at -1920.
    const auto w = focusedWindow({-3000, 0, 800, 600});
    run("window.leftHalf");
    EXPECT_EQ(frameOf(w), QRectF(0, 0, 960, 1080));

    // Within 10 points of the main screen's half but on no screen: the continuation has nowhere to start.
    screens->screenList = {screenAt({0, 0, 1920, 1080}, 1080)};
    // Five points off the half, so it counts as matching. The corner at x = -5 lies on no screen
    // once the left one is gone, even though most of the window overlaps the main screen. The
    // frame is set directly, without a write.
    control->window(w).frame = QRectF(-5, 0, 960, 1080);
    control->writes.clear();
    run("window.leftHalf");
    EXPECT_TRUE(log.contains("Frame already matches target — attempting cross-screen continuation"));
    EXPECT_TRUE(control->writes.isEmpty());
    EXPECT_TRUE(flashes.isEmpty());
}

TEST_F(WindowManagementModuleTest, DeactivateForgetsTheHistory) {
    oneScreen();
    const auto w = focusedWindow({100, 200, 800, 600});
    run("window.leftHalf");
    module->deactivate();
    EXPECT_EQ(events->observerCount(), 0);
    control->writes.clear();
    // The identifier is still handled after deactivation, but there is no frame left to go back
    // to, so the window keeps its left half.
    run("window.restore");
    EXPECT_TRUE(control->writes.isEmpty());
    EXPECT_EQ(frameOf(w), QRectF(0, 25, 720, 875));
}

} // namespace
