// The display module in the coordinator and the tray menu, on an in-memory display utility.
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "BetterDisplayIntegration/BetterDisplayModule.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeDisplayUtility.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

using Commands = QList<QStringList>;

// Building the fixture wires everything but starts nothing; each test calls start() itself. That
// leaves room to alter the fake utility first, as the test without display control does. The
// destructor stops the coordinator however the test ends.
struct DisplayFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeAccessibilityTrust> trust = std::make_shared<FakeAccessibilityTrust>();
    std::shared_ptr<FakeDisplayUtility> utility = std::make_shared<FakeDisplayUtility>();
    // The client and the fixture share one fake utility, so what the client sends can be read back
    // from `utility`.
    BetterDisplayClient client{{utility}};
    HaldenHUD display;
    // Attached to `display`, which is also the HUD the module is given, so the module's messages
    // turn up in `hud.messages`. It has to be declared after `display`, on which it is built.
    RecordingHUDPresenter hud{display};
    std::unique_ptr<ModuleCoordinator> coordinator;

    DisplayFixture() {
        // The registry is shared by the whole process. The fake goes in before the coordinator is
        // built and is taken out in the destructor, after stop(), so that it does not carry over
        // into later tests.
        PlatformRegistry::shared().set<AccessibilityTrust>(trust);
        config.updateConfig([](HaldenConfig& c) {
            c.betterDisplay.enabled = true;
            c.betterDisplay.schedulingEnabled = true;
            // An enabled entry at 0:00 has already begun at any time of day: at 15:30, for
            // instance, it is still the latest one due. The tests can thus expect Night at start
            // whatever the clock says.
            c.betterDisplay.schedules = {{.id = "all-day", .profileId = "night", .hour = 0, .minute = 0,
                                          .displayName = "", .isEnabled = true}};
        });
        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        coordinator = std::make_unique<ModuleCoordinator>(
            config,
            [this](const QString& id) -> std::shared_ptr<HaldenModule> {
                if (id != BetterDisplayModule::moduleId) return nullptr;
                // The module receives plain pointers to the client and the HUD. Both are declared
                // before the coordinator and so outlive it.
                return std::make_shared<BetterDisplayModule>(BetterDisplayModule::Dependencies{&client, {}, &display});
            },
            env);
    }
    ~DisplayFixture() {
        coordinator->stop();
        PlatformRegistry::shared().reset<AccessibilityTrust>();
    }
    QStringList itemTitles() const {
        QStringList titles;
        for (const CommandItem& item : coordinator->gatherAllItems())
            if (item.moduleId == BetterDisplayModule::moduleId) titles << item.title;
        return titles;
    }
};

// Looks through one level only and returns a copy of the first entry with exactly this title. An
// entry in a submenu takes a second call on that submenu.
std::optional<MenuEntry> find(const QList<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries)
        if (e.title == title) return e;
    return std::nullopt;
}

} // namespace

TEST(DisplayControlWiring, TheCoordinatorRunsTheModuleFromItsSectionAndRoutesThePalette) {
    DisplayFixture f;
    startHeadless([&] { f.coordinator->start(); });
    ASSERT_TRUE(f.coordinator->moduleAs<BetterDisplayModule>(BetterDisplayModule::moduleId));
    // The reference owns nothing. It is used again after the section has been switched off and on,
    // so the coordinator has to keep this same object throughout.
    BetterDisplayModule& module = *f.coordinator->moduleAs<BetterDisplayModule>(BetterDisplayModule::moduleId);
    EXPECT_TRUE(module.isEnabled());
    EXPECT_TRUE(module.scheduler().isRunning());
    // Activation applied the active entry.
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 5; }));
    EXPECT_TRUE(f.itemTitles().contains("Evening Profile"));
    EXPECT_TRUE(f.itemTitles().contains("Pause Automations — 30 min"));

    // Forgetting is sound only after all five commands of the first application have arrived; a
    // late one would otherwise become the first command checked below.
    f.utility->forget();
    // A palette pick travels as a notification: "moduleId" tells the coordinator where it goes,
    // and "actionId" names the action, here applying the profile "evening", whose first command
    // sets brightness 0.6.
    NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                      {{"moduleId", "betterDisplay"}, {"actionId", "apply.evening"}});
    ASSERT_TRUE(waitUntil([&] { return f.hud.messages.contains("Evening applied"); }));
    EXPECT_EQ(f.utility->recorded().first(), (QStringList{"set", "-brightness=0.6"}));

    // Switched off: the scheduler stops and the palette has no display items; on again, the section reloads.
    f.config.updateConfig([](HaldenConfig& c) { c.betterDisplay.enabled = false; });
    // The write alone does not reach the module; this pass compares and switches it, and the
    // checks after it need no waiting.
    f.coordinator->runConfigReloadPass();
    EXPECT_FALSE(module.isEnabled());
    EXPECT_FALSE(module.scheduler().isRunning());
    EXPECT_TRUE(f.itemTitles().isEmpty());
    // On again but with scheduling off, the module runs without its scheduler. The pause row goes
    // with the scheduler, while a row such as the dark mode toggle stays.
    f.config.updateConfig([](HaldenConfig& c) {
        c.betterDisplay.enabled = true;
        c.betterDisplay.schedulingEnabled = false;
    });
    f.coordinator->runConfigReloadPass();
    EXPECT_TRUE(module.isEnabled());
    EXPECT_FALSE(module.scheduler().isRunning());
    EXPECT_FALSE(f.itemTitles().contains("Pause Automations — 30 min"));
    EXPECT_TRUE(f.itemTitles().contains("Toggle Dark Mode"));
}

// A section changed while the module stays on reaches it with the reload pass: its rows and its schedule follow.
TEST(DisplayControlWiring, AChangedSectionReachesTheModuleAtReload) {
    DisplayFixture f;
    startHeadless([&] { f.coordinator->start(); });
    const auto module = f.coordinator->moduleAs<BetterDisplayModule>(BetterDisplayModule::moduleId);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->config(), f.config.config().betterDisplay) << "handed at start";
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 5; })); // activation applied Night

    f.utility->forget();
    f.config.updateConfig([](HaldenConfig& c) {
        c.betterDisplay.profiles.append(DisplayProfile{.id = "reading", .name = "Reading", .iconName = "book", .brightness = 0.5});
        // The entry keeps its id and time and changes just its profile, so the module has to
        // notice a different profile behind a known id. The first command then carries Reading's
        // 0.5.
        c.betterDisplay.schedules = {{.id = "all-day", .profileId = "reading", .hour = 0, .minute = 0, .displayName = "",
                                      .isEnabled = true}};
    });
    f.coordinator->runConfigReloadPass();
    EXPECT_EQ(module->config(), f.config.config().betterDisplay);
    EXPECT_TRUE(f.itemTitles().contains("Reading Profile")) << f.itemTitles().join(" | ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return !f.utility->recorded().isEmpty(); }));
    EXPECT_EQ(f.utility->recorded().first(), (QStringList{"set", "-brightness=0.5"})) << "the new entry is applied";
}

TEST(DisplayControlWiring, TheTrayMenuFollowsTheModuleAndItsActionsReachIt) {
    DisplayFixture f;
    startHeadless([&] { f.coordinator->start(); });
    UpdateManager updates(nullptr);
    MenuBarManager menu(f.config, updates);
    EXPECT_FALSE(find(menu.menuEntries(), "Displays")); // no module handed over yet
    menu.moduleShell = f.coordinator.get();

    // A snapshot: later checks fetch the entries again, since this copy does not follow a pause or
    // a resume.
    const std::optional<MenuEntry> displays = find(menu.menuEntries(), "Displays");
    ASSERT_TRUE(displays);
    const std::optional<MenuEntry> apply = find(displays->submenu, "Apply Profile");
    ASSERT_TRUE(apply);
    ASSERT_EQ(apply->submenu.size(), 3);
    EXPECT_TRUE(find(displays->submenu, "Scheduled Profile Changes: On"));

    // Night must be through before the record is cleared, because the comparison below is with
    // Day's full list of commands, in order.
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 5; })); // activation applied Night
    f.utility->forget();
    menu.perform(apply->submenu[0]); // Day
    ASSERT_TRUE(waitUntil([&] { return f.hud.messages.contains("Day applied"); }));
    EXPECT_EQ(f.utility->recorded(), (Commands{{"set", "-brightness=0.8"}, {"set", "-nightShift=off"},
                                               {"set", "-darkMode=off"}}));

    const std::optional<MenuEntry> pause = find(find(menu.menuEntries(), "Displays")->submenu, "Pause for 2 Hours");
    ASSERT_TRUE(pause);
    menu.perform(*pause);
    // Read without waiting, so pausing has to show its message before perform() returns; resuming
    // below is held to the same.
    EXPECT_EQ(f.hud.messages.last(), "Paused for 2h");
    EXPECT_TRUE(f.coordinator->moduleAs<BetterDisplayModule>(BetterDisplayModule::moduleId)->isPaused());
    const auto paused = find(menu.menuEntries(), "Displays")->submenu;
    EXPECT_TRUE(find(paused, "Scheduled Profile Changes: Paused"));
    const std::optional<MenuEntry> resume = find(paused, "Resume Scheduled Changes");
    ASSERT_TRUE(resume);
    menu.perform(*resume);
    EXPECT_EQ(f.hud.messages.last(), "Automations resumed");
    EXPECT_FALSE(f.coordinator->moduleAs<BetterDisplayModule>(BetterDisplayModule::moduleId)->isPaused());

    // The section switched off hides the submenu, even before the module hears of it.
    f.config.updateConfig([](HaldenConfig& c) { c.betterDisplay.enabled = false; });
    EXPECT_FALSE(find(menu.menuEntries(), "Displays"));
}

// A profile added to the section is offered by the tray once the module holds it, so every profile listed applies.
TEST(DisplayControlWiring, EveryProfileTheTrayListsApplies) {
    DisplayFixture f;
    startHeadless([&] { f.coordinator->start(); });
    UpdateManager updates(nullptr);
    MenuBarManager menu(f.config, updates);
    menu.moduleShell = f.coordinator.get();
    // Gives an empty list when either level is missing, so a vanished submenu shows up as a wrong
    // size instead of an access to an empty optional.
    const auto applyEntries = [&] {
        const std::optional<MenuEntry> displays = find(menu.menuEntries(), "Displays");
        const std::optional<MenuEntry> apply = displays ? find(displays->submenu, "Apply Profile") : std::nullopt;
        return apply ? apply->submenu : QList<MenuEntry>{};
    };
    ASSERT_TRUE(waitUntil([&] { return f.utility->recorded().size() == 5; })); // activation applied Night
    const auto eachApplies = [&] {
        for (const MenuEntry& entry : applyEntries()) {
            // The count before the click is also the index of the next message: with two messages
            // shown, the one checked is at index 2. value() returns an empty string if none came,
            // so a timeout fails the comparison without reading past the end.
            const qsizetype before = f.hud.messages.size();
            menu.perform(entry);
            EXPECT_TRUE(waitUntil([&] { return f.hud.messages.size() > before; })) << entry.title.toStdString();
            EXPECT_EQ(f.hud.messages.value(before), entry.title + " applied");
        }
    };
    f.config.updateConfig([](HaldenConfig& c) {
        c.betterDisplay.profiles.append(DisplayProfile{.id = "reading", .name = "Reading", .iconName = "book", .brightness = 0.5});
    });
    // The configuration now has four profiles and the module still three. The tray lists the
    // module's, and the fourth appears after the reload pass.
    EXPECT_EQ(applyEntries().size(), 3) << "not yet the module's";
    eachApplies();
    f.coordinator->runConfigReloadPass();
    ASSERT_EQ(applyEntries().size(), 4);
    EXPECT_EQ(applyEntries().last().title, "Reading");
    eachApplies();
}

TEST(DisplayControlWiring, WithoutDisplayControlMenuAppliesSayItIsNotAvailable) {
    // Declared before the fixture and so destroyed after it, which keeps the expected message
    // covered from start to shutdown.
    const ExpectedLog noDisplayUtility(QStringLiteral("com.quorlin.app.BetterDisplayClient"),
                                       QStringLiteral("BetterDisplay binary not found"));
    DisplayFixture f;
    // Has to come before start(), so that the client finds no utility from its first look on.
    f.utility->location.reset();
    startHeadless([&] { f.coordinator->start(); });
    UpdateManager updates(nullptr);
    MenuBarManager menu(f.config, updates);
    menu.moduleShell = f.coordinator.get();
    EXPECT_TRUE(f.itemTitles().isEmpty());
    // The palette has no display rows now, but the submenu and its profiles remain, since the
    // section is still enabled. A click there must therefore explain itself.
    const std::optional<MenuEntry> apply = find(find(menu.menuEntries(), "Displays")->submenu, "Apply Profile");
    ASSERT_TRUE(apply);
    menu.perform(apply->submenu[1]);
    EXPECT_TRUE(waitUntil([&] { return f.hud.messages.contains("Display control is not available on this system."); }));
    // Checked after the refusal has been shown, so an empty message list cannot make it pass too
    // early.
    EXPECT_FALSE(f.hud.messages.contains("Evening applied"));
}
