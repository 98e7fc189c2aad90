// Settings > BetterDisplay on a real display (openbox on Xvfb), in the dark and the light appearance: the pane,
// the profile editor and the schedule editor opened by clicks as a person makes them; their texts readable and
// their controls inside the window. The pictures are written to $QUORLIN_SCREENS_DIR when it is set.
#include "BetterDisplayIntegration/BetterDisplayClient.h"
#include "Halden/Settings/Display/BetterDisplayPane.h"
#include "Halden/Settings/Display/ProfileEditorSheet.h"
#include "Halden/Settings/Display/ScheduleEditorSheet.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "SettingsHost.h"
#include "Support/Contrast.h"
#include "Support/FakeDisplayUtility.h"

#include <gtest/gtest.h>

namespace {

// Without the variable this does nothing. The result of the save is ignored and the folder is not
// created, so a wrong folder gives no pictures but fails no test.
void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORLIN_SCREENS_DIR");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every visible button lies inside the window.
void expectInside(const QWidget& window, const QWidget* root) {
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // Hidden buttons and those with no width yet have no meaningful place to check.
        if (!button->isVisibleTo(&window) || button->width() == 0) continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        // In a window 500 high, a button at y 480 that is 40 high ends at 519 and is skipped,
        // whatever its x.
        if (at.bottom() > window.height()) continue; // below the fold of a scrolling page
        EXPECT_TRUE(window.rect().contains(at)) << button->metaObject()->className() << " at " << at.x() << "," << at.y();
    }
}

// Takes the picture from the whole window, so the text is measured on the background really
// painted behind it. The widget must be a descendant of the window, as mapTo requires; the cast is
// there because grab is not const.
double textContrast(const QWidget& window, const QWidget* widget) {
    const QImage image = const_cast<QWidget&>(window).grab().toImage();
    return Contrast::ofRenderedText(image, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
}

} // namespace

TEST(BetterDisplayPaneX11, PaneAndEditorsInBothAppearances) {
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        const char* look = appearance == QNAppearance::dark ? "dark" : "light";
        SCOPED_TRACE(look);
        TemporaryAppFolder folder;
        ConfigManager config(folder.path());
        // This schedule is also the value expected after the schedule editor's Save at the end of
        // the round.
        config.updateConfig([](HaldenConfig& c) {
            c.betterDisplay.enabled = true;
            c.betterDisplay.schedules = {{"S1", "evening", 18, 0, "DELL U2720Q", true}};
        });
        auto utility = std::make_shared<FakeDisplayUtility>(DisplayUtility::Location{"/usr/local/bin/betterdisplaycli",
                                                                                     DisplayUtility::Transport::outsideTool});
        // Set before the client and the pane exist, so the first status check already finds the
        // answer.
        utility->answer("get -proAvailable", QStringLiteral("on"));
        BetterDisplayClient client{{utility}};
        // Declared after the configuration and the client, so at the end of each round the host is
        // destroyed before the objects its pane was built on.
        SettingsHost host;
        // The appearance is forced before the pane is made, so the pane is never shown in another
        // one.
        AppearanceService::forceAppearance(&host.window, appearance);
        auto* pane = new BetterDisplayPane(config, client);
        ASSERT_TRUE(host.show(pane));
        // The status has to be settled as well as available before the picture is taken and the
        // rows are used.
        ASSERT_TRUE(waitUntil([&] { return !pane->status().isChecking && pane->status().isAvailable(); }));
        QTest::qWait(100);
        keep(host.window.grab().toImage(), QStringLiteral("display-pane-%1").arg(look));
        expectInside(host.window, pane);
        // The cast is unchecked: it relies on profileRow giving a QNSettingsRow, and on the row
        // for "evening" being there.
        auto* evening = static_cast<QNSettingsRow*>(pane->profileRow("evening"));
        EXPECT_GE(textContrast(host.window, evening->label()->titleLabel()), 4.5);

        host.click(evening->findChild<QNSettingsEditButton*>());
        ASSERT_TRUE(waitUntil([&] { return host.topPage<ProfileEditorSheet>() != nullptr; }));
        QTest::qWait(350); // the page's entry
        ProfileEditorSheet* profile = host.topPage<ProfileEditorSheet>();
        keep(host.window.grab().toImage(), QStringLiteral("display-profile-sheet-%1").arg(look));
        expectInside(host.window, profile);
        EXPECT_GE(textContrast(host.window, profile->titleLabel()), 4.5);
        EXPECT_GE(textContrast(host.window, profile->saveButton()), 4.5);
        host.click(profile->cancelButton());
        // The editor has to be gone before the next click, which goes to a row of the pane beneath
        // it.
        ASSERT_TRUE(waitUntil([&] { return host.navigation.pages().isEmpty(); }));

        host.click(pane->scheduleRow("S1")->findChild<QNSettingsEditButton*>());
        ASSERT_TRUE(waitUntil([&] { return host.topPage<ScheduleEditorSheet>() != nullptr; }));
        // The editor counts as the top page before its entry has ended; a picture taken earlier
        // could catch it half faded and spoil the contrast measured below.
        QTest::qWait(350);
        ScheduleEditorSheet* schedule = host.topPage<ScheduleEditorSheet>();
        keep(host.window.grab().toImage(), QStringLiteral("display-schedule-sheet-%1").arg(look));
        expectInside(host.window, schedule);
        EXPECT_GE(textContrast(host.window, schedule->titleLabel()), 4.5);
        host.click(schedule->saveButton());
        ASSERT_TRUE(waitUntil([&] { return host.navigation.pages().isEmpty(); }));
        // Saving an untouched editor must write back the same entry, field for field, with its id
        // and its enabled state.
        EXPECT_EQ(config.config().betterDisplay.schedules.first(), (DisplayScheduleEntry{"S1", "evening", 18, 0, "DELL U2720Q", true}));
    }
}
