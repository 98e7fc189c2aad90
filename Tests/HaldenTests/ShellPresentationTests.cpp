// The settings window's place and size, the tray icon, the About text and the licence notices, offscreen.
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/GeneralPane.h"
#include "Halden/Settings/SettingsWindow.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/SettingsView.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeSystemTray.h"
#include "Support/LogCapture.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace {

// Centred, frame included, inside the work area; shrunk where the area is small.
TEST(SettingsWindow, PlacementKeepsTheFrameInsideTheWorkArea) {
    // The margins are left, top, right, bottom, so the frame adds 2 to a client's width and 33 to
    // its height. On the 800x576 area this leaves 800 - 2 = 798 by 576 - 33 = 543, the size
    // expected in the second case.
    const QMargins frame(1, 32, 1, 1);
    const struct {
        const char* label;
        QRect area;
        QSize wanted;
        QSize expected;
    } cases[] = {
        {"roomy", {0, 0, 1600, 1000}, {880, 640}, {880, 640}},
        {"panel on top, small screen", {0, 24, 800, 576}, {880, 640}, {798, 543}},
        {"second screen", {1600, 0, 1920, 1080}, {1000, 700}, {1000, 700}},
        {"too small a wish grows to the minimum", {0, 0, 1600, 1000}, {300, 200}, {700, 500}},
    };
    for (const auto& c : cases) {
        // placement() takes the wanted client size and returns the client rectangle, without the
        // frame. The frame is added back for the checks below, because the outer rectangle is what
        // has to fit the area and be centred in it.
        const QRect client = SettingsWindow::placement(c.area, c.wanted, frame);
        const QRect outer = client.marginsAdded(frame);
        EXPECT_EQ(client.size(), c.expected) << c.label;
        EXPECT_TRUE(c.area.contains(outer)) << c.label;
        // The gaps on two opposite sides may differ by one pixel, since an odd remainder cannot be
        // halved. In the first case the outer height is 640 + 33 = 673, which leaves 1000 - 673 =
        // 327 pixels to share between top and bottom.
        EXPECT_LE(std::abs((outer.left() - c.area.left()) - (c.area.right() - outer.right())), 1) << c.label;
        EXPECT_LE(std::abs((outer.top() - c.area.top()) - (c.area.bottom() - outer.bottom())), 1) << c.label;
    }
}

// Two windows in turn share one defaults file: the first, in its own scope, is closed and
// destroyed before the second is built, so the size can reach the second only through the stored
// defaults. The temporary folder is declared first and so outlives both.
TEST(SettingsWindow, OpensAtAModerateSizeAndRemembersTheLastOne) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        SettingsWindow window(defaults);
        window.placeOnPointerScreen();
        EXPECT_LE(window.width(), SettingsWindow::defaultSize.width());
        EXPECT_LT(window.height(), area.height()) << "not the whole screen height";
        EXPECT_TRUE(area.contains(window.geometry()));
        window.show();
        // 720x520 lies above the 700x500 minimum that the placement test expects, so the minimum
        // does not alter it when it is read back. It must also fit the primary screen, or the
        // reopened window would be shrunk.
        window.resize(720, 520);
        window.close();
    }
    SettingsWindow reopened(defaults);
    reopened.placeOnPointerScreen();
    EXPECT_EQ(reopened.size(), QSize(720, 520));
}

TEST(MenuBarManager, TrayShowsTheApplicationIconAndALeftClickOpensTheMenu) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.setup();
    ASSERT_NE(menu.trayIcon(), nullptr);
    // The icon is rendered to a 32x32 image because only pixels show whether the file behind it
    // could be loaded and drawn.
    const QImage icon = menu.trayIcon()->icon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull()) << "the application's own SVG icon";
    // Its own filled tile: the middle of an edge is opaque whatever the panel's colour.
    EXPECT_EQ(icon.pixelColor(16, 3).alpha(), 255);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull()) << "windows carry it too";

    // Emitting the tray icon's own signal stands in for a click, which cannot be made offscreen;
    // Trigger is Qt's reason for a plain left click. The menu is closed afterwards so that no
    // popup stays open.
    Q_EMIT menu.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(menu.menu()->isVisible());
    menu.menu()->close();
}

// At a login the panel may come after the application: the icon is made once a tray appears, with what the menu
// bar shows by then (a dictation under way, a running timer's time), and only once.
TEST(MenuBarManager, TheIconWaitsForATrayThatComesLater) {
    // The fake has to be registered before setup(), which looks for a tray. The guard is declared
    // before the menu manager and therefore runs after its destruction, so the manager has the
    // fake for its whole life.
    const auto tray = std::make_shared<FakeSystemTray>();
    PlatformRegistry::shared().set<SystemTrayHost>(tray);
    const auto unset = qScopeGuard([] { PlatformRegistry::shared().reset<SystemTrayHost>(); });
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    LogCapture log(QStringLiteral("com.quorlin.app.MenuBarManager"));
    menu.setup();
    EXPECT_EQ(menu.trayIcon(), nullptr);
    EXPECT_TRUE(log.contains("No system tray on this desktop; running without a tray icon"));
    EXPECT_FALSE(menu.menuEntries().isEmpty()) << "the menu is ready for the icon";
    // The indicator is switched on while there is no icon to draw it, so the manager has to keep
    // the state and apply it when appear() makes the icon.
    menu.setRecordingIndicator(true);

    tray->appear();
    ASSERT_NE(menu.trayIcon(), nullptr);
    EXPECT_TRUE(log.contains("A system tray has appeared; showing the tray icon"));
    EXPECT_EQ(menu.trayIcon()->contextMenu(), menu.menu());
    // Both icons are rendered at the same size and compared as images, because two QIcon objects
    // cannot be compared by content.
    EXPECT_NE(menu.trayIcon()->icon().pixmap(32, 32).toImage(), MenuBarManager::applicationIcon().pixmap(32, 32).toImage())
        << "the recording icon, not the plain one";
    QCoreApplication::processEvents(QEventLoop::AllEvents); // the finished watch goes
    // processEvents() does not deliver deferred deletions that were requested outside a running
    // event loop, so they are sent explicitly before the watch is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tray->isWatched()) << "watched no longer once the icon is there";
}

TEST(MenuBarManager, AboutTextNamesVersionPurposeAndLicence) {
    const QString text = MenuBarManager::aboutText();
    for (const QString& part : {QStringLiteral("Quorlin"), QCoreApplication::applicationVersion(),
                                QStringLiteral("productivity suite"), QStringLiteral(QUORLIN_LICENSE_TEXT)})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}

// The build installs the notices where "Show in File Manager" finds them.
TEST(GeneralPane, LicenceNoticesAreInstalledByTheBuild) {
    const QString path = GeneralPane::licenceNoticesPath();
    ASSERT_FALSE(path.isEmpty());
    // Looking for the name of a bundled library shows that the file has real content, and not just
    // that the path is filled in.
    EXPECT_TRUE(readFileBytes(path).contains("QtKeychain"));
}

// "Show in File Manager" with no file manager to show the folder says so, and where the texts are.
TEST(GeneralPane, ShowingTheLicencesSaysWhenNoFileManagerAnswers) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    // Both lookups find nothing, so the browsers installed on the machine that runs the test have
    // no part in it.
    const ApplicationLookup none{[](const QString&) { return std::optional<InstalledApplication>(); },
                                 [] { return std::optional<InstalledApplication>(); }};
    GeneralPane pane(config, updates, none);
    QStringList asked;
    bool answers = false;
    // The handler captures by reference: it logs each path and returns the current value of
    // answers, so setting that variable later changes the outcome without a new handler.
    pane.revealFile = [&](const QString& path) {
        asked << path;
        return answers;
    };
    QAbstractButton* show = nullptr;
    for (QAbstractButton* b : pane.findChildren<QAbstractButton*>())
        if (b->text() == "Show in File Manager") show = b;
    ASSERT_NE(show, nullptr);
    RecordingHUDPresenter hud;
    show->click();
    // Comparing the whole list also proves that one click asks exactly once.
    ASSERT_EQ(asked, QStringList{GeneralPane::licenceNoticesPath()});
    ASSERT_EQ(hud.messages.size(), 1);
    EXPECT_EQ(hud.messages[0], "No file manager answered, so the licences could not be shown. They are in " +
                                   QFileInfo(GeneralPane::licenceNoticesPath()).absolutePath() + ".");
    answers = true;
    show->click();
    EXPECT_EQ(hud.messages.size(), 1) << "a file manager that shows them needs no word";
}

// An appearance change repaints every open window at once, its background and standard widgets included.
TEST(MenuBarManager, AppearanceChangeRepaintsTheOpenSettingsWindow) {
    // The palette and the appearance service belong to the whole process, so their state is noted
    // here and put back at the end for the tests that follow.
    const QPalette saved = QApplication::palette();
    AppearanceService& appearance = AppearanceService::shared();
    const QString setting = appearance.appearanceSetting();
    appearance.setAppliesKitPalette(true);
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    UpdateManager updates(nullptr);
    MenuBarManager menu(config, updates);
    menu.showSettings();
    QWidget* window = menu.settingsWindow();
    ASSERT_NE(window, nullptr);
    // These pointers are fetched once and used for all three looks, so an appearance change has to
    // restyle the existing widgets; rebuilding them would leave the pointers dangling.
    auto* recorder = window->findChild<ShortcutRecorderView*>();
    SidebarRow* selectedRow = nullptr;
    for (auto* row : window->findChildren<SidebarRow*>())
        if (row->isSelected()) selectedRow = row;
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(selectedRow, nullptr);
    // The sequence covers a change in both directions. Whatever the look was at the start, the
    // last two steps are real changes.
    for (QNAppearance look : {QNAppearance::dark, QNAppearance::light, QNAppearance::dark}) {
        appearance.setAppearanceSetting(look == QNAppearance::dark ? "dark" : "light");
        const QColor bg = QNColors::bg.resolve(look);
        const QImage shot = window->grab().toImage();
        // The sample is taken near the bottom right corner, where the window's own background is
        // expected. Comparing rgb() leaves alpha out.
        EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() - 4).rgb(), bg.rgb()) << "window background";
        EXPECT_EQ(recorder->palette().color(QPalette::ButtonText), QNColors::text.resolve(look)) << "shortcut recorder";
        const QImage row = selectedRow->grab().toImage();
        EXPECT_EQ(row.pixelColor(4, row.height() / 2).rgb(), QNColors::accent.resolve(look).rgb()) << "sidebar selection";
    }
    window->close();
    // The kit palette is switched off before the old setting returns, and the saved palette is set
    // last so that it has the final word.
    appearance.setAppliesKitPalette(false);
    appearance.setAppearanceSetting(setting);
    QApplication::setPalette(saved);
}

} // namespace
