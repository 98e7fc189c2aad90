#include "CommandPalette/Tools/TimerModule.h"
#include "Halden/App/AppDelegate.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeAlarmSound.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

// The application's timer module over a user-defaults file, a fake alarm and a clock of the test's own.
struct TimerFixture {
    TimerFixture() { PlatformRegistry::shared().set<AccessibilityTrust>(trust); }
    ~TimerFixture() { PlatformRegistry::shared().reset<AccessibilityTrust>(); }

    std::shared_ptr<FakeAccessibilityTrust> trust = std::make_shared<FakeAccessibilityTrust>();
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    UserDefaults defaults{folder.file(QStringLiteral("defaults.ini"))};
    std::shared_ptr<FakeAlarmSound> alarm = std::make_shared<FakeAlarmSound>();
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(23, 0), Qt::UTC);
    RecordingHUDPresenter hud;

    ModuleCoordinator::ModuleFactory timerOnly() {
        return [this](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id != QLatin1String("timer")) return nullptr;
            return std::make_shared<TimerModule>(defaults, alarm, [this] { return now; });
        };
    }
    // A countdown saved by an earlier run, ending `secondsFromNow` after the test's clock.
    void saveCountdown(qint64 secondsFromNow, const QString& label) {
        const double end = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(now) + double(secondsFromNow);
        defaults.setValue(TimerModule::savedStateKey,
                          QJsonDocument(QJsonObject{{"countdownEnd", end}, {"countdownLabel", label}}).toJson());
    }
};

std::optional<MenuEntry> find(const QList<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries)
        if (e.title == title) return e;
    return std::nullopt;
}

void post(const QString& actionId) {
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "timer"}, {"actionId", actionId}});
}

} // namespace

TEST(TimerWiring, PaletteRoutesStartCancelAndTheStopwatch) {
    TimerFixture f;
    QStringList copied;
    ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
    env.copyText = [&](const QString& text) { copied << text; };
    env.recordEvent = [](const QString&) {};
    ModuleCoordinator coordinator(f.config, f.timerOnly(), env);
    startHeadless([&] { coordinator.start(); });
    const std::shared_ptr<TimerModule> timer = coordinator.moduleAs<TimerModule>(QStringLiteral("timer"));
    ASSERT_TRUE(timer);

    post("timer.start.90");
    ASSERT_TRUE(timer->isTimerRunning());
    EXPECT_EQ(timer->remainingTime(), 90.0);
    EXPECT_EQ(timer->activeItems()[0].title, "90s — 1:30 remaining");

    post("timer.start.300.Tea.time");
    EXPECT_EQ(timer->remainingTime(), 300.0);
    EXPECT_EQ(timer->activeItems()[0].title, "Tea.time — 5:00 remaining");
    for (const char* ignored : {"timer.start.", "timer.start.abc", "timer.start..label"}) {
        post(ignored);
        EXPECT_EQ(timer->remainingTime(), 300.0) << ignored;
    }

    post("timer.cancel");
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_EQ(f.hud.messages.last(), "Timer cancelled");

    post("timer.stopwatch.stop");
    EXPECT_TRUE(copied.isEmpty()) << "no stopwatch ran";
    post("timer.stopwatch.start");
    ASSERT_TRUE(timer->isStopwatchRunning());
    f.now = f.now.addSecs(42);
    post("timer.stopwatch.stop");
    EXPECT_EQ(copied, QStringList{"0:42"});
    EXPECT_EQ(f.hud.messages.last(), "Stopwatch stopped — 0:42 copied");
    coordinator.stop();
}

// The palette's start route carries 64-bit seconds; what the timer cannot hold is refused, not rung at once.
TEST(TimerWiring, LongDurationsReachTheTimerOrAreRefusedInTheHUD) {
    TimerFixture f;
    ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
    env.recordEvent = [](const QString&) {};
    ModuleCoordinator coordinator(f.config, f.timerOnly(), env);
    startHeadless([&] { coordinator.start(); });
    const std::shared_ptr<TimerModule> timer = coordinator.moduleAs<TimerModule>(QStringLiteral("timer"));
    ASSERT_TRUE(timer);
    post("timer.start.3000000000.Decades"); // past 32 bits
    ASSERT_TRUE(timer->isTimerRunning());
    EXPECT_EQ(timer->remainingTime(), 3e9);
    post("timer.start.10800000000000000.Forever"); // "t 3000000000000h"
    EXPECT_EQ(f.hud.messages.last(), TimerModule::tooLongMessage);
    EXPECT_EQ(timer->remainingTime(), 3e9);
    // Enter on the row of text the timer cannot read says again how to write a time.
    post(TimerModule::unreadableActionId);
    EXPECT_EQ(f.hud.messages.last(), TimerModule::unreadableHint);
    EXPECT_EQ(timer->remainingTime(), 3e9);
    coordinator.stop();
}

TEST(TimerWiring, StartUpRestoresTheCountdownIntoTheMenuBar) {
    TimerFixture f;
    f.saveCountdown(90, "Bread");
    AppDelegate delegate(f.config, f.timerOnly());
    startHeadless([&] { delegate.applicationDidFinishLaunching(); });
    MenuBarManager* menu = delegate.menuBarManager();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->trayTitle(), " 1:30");
    const std::optional<MenuEntry> countdown = find(menu->menuEntries(), "Timer: 1:30 remaining");
    ASSERT_TRUE(countdown);
    EXPECT_EQ(menu->menuEntries()[2].title, countdown->title) << "above the permission prompt";
    EXPECT_EQ(menu->menuEntries()[4].title, "Grant Accessibility Permission");
    EXPECT_EQ(menu->alarmWindow(), nullptr);
    // Each tick shows the time left in the tray item's tool tip.
    f.now = f.now.addSecs(1);
    EXPECT_TRUE(waitUntil([&] { return menu->trayIcon()->toolTip() == "Quorlin 1:29"; }, 5000))
        << menu->trayIcon()->toolTip().toStdString();

    ASSERT_EQ(countdown->submenu.size(), 1);
    EXPECT_EQ(countdown->submenu.first().title, "Cancel Timer");
    menu->perform(countdown->submenu.first());
    EXPECT_FALSE(delegate.moduleCoordinator()->moduleAs<TimerModule>(QStringLiteral("timer"))->isTimerRunning());
    EXPECT_EQ(f.hud.messages.last(), "Timer cancelled");
    EXPECT_EQ(menu->trayTitle(), "");

    delegate.moduleCoordinator()->moduleAs<TimerModule>(QStringLiteral("timer"))->startStopwatch();
    f.now = f.now.addSecs(42);
    EXPECT_EQ(menu->trayTitle(), " 0:42");
    const std::optional<MenuEntry> stopwatch = find(menu->menuEntries(), "Stopwatch: 0:42");
    ASSERT_TRUE(stopwatch);
    ASSERT_EQ(stopwatch->submenu.size(), 1);
    EXPECT_EQ(stopwatch->submenu.first().title, "Stop and Copy Time");
    menu->perform(stopwatch->submenu.first());
    EXPECT_FALSE(delegate.moduleCoordinator()->moduleAs<TimerModule>(QStringLiteral("timer"))->isStopwatchRunning());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0:42");
    EXPECT_EQ(f.hud.messages.last(), "Stopwatch stopped — 0:42 copied");
    EXPECT_TRUE(menu->menuState().status.isEmpty());
    delegate.applicationWillTerminate();
}

TEST(TimerWiring, ACountdownThatEndedWhileQuitRingsWithTheAlarmPanelAtStartUp) {
    TimerFixture f;
    f.saveCountdown(-30, "Pizza");
    AppDelegate delegate(f.config, f.timerOnly());
    startHeadless([&] { delegate.applicationDidFinishLaunching(); });
    MenuBarManager* menu = delegate.menuBarManager();
    ASSERT_TRUE(menu && menu->alarmWindow());
    EXPECT_EQ(menu->alarmWindow()->label(), "Pizza");
    EXPECT_EQ(f.alarm->ringing(), 1);
    EXPECT_FALSE(f.defaults.contains(TimerModule::savedStateKey));

    menu->alarmWindow()->stopButton()->click();
    EXPECT_EQ(f.alarm->ringing(), 0);
    EXPECT_EQ(menu->alarmWindow(), nullptr);
    delegate.applicationWillTerminate();
}
