// The Advanced pane offscreen: the usage analytics switch and the rows it reveals, and the dashboard opened as a
// page of the settings window's page stack.
#include "Halden/Settings/Advanced/AdvancedPane.h"
#include "Halden/Settings/Analytics/AnalyticsView.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct AdvancedFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    UsageAnalytics analytics{folder.file(QStringLiteral("analytics.jsonl")), [] { return true; }, 3600 * 1000};
    QNSettingsPageNavigation navigation;
    std::unique_ptr<AdvancedPane> pane;

    AdvancedFixture() {
        AdvancedPane::Environment environment;
        environment.analytics = &analytics;
        environment.analyticsPage.installedAppName = [](const QString&) { return std::nullopt; };
        pane = std::make_unique<AdvancedPane>(config, environment);
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(800, 900);
        pane->show();
    }
};

TEST(AdvancedPane, AnalyticsRowsShowOnlyWhileRecordingIsOn) {
    AdvancedFixture f;
    EXPECT_EQ(f.pane->pane()->titleLabel()->text(), QStringLiteral("Advanced"));
    EXPECT_TRUE(f.pane->pane()->isFullWidth());
    EXPECT_FALSE(f.pane->analyticsToggle()->isOn());
    EXPECT_TRUE(f.pane->analyticsRows()->isHidden());

    QTest::mouseClick(f.pane->analyticsToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().general.enableAnalytics);
    ASSERT_TRUE(waitUntil([&] { return f.pane->analyticsRows()->isVisible(); }));
    EXPECT_EQ(f.pane->dataPathLabel()->toolTip(), f.folder.file(QStringLiteral("analytics.jsonl")));

    // A change made elsewhere shows here.
    f.config.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = false; });
    EXPECT_FALSE(f.pane->analyticsToggle()->isOn());
    EXPECT_TRUE(f.pane->analyticsRows()->isHidden());
}

TEST(AdvancedPane, ViewAnalyticsPushesTheDashboard) {
    AdvancedFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.general.enableAnalytics = true; });
    f.analytics.recordEvent(QStringLiteral("palette.quorlin.settings.open"));
    QTest::mouseClick(f.pane->viewAnalyticsRow(), Qt::LeftButton);
    ASSERT_EQ(f.navigation.pages().size(), 1);
    auto* view = qobject_cast<AnalyticsView*>(f.navigation.pages().first().content.data());
    ASSERT_NE(view, nullptr);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->isLoaded(); }));
    EXPECT_EQ(view->statistics().events().size(), 1);
    // "Done" closes the page.
    QTest::mouseClick(view->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_FALSE(f.pane->analyticsPage()->isPresented());
}

TEST(AdvancedPane, IsTheAdvancedSectionsPane) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::advanced, {config, {}}));
    EXPECT_NE(qobject_cast<AdvancedPane*>(pane.get()), nullptr);
}

} // namespace
