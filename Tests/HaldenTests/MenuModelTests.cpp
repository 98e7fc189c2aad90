#include "BetterDisplayIntegration/BetterDisplayTray.h"
#include "CommandPalette/Tools/TimerTray.h"
#include "Halden/Coordinator/DictationWiring.h"
#include "Halden/Menu/MenuModel.h"
#include "RazidodOruzuvudi/RoutineTray.h"
#include "TaskIntegration/TaskTray.h"

#include <gtest/gtest.h>

namespace {
QStringList titles(const QList<MenuEntry>& menu) {
    QStringList out;
    for (const MenuEntry& e : menu) out << (e.isSeparator() ? QStringLiteral("---") : e.title);
    return out;
}
const MenuEntry* find(const QList<MenuEntry>& menu, const QString& title) {
    for (const MenuEntry& e : menu)
        if (e.title == title) return &e;
    return nullptr;
}
} // namespace

TEST(MenuModel, WithNoOptionalPartsTheMenuIsTheFixedFrame) {
    EXPECT_EQ(titles(MenuModel::build({})),
              (QStringList{"Open Command Palette", "---", "Settings...", "Check for Updates...", "About Quorlin", "---",
                           "Quit Quorlin"}));
    MenuState withFeedback;
    withFeedback.feedbackAvailable = true;
    EXPECT_EQ(titles(MenuModel::build(withFeedback)),
              (QStringList{"Open Command Palette", "---", "Settings...", "Check for Updates...", "Send Feedback...",
                           "About Quorlin", "---", "Quit Quorlin"}));
    const QList<MenuEntry> menu = MenuModel::build({});
    EXPECT_EQ(find(menu, "Settings...")->action, "showPreferences");
    for (const MenuEntry& e : menu) EXPECT_EQ(e.shortcutText, "") << e.title.toStdString();

    // The global combinations in force sit beside their items; Quit never carries one.
    MenuState keys;
    keys.paletteShortcut = QStringLiteral("Ctrl+Alt+Space");
    keys.settingsShortcut = QStringLiteral("Alt+Super+,");
    const QList<MenuEntry> withKeys = MenuModel::build(keys);
    EXPECT_EQ(find(withKeys, "Open Command Palette")->shortcutText, "Ctrl+Alt+Space");
    EXPECT_EQ(find(withKeys, "Settings...")->shortcutText, "Alt+Super+,");
    EXPECT_EQ(find(withKeys, "Quit Quorlin")->shortcutText, "");
}

TEST(MenuModel, ConditionalBlocksComeInOrderWithTheirSeparators) {
    MenuState state;
    state.status = {TimerTray::item({true, QStringLiteral("01:30"), std::nullopt}), DictationWiring::stopItem()};
    state.accessibilityGranted = false;
    state.modules = {BetterDisplayTray::item({}), TaskTray::item(true),
                     RoutineTray::item({"Next break in 20 min", false, "2 breaks today"})};
    state.keyboard = MenuState::Keyboard{QStringLiteral("base"), {"base"}};
    const QList<MenuEntry> menu = MenuModel::build(state);
    EXPECT_EQ(titles(menu),
              (QStringList{"Open Command Palette", "---", "Timer: 01:30 remaining", "---", "Stop Dictation", "---",
                           "Grant Accessibility Permission", "---", "Displays", "---", "Tasks", "---", "Routine", "---",
                           "Reload Keyboard", "---", "Settings...", "Check for Updates...", "About Quorlin", "---",
                           "Quit Quorlin"}));
    EXPECT_EQ(titles(find(menu, "Timer: 01:30 remaining")->submenu), QStringList{"Cancel Timer"});
    EXPECT_TRUE(find(find(menu, "Tasks")->submenu, "Show Task Indicator")->checked);
    EXPECT_EQ(find(find(menu, "Tasks")->submenu, "Add Task...")->action, "openCommandPalette");
}

TEST(MenuModel, StopwatchAndUnknownTimes) {
    MenuState state;
    state.status = {TimerTray::item({false, std::nullopt, std::nullopt})};
    const QList<MenuEntry> menu = MenuModel::build(state);
    const MenuEntry* timer = find(menu, "Stopwatch: --:--");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->submenu.first().title, "Stop and Copy Time");
    EXPECT_EQ(timer->submenu.first().action, "cancelTimerFromMenu");
}

TEST(MenuModel, DisplaysSubmenuFollowsPauseState) {
    MenuState state;
    state.modules = {BetterDisplayTray::item({{{"p1", "Desk"}, {"p2", "Couch"}}, true, false})};
    const QList<MenuEntry> menu = MenuModel::build(state);
    const MenuEntry* displays = find(menu, "Displays");
    ASSERT_NE(displays, nullptr);
    EXPECT_EQ(titles(displays->submenu),
              (QStringList{"Apply Profile", "---", "Scheduled Profile Changes: On", "Pause for 30 Minutes",
                           "Pause for 1 Hour", "Pause for 2 Hours", "Pause Until Manually Resumed", "---",
                           "Display Settings..."}));
    EXPECT_EQ(displays->submenu[0].submenu[1].representedObject.toString(), "p2");
    EXPECT_TRUE(displays->submenu[2].checked);
    EXPECT_FALSE(displays->submenu[2].enabled);
    EXPECT_EQ(displays->submenu[6].tag, 0);
    EXPECT_EQ(displays->submenu[5].tag, 120);

    state.modules = {BetterDisplayTray::item({{}, true, true})};
    const QList<MenuEntry> pausedMenu = MenuModel::build(state);
    const MenuEntry* paused = find(pausedMenu, "Displays");
    EXPECT_EQ(titles(paused->submenu), (QStringList{"---", "Scheduled Profile Changes: Paused",
                                                    "Resume Scheduled Changes", "---", "Display Settings..."}));
    EXPECT_FALSE(paused->submenu[1].checked);
}

TEST(MenuModel, RoutineSubmenuOffersPauseOrResume) {
    MenuState state;
    RoutineTray::State routineState{"On", false, "Today: 3"};
    state.modules = {RoutineTray::item(routineState)};
    const QList<MenuEntry> menu = MenuModel::build(state);
    const MenuEntry* routine = find(menu, "Routine");
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(titles(routine->submenu), (QStringList{"On", "---", "Take Break Now", "Pause\u2026", "---", "Today: 3",
                                                     "Routine Settings..."}));
    EXPECT_EQ(titles(routine->submenu[3].submenu), (QStringList{"1 Hour", "3 Hours", "Rest of Today"}));
    EXPECT_EQ(routine->submenu[3].submenu[2].tag, 2);
    routineState.isPaused = true;
    state.modules = {RoutineTray::item(routineState)};
    EXPECT_EQ(MenuModel::build(state)[2].submenu[3].title, "Resume");
}

TEST(MenuModel, KeyboardLayerItemNeedsTwoLayersAndACurrentOne) {
    EXPECT_FALSE(MenuModel::keyboardLayerItem({QStringLiteral("base"), {"base"}}).has_value());
    EXPECT_FALSE(MenuModel::keyboardLayerItem({std::nullopt, {"base", "nav"}}).has_value());
    const auto item = MenuModel::keyboardLayerItem({QStringLiteral("nav"), {"base", "nav"}});
    ASSERT_TRUE(item.has_value());
    EXPECT_FALSE(item->submenu[0].checked);
    EXPECT_TRUE(item->submenu[1].checked);
    EXPECT_EQ(item->submenu[1].representedObject.toString(), "nav");
}

TEST(MenuModel, PauseConfirmationTexts) {
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(30), "Paused for 30min");
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(60), "Paused for 1h");
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(120), "Paused for 2h");
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(90), "Paused for 1h");
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(0), "Paused until resumed");
    EXPECT_EQ(BetterDisplayTray::pauseConfirmation(-3), "Paused until resumed");
}
