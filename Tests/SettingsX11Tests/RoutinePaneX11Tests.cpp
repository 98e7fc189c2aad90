// Settings > Routine on a real display (openbox on Xvfb), dark and light: both tabs and the calendars page opened
// by clicks, five calendars of two accounts; texts readable and controls inside the window. The pictures go to
// $QUORLIN_SCREENS_DIR when it is set.
#include "Halden/Settings/Routine/RoutinePane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "SettingsHost.h"
#include "Support/Contrast.h"
#include "Support/FakeRoutineParts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The variable is read on each call, and when it is unset or empty the picture is dropped.
void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORLIN_SCREENS_DIR");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void expectInside(const QWidget& window, const QWidget* root) {
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->width() == 0) continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        // Buttons below the window's edge are passed over, but one above the top edge is not and
        // would be reported. That suits pages looked at from their top.
        if (at.bottom() > window.height()) continue;
        EXPECT_TRUE(window.rect().contains(at)) << button->metaObject()->className() << " at " << at.x() << "," << at.y();
    }
}

// Opens an Advanced group by a click on its header unless it is open already (the group remembers its state), and
// waits until it has opened all the way (its reveal ends by lifting its height limit and its fading) and the window
// has laid it out, so that what is below it has come to its place.
bool open(SettingsHost& host, QNSettingsAdvanced* group) {
    if (!group->isExpanded()) host.click(group->header());
    const bool done = waitUntil([&] {
        QWidget* content = group->contentArea();
        return group->isExpanded() && content->isVisible() && content->maximumHeight() == QWIDGETSIZE_MAX &&
               !content->graphicsEffect();
    });
    // The wait can end while a layout request is still in the event queue. Delivering it now means
    // a caller can map positions and click straight away. When the group did not open in time,
    // false is still returned and the caller's assertion stops the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return done;
}

// Takes a fresh picture on each call, so the result is for the window as it is at that moment,
// with the widget's rectangle mapped into it.
double textContrast(const QWidget& window, const QWidget* widget) {
    const QImage image = const_cast<QWidget&>(window).grab().toImage();
    return Contrast::ofRenderedText(image, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
}

} // namespace

// Each pass builds its own module on fake services, shows the pane, and goes through the breaks
// tab, the setup tab and the calendars page in that order. Each step starts from where the one
// before left the window.
TEST(RoutinePaneX11, BothTabsAndTheCalendarsPageInBothAppearances) {
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        const char* look = appearance == QNAppearance::dark ? "dark" : "light";
        SCOPED_TRACE(look);
        TemporaryAppFolder folder;
        QTemporaryDir routineFolder;
        ConfigManager config(folder.path());
        config.updateConfig([](HaldenConfig& c) {
            c.routine.enabled = true;
            // One of the five calendars below is excluded by its id, which gives the "4 of 5"
            // expected on the setup tab: 5 - 1 = 4.
            c.routine.excludedCalendarIDs = {QStringLiteral("holidays")};
            c.routine.homeAssistantPauseStates = {QStringLiteral("eduroam"), QStringLiteral("University")};
        });
        auto calendar = std::make_shared<FakeCalendar>();
        // Each entry is an id, a title and an account. The ids are what the config's exclusion
        // refers to, and the calendars page uses them as the object names of its toggles.
        calendar->list = {{"work", "Work", "Office 365"},         {"team", "Team Events", "Office 365"},
                          {"home", "Home", "On This Computer"},   {"birthdays", "Birthdays", "On This Computer"},
                          {"holidays", "Holidays", "On This Computer"}};
        RoutineModule::Services s;
        s.presence = std::make_unique<FakePresence>();
        s.calendar = calendar;
        s.overlay = std::make_unique<FakeOverlay>();
        s.confirmation = std::make_unique<FakePrompt>();
        // The services are moved into the module, so s must not be used after this line. The
        // calendar was shared, but the other three belong to the module alone.
        auto module = std::make_shared<RoutineModule>(routineFolder.path(), std::move(s));
        module->setEnabled(true);
        // The module gets the same routine settings that the pane reads from the config, and is
        // running before the pane is built on it.
        module->apply(config.config().routine);
        module->activate();

        SettingsHost host;
        AppearanceService::forceAppearance(&host.window, appearance);
        auto* pane = new RoutinePane(config, module);
        ASSERT_TRUE(host.show(pane));
        QTest::qWait(100);
        // The pane opens on the breaks tab although setup is the first segment, so the click on
        // segment 0 below really changes tabs.
        ASSERT_EQ(pane->tab(), RoutineSettingsTab::breaks);
        ASSERT_TRUE(open(host, pane->breaksAdvanced()));
        keep(host.window.grab().toImage(), QStringLiteral("routine-breaks-%1").arg(look));
        expectInside(host.window, pane->breaksTab());
        EXPECT_GE(textContrast(host.window, pane->statusRow()->label()->titleLabel()), 4.5);
        EXPECT_GE(textContrast(host.window, pane->takeBreakButton()), 4.5);

        // A segment is a rectangle inside the control, so its centre is mapped to the screen and
        // clicked through the desktop.
        const QRectF setupSegment = pane->tabs()->segmentRect(0);
        host.desktop.click(pane->tabs()->mapToGlobal(setupSegment.center().toPoint()));
        ASSERT_TRUE(waitUntil([&] { return pane->tab() == RoutineSettingsTab::setup; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the shown tab laid out before the click
        ASSERT_TRUE(open(host, pane->setupAdvanced()));
        keep(host.window.grab().toImage(), QStringLiteral("routine-setup-%1").arg(look));
        expectInside(host.window, pane->setupTab());
        EXPECT_EQ(pane->calendarsRow()->value(), QStringLiteral("4 of 5"));
        EXPECT_GE(textContrast(host.window, pane->calendarsRow()->row()->label()->titleLabel()), 4.5);

        host.click(pane->calendarsRow());
        ASSERT_TRUE(waitUntil([&] { return host.topPage<QNSheetView>() != nullptr; }));
        // The page must have stopped moving before the picture and the position checks, or its
        // buttons would be measured on their way in.
        ASSERT_TRUE(host.pageAtRest());
        QNSheetView* page = host.topPage<QNSheetView>();
        keep(host.window.grab().toImage(), QStringLiteral("routine-calendars-%1").arg(look));
        expectInside(host.window, page);
        EXPECT_GE(textContrast(host.window, page->titleLabel()), 4.5);
        auto* holidays = page->findChild<QNSettingsToggle*>(QStringLiteral("holidays"));
        ASSERT_TRUE(holidays);
        // The toggles say which calendars are included, so the excluded one is off.
        EXPECT_FALSE(holidays->isOn());
        // Leaves the page by Cancel, so the test ends without asking for any change to the
        // calendars.
        host.click(page->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return host.navigation.pages().isEmpty(); }));
        // Stopped at the end of each pass, while the fakes, the pane and the folders still exist.
        module->deactivate();
    }
}
