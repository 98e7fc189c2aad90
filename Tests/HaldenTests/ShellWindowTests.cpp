// The tray menu, the settings window and the General pane, offscreen.
#include "ModuleSections.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/SettingsSection.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAccessibilityTrust.h"
#include "Support/FakeLoginItems.h"
#include "Support/FakeSoftwareUpdater.h"
#include "Support/HeadlessStart.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/Contrast.h"
#include "Support/TestFolders.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QApplication>
#include <QPushButton>
#include <QLabel>
#include <QSlider>

namespace {

// Platform fakes in the shared registry for one test.
struct ShellPlatform {
    // The fixture keeps its own pointers to the objects it registers, so a test can change a
    // fake's answer or read its calls while the code under test uses the same object.
    std::shared_ptr<FakeLoginItems> loginItems = std::make_shared<FakeLoginItems>();
    std::shared_ptr<FakeAccessibilityTrust> trust = std::make_shared<FakeAccessibilityTrust>();
    // With the default of true the menu has no permission entry and the General pane no permission
    // card; a test of either passes false or changes the answer later.
    explicit ShellPlatform(bool trusted = true) {
        trust->answer = trusted;
        PlatformRegistry::shared().set<LoginItems>(loginItems);
        PlatformRegistry::shared().set<AccessibilityTrust>(trust);
    }
    // The registry is shared by the whole process, so the fakes must not outlive their test. Tests
    // declare this object first, which makes it the last to be destroyed, after the managers and
    // panes that use the fakes.
    ~ShellPlatform() {
        PlatformRegistry::shared().reset<LoginItems>();
        PlatformRegistry::shared().reset<AccessibilityTrust>();
    }
};

// The top-level entry of that title, with what it does; an empty entry when the menu has none.
MenuEntry entryTitled(const MenuBarManager& menu, const QString& title) {
    // The first match wins and submenus are not searched.
    for (const MenuEntry& e : menu.menuEntries())
        if (e.title == title) return e;
    return {};
}

// Separators have no title to compare, so they become "---" and their positions can be checked
// along with the entries.
QStringList titles(const QList<MenuEntry>& menu) {
    QStringList out;
    for (const MenuEntry& e : menu) out << (e.isSeparator() ? QStringLiteral("---") : e.title);
    return out;
}

// The map is captured by value, so the lookup stays valid after this function returns. An id that
// is not in the map counts as not installed, and no default browser is ever reported.
ApplicationLookup browsersInstalled(QMap<QString, QString> apps) {
    ApplicationLookup lookup;
    lookup.find = [apps](const QString& id) -> std::optional<InstalledApplication> {
        if (!apps.contains(id)) return std::nullopt;
        return InstalledApplication{id, apps.value(id), {}, {}};
    };
    lookup.defaultWebBrowser = [] { return std::optional<InstalledApplication>(); };
    return lookup;
}

} // namespace

TEST(MenuBarManager, MenuFollowsTheModulesAndTheConfiguration) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.setup();
    EXPECT_EQ(titles(menu.menuEntries()), (QStringList{"Open Command Palette", "---", "Settings...", "Check for Updates...",
                                                        "About Quorlin", "---", "Quit Quorlin"}));
    // Only the fake's answer changes, with no second setup() call: menuEntries() works out the
    // list afresh each time. The permission entry takes index 2, right after the palette entry and
    // its separator, and goes away again once trust returns.
    platform.trust->answer = false;
    EXPECT_EQ(menu.menuEntries()[2].title, "Grant Accessibility Permission");
    platform.trust->answer = true;

    // The task list's block comes from its module's row, through the running modules.
    TaskIntegrationModule::Environment env;
    env.directory = folder.path();
    const auto tasks = std::make_shared<TaskIntegrationModule>(env);
    // The factory supplies the task module alone and returns null for every other id, so the
    // coordinator runs with a single module.
    ModuleCoordinator coordinator(config, [&](const QString& id) -> std::shared_ptr<HaldenModule> {
        return id == TaskIntegrationModule::moduleId ? tasks : nullptr;
    });
    QStringList sections;
    coordinator.onShowSettingsSection = [&](SettingsSection section) { sections << SettingsSections::rawValue(section); };
    startHeadless([&] { coordinator.start(); });
    // The menu holds a plain pointer to the coordinator, which is declared later and so destroyed
    // first. That is why the pointer is cleared before the test ends.
    menu.moduleShell = &coordinator;
    tasks->setEnabled(true);
    EXPECT_FALSE(titles(menu.menuEntries()).contains("Tasks")); // the section is still off
    // The block needs both switches: the module enabled, as above, and the section enabled in the
    // configuration. The overlay is set to off here so that the toggle below starts from a known
    // state.
    config.updateConfig([](HaldenConfig& c) { c.tasks.enabled = true; c.tasks.showOverlay = false; });
    // This list is a snapshot. Performing one of its entries changes the configuration but not the
    // copy, so the new check mark is read from a fresh menuEntries() call, while index 4 of the
    // old submenu can still be performed.
    const QList<MenuEntry> entries = menu.menuEntries();
    ASSERT_EQ(entries[2].title, "Tasks");
    EXPECT_FALSE(entries[2].submenu[0].checked);
    menu.perform(entries[2].submenu[0]); // Show Task Indicator
    EXPECT_TRUE(config.config().tasks.showOverlay);
    EXPECT_TRUE(menu.menuEntries()[2].submenu[0].checked);
    menu.perform(entries[2].submenu[4]); // Task Settings...
    EXPECT_EQ(sections, QStringList{"tasks"});

    // The real menu is rebuilt from the same entries when it opens.
    Q_EMIT menu.menu()->aboutToShow();
    QStringList shown;
    // An action's text may hold the title, a tab and the key combination; section 0 is the title
    // alone, as menuEntries() gives it.
    for (QAction* a : menu.menu()->actions()) shown << (a->isSeparator() ? QStringLiteral("---") : a->text().section(u'\t', 0, 0));
    EXPECT_EQ(shown, titles(menu.menuEntries()));
    menu.moduleShell = nullptr;
    coordinator.stop();
}

TEST(MenuBarManager, TrayShowsTheGlobalCombinationsInForceAndBindsNoKeys) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.setup();
    // Rebuilds the menu on every call, so a configuration change made in between is seen. It
    // returns what follows the tab: an empty string for an entry without a combination, and
    // "<missing>" for one that is not there, so the two cannot be confused.
    auto shownText = [&menu](const QString& title) {
        Q_EMIT menu.menu()->aboutToShow();
        for (QAction* a : menu.menu()->actions()) {
            // A combination set on the action itself would become a live Qt shortcut, so it may
            // appear only as text.
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
            if (a->text().section(u'\t', 0, 0) == title) return a->text().section(u'\t', 1);
        }
        return QStringLiteral("<missing>");
    };
    const QString paletteDefault = ShortcutText::combination(GeneralConfig::defaultPaletteShortcutKeyCode,
                                                             GeneralConfig::defaultPaletteShortcutModifiers);
    EXPECT_FALSE(paletteDefault.startsWith(u'L')) << "one-sided words never reach the screen";
    EXPECT_EQ(shownText("Open Command Palette"), paletteDefault);
    EXPECT_EQ(shownText("Quit Quorlin"), "");

    // The stored modifiers name a side, but the text does not: leftControl with leftOption reads
    // "Ctrl+Alt". The order is fixed too, as rightCommand | leftShift still gives "Shift+Super".
    config.updateConfig([](HaldenConfig& c) {
        c.general.paletteShortcutKeyCode = KeyCode::space;
        c.general.paletteShortcutModifiers = ModifierSet::leftControl | ModifierSet::leftOption;
        c.general.settingsShortcutKeyCode = KeyCode::comma;
        c.general.settingsShortcutModifiers = ModifierSet::rightCommand | ModifierSet::leftShift;
    });
    EXPECT_EQ(shownText("Open Command Palette"), "Ctrl+Alt+Space");
    EXPECT_EQ(shownText("Settings..."), "Shift+Super+,");
}

TEST(MenuBarManager, QuitAndUpdateActions) {
    ShellPlatform platform;
    RecordingHUDPresenter hud;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    int quits = 0;
    // Replacing the handler lets the quit entry be performed without ending the test process.
    menu.quitApplication = [&] { ++quits; };
    menu.perform(entryTitled(menu, "Check for Updates..."));
    // The manager was built with a null updater, so the check ends in a message to the user.
    // Comparing the whole list also shows that there was just one.
    EXPECT_EQ(hud.messages, QStringList{"Software update is not available on this system."});
    menu.perform(entryTitled(menu, "Quit Quorlin"));
    EXPECT_EQ(quits, 1);
    // Actions of modules this build does not have change nothing.
    menu.perform(MenuEntry::item("Take Break Now", "takeRoutineBreak"));
    EXPECT_EQ(hud.messages.size(), 1);
}

TEST(MenuBarManager, SettingsOpensOnGeneralAndFollowsSectionRequests) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.perform(entryTitled(menu, "Settings..."));
    QWidget* window = menu.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Quorlin Settings");
    EXPECT_GE(window->minimumWidth(), 700);
    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedSection(), SettingsSection::general);
    EXPECT_NE(qobject_cast<GeneralPane*>(view->currentPane()), nullptr);

    QStringList requested;
    QObject context;
    NotificationCenter::shared().observe(Notifications::settingsSectionRequested, &context,
                                         [&](const QVariantMap& info) { requested << info.value("object").toString(); });
    // The window is already open, so the wanted section travels as a notification. The second call
    // names no section and must send none, which is why exactly one request is expected.
    menu.showSettings(SettingsSections::tasks);
    menu.showSettings();
    EXPECT_EQ(menu.settingsWindow(), window); // fronted, not rebuilt
    EXPECT_EQ(requested, QStringList{"tasks"});

    window->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Once it is
    // delivered the manager must report no window, and the next showSettings() has to build a new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu.settingsWindow(), nullptr);
    menu.showSettings();
    EXPECT_NE(menu.settingsWindow(), nullptr);
}

TEST(MenuBarManager, OnlyOneAlarmPanelAtATime) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    int stopped = 0;
    // The two stop actions add different amounts, so the total tells which of them ran. Replacing
    // the first panel must not run its action: 10 means only the second ran, 11 would mean both.
    menu.showAlarmPanel("First", [&] { ++stopped; });
    // A QPointer turns null when the panel is deleted, so the check below can accept a first panel
    // that is either gone or merely hidden.
    QPointer<AlarmPanel> first = menu.alarmWindow();
    menu.showAlarmPanel("Second", [&] { stopped += 10; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_NE(menu.alarmWindow(), nullptr);
    EXPECT_EQ(menu.alarmWindow()->label(), "Second");
    menu.alarmWindow()->stopButton()->click();
    EXPECT_EQ(stopped, 10);
    EXPECT_EQ(menu.alarmWindow(), nullptr);
}

TEST(GeneralPane, LaunchAtLoginRegistersAndFlipsBackWhenRefused) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    GeneralPane pane(config, updates, browsersInstalled({}));
    pane.applyLaunchAtLogin(true);
    EXPECT_TRUE(platform.loginItems->registered);
    EXPECT_TRUE(config.config().general.launchAtLogin);
    EXPECT_TRUE(pane.launchAtLoginToggle()->isOn());

    // From here on the fake refuses changes. The attempt to switch off must leave all three in
    // agreement at on: the system's registration, the stored flag and the toggle.
    platform.loginItems->failWith = PlatformError::failed("Launch at login");
    pane.applyLaunchAtLogin(false);
    EXPECT_TRUE(platform.loginItems->registered);
    EXPECT_TRUE(config.config().general.launchAtLogin);
    EXPECT_TRUE(pane.launchAtLoginToggle()->isOn());

    // Coming on screen aligns the stored flag with the system's answer without asking the system to change.
    platform.loginItems->failWith.reset();
    platform.loginItems->registered = false;
    // Earlier calls are cleared, so an empty list after show() proves that the pane only read the
    // state and did not try to register again.
    platform.loginItems->calls.clear();
    pane.show();
    EXPECT_FALSE(config.config().general.launchAtLogin);
    EXPECT_TRUE(platform.loginItems->calls.isEmpty());
}

TEST(GeneralPane, UpdateSwitchesOnlyWithASelfUpdater) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // A null updater stands for a system where the application cannot update itself: the pane then
    // has an information row and no toggles. With an updater, further down, it is the other way
    // round.
    UpdateManager none(nullptr);
    GeneralPane without(config, none, browsersInstalled({}));
    EXPECT_EQ(without.autoCheckToggle(), nullptr);
    EXPECT_EQ(without.autoDownloadToggle(), nullptr);
    ASSERT_NE(without.updatesRow(), nullptr);
    ASSERT_NE(without.updatesRow()->label()->subtitleLabel(), nullptr);
    EXPECT_EQ(without.updatesRow()->label()->subtitleLabel()->text(), "Updates come from your package manager.");
    // Searches the toggles by title as well, since a null accessor alone would not rule out a
    // switch that is still on the page.
    for (QNSettingsToggle* toggle : without.findChildren<QNSettingsToggle*>())
        EXPECT_FALSE(toggle->label()->titleLabel()->text().contains("Update")) << toggle->label()->titleLabel()->text().toStdString();

    auto updater = std::make_shared<FakeSoftwareUpdater>();
    UpdateManager real(updater);
    GeneralPane with(config, real, browsersInstalled({}));
    EXPECT_EQ(with.updatesRow(), nullptr);
    ASSERT_NE(with.autoCheckToggle(), nullptr);
    ASSERT_NE(with.autoDownloadToggle(), nullptr);
    with.autoCheckToggle()->setOn(true);
    // setOn() sets the switch and the signal is emitted by hand as the user's edit, which has to
    // reach the updater through the manager.
    Q_EMIT with.autoCheckToggle()->isOnEdited(true);
    EXPECT_TRUE(updater->checks);
}

TEST(GeneralPane, EditsWriteTheConfiguration) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    GeneralPane pane(config, updates, browsersInstalled({{"org.mozilla.firefox", "Firefox ESR"}}));
    // isVisible() is true only when the parents are shown too, so the pane must be on screen
    // before the hold delay row is checked.
    pane.show();

    // The shortcut rows show the defaults when nothing is stored.
    EXPECT_EQ(pane.paletteRecorder()->text(), "Ctrl+Alt+Space");

    // Cheat sheet off hides the hold delay but keeps it.
    EXPECT_TRUE(pane.holdDelayRow()->isVisible());
    EXPECT_EQ(pane.holdDelayRow()->readoutText(), "1.5 s");
    // The signal alone is enough to write the configuration and hide the row; the stored delay
    // must stay at 1.5 so that switching back on restores it.
    Q_EMIT pane.cheatSheetToggle()->isOnEdited(false);
    EXPECT_FALSE(config.config().general.enableCheatSheet);
    EXPECT_FALSE(pane.holdDelayRow()->isVisible());
    EXPECT_EQ(config.config().general.cheatSheetHoldDelay, 1.5);
    Q_EMIT pane.cheatSheetToggle()->isOnEdited(true);
    // write() tidies the value before storing it: 3.23 becomes 3.2, and 9.0 is held at the upper
    // limit of 5.0. The stepped value is compared with a small tolerance because decimal steps are
    // not exact in binary.
    pane.holdDelayRow()->write(3.23);
    EXPECT_NEAR(config.config().general.cheatSheetHoldDelay, 3.2, 1e-9);
    pane.holdDelayRow()->write(9.0);
    EXPECT_DOUBLE_EQ(config.config().general.cheatSheetHoldDelay, 5.0);

    // The browser menu: system default first; choosing it stores no browser.
    QNMenuButton* browser = pane.browserMenu();
    // The fake knows one browser, so there are two options. The label "Firefox ESR" comes from the
    // lookup's answer, and the id is what gets stored.
    ASSERT_EQ(browser->options().size(), 2);
    EXPECT_EQ(browser->options()[0].label, "System Default");
    EXPECT_EQ(browser->options()[1].label, "Firefox ESR");
    EXPECT_EQ(browser->selectedLabel(), "System Default");
    browser->choose(1);
    EXPECT_EQ(config.config().general.defaultBrowserBundleId, "org.mozilla.firefox");
    browser->choose(0);
    // The system default is stored as no value at all, so it keeps following the system and names
    // no browser.
    EXPECT_EQ(config.config().general.defaultBrowserBundleId, std::nullopt);

    // Appearance applies at once.
    pane.showAppearancePage();
    auto* choices = pane.currentPage()->findChild<QNChoiceList*>();
    ASSERT_NE(choices, nullptr);
    ASSERT_EQ(choices->cards().size(), 3);
    choices->cards()[2]->click(); // Dark

    EXPECT_EQ(config.config().general.appearance, AppAppearance::dark);
    EXPECT_EQ(AppearanceService::shared().appearanceSetting(), "dark");
    EXPECT_EQ(pane.appearanceRow()->value(), "Dark");
    pane.closePage();
    EXPECT_EQ(pane.currentPage()->findChild<QNChoiceList*>(), nullptr);
    // The appearance service is shared by the process, so this last choice also takes it off dark
    // for whatever runs next.
    pane.chooseAppearance(AppAppearance::automatic);
    EXPECT_EQ(AppearanceService::shared().appearanceSetting(), "auto");
}

TEST(GeneralPane, PermissionCardOnlyWhileNotGranted) {
    ShellPlatform platform(false);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    GeneralPane pane(config, updates, browsersInstalled({}));
    pane.show();
    EXPECT_TRUE(pane.permissionCard()->isVisible());
    platform.trust->answer = true;
    // Changing the fake's answer notifies nobody. Hiding and showing the pane makes it ask again,
    // and the card goes away then.
    pane.hide();
    pane.show();
    EXPECT_FALSE(pane.permissionCard()->isVisible());
}

TEST(GeneralPane, RecordingTheOtherGeneralShortcutIsAConflict) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    GeneralPane pane(config, updates, browsersInstalled({}));
    ShortcutRecorderView* palette = pane.paletteRecorder();
    int refused = 0;
    QObject::connect(palette, &ShortcutRecorderView::conflictRefused, [&] { ++refused; });

    // Alt+Super+, is the settings shortcut's default: staged as a conflict, Enter refused, nothing stored.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(palette, &event);
    };
    palette->startRecording();
    press(Qt::Key_Comma, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(palette->pendingConflict());
    press(Qt::Key_Return);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(palette->isRecording());
    EXPECT_EQ(config.config().general.paletteShortcutKeyCode, std::nullopt);

    // The row's own default is never counted against it; a free combination is stored as key code and modifiers.
    press(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(palette->pendingConflict());
    press(Qt::Key_Return);
    EXPECT_EQ(refused, 1);
    // The stored number is the application's own key code, not Qt's: Qt::Key_J is 74, while 38 is
    // written here.
    EXPECT_EQ(config.config().general.paletteShortcutKeyCode, quint16(38));
    EXPECT_EQ(config.config().general.paletteShortcutModifiers, ModifierSet::control | ModifierSet::option);
    EXPECT_EQ(palette->text(), "Ctrl+Alt+J");
}

// The Appearance page's one action is readable on the settings window: 4.5:1 at least, measured as drawn.
TEST(GeneralPane, AppearancePageDoneReachesReadableContrast) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        SCOPED_TRACE(appearance == QNAppearance::dark ? "dark" : "light");
        SettingsView view(config);
        // The look is forced before the view is shown, so the first drawing already uses it. Each
        // pass has its own view, and nothing carries over from the other look.
        AppearanceService::forceAppearance(&view, appearance);
        // Makes the view count as visible and lay itself out without a window appearing on the
        // desktop.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(900, 600);
        view.show();
        QCoreApplication::processEvents();
        auto* pane = qobject_cast<GeneralPane*>(view.currentPane());
        ASSERT_TRUE(pane);
        pane->appearanceRow()->click();
        QCoreApplication::processEvents();
        auto* page = qobject_cast<QNSheetView*>(pane->currentPage());
        ASSERT_TRUE(page && page->cancelButton());
        QAbstractButton* done = page->cancelButton();
        ASSERT_TRUE(done->isVisible());
        // The whole view is grabbed, not the button alone, so the text is measured against the
        // background that really lies behind it. The button's rectangle is therefore mapped into
        // the view's coordinates.
        const QImage image = view.grab().toImage();
        const QRect area(done->mapTo(&view, QPoint(0, 0)), done->size());
        EXPECT_GE(Contrast::ofRenderedText(image, area), 4.5);
    }
}

// The Appearance page is no dead end: Done and Escape both lead back to the main page.
TEST(GeneralPane, AppearancePageHasAWayBack) {
    ShellPlatform platform;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    GeneralPane pane(config, updates, browsersInstalled({}));
    pane.show();
    // Reads the stack anew on every call, because the current page changes as pages open and
    // close.
    const auto current = [&] { return pane.findChild<QStackedWidget*>()->currentWidget(); };
    QWidget* main = current();
    // Both ways run on the same pane. The second pass can open the page only from the main page,
    // so it also shows that the page works again after being closed.
    for (const char* way : {"Done", "Escape"}) {
        pane.appearanceRow()->click();
        auto* page = qobject_cast<QNSheetView*>(current());
        ASSERT_NE(page, nullptr) << way;
        ASSERT_NE(page->cancelButton(), nullptr) << way;
        EXPECT_EQ(page->cancelButton()->text(), "Done");
        if (QString(way) == "Done") page->cancelButton()->click();
        else QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
        EXPECT_EQ(current(), main) << way;
    }
}
