// The usage analytics page offscreen over a real events file: nothing until the background load arrives, then the
// empty state or the charts; the shortcuts card only with shortcut events; palette colours repeating after twelve;
// the export's file, its "Saved" subtitle and its failure in the HUD.
#include "Halden/Settings/Analytics/AnalyticsCharts.h"
#include "Halden/Settings/Analytics/AnalyticsView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/TestFolders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Member order carries the lifetimes here: config and eventsFile are built from folder, and view
// comes last so that it is destroyed first, while the analytics and config it holds raw pointers
// to are still alive.
struct AnalyticsFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QString eventsFile = folder.file(QStringLiteral("analytics.jsonl"));
    std::unique_ptr<UsageAnalytics> analytics;
    std::optional<QString> exportTarget;
    int panelsShown = 0;
    // A fixed clock, handed to the view by open(), so the day buckets end on 20 March 2024
    // whatever day the tests run.
    const QDateTime now{QDate(2024, 3, 20), QTime(15, 30)};
    std::unique_ptr<AnalyticsView> view;

    // With an empty list no events file is created at all, which gives the view the case of a
    // missing file. A test that needs today() for its timestamps constructs the fixture empty and
    // writes the file itself before open().
    explicit AnalyticsFixture(const QList<UsageAnalytics::AnalyticsEvent>& events = {}) {
        QByteArray lines;
        for (const auto& e : events) lines += UsageAnalytics::line(e.event, double(e.ts));
        if (!events.isEmpty()) writeFileBytes(eventsFile, lines);
        analytics = std::make_unique<UsageAnalytics>(eventsFile, [] { return true; }, 3600 * 1000);
        exportTarget = folder.file(QStringLiteral("export.json"));
    }
    // Shows the view and waits for its background load, so afterwards the accessors reflect the
    // loaded events. Events that should appear have to be in the file or recorded before this
    // call.
    void open() {
        AnalyticsView::Environment environment;
        environment.analytics = analytics.get();
        environment.config = &config;
        environment.installedAppName = [](const QString&) { return std::nullopt; };
        // Reads exportTarget when the panel is asked for, not when the view is built, so a test
        // can change the answer after open(). A nullopt stands for a cancelled panel.
        environment.chooseExportFile = [this](QWidget*) {
            ++panelsShown;
            return exportTarget;
        };
        environment.now = [this] { return now; };
        view = std::make_unique<AnalyticsView>(environment);
        view->resize(720, 560);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return view->isLoaded(); }));
    }
    // Seconds since the epoch for a local time on the fixture's day. The default noon lies before
    // the clock's 15:30, so such an event is not in the future.
    qint64 today(QTime time = QTime(12, 0)) const { return QDateTime(now.date(), time).toSecsSinceEpoch(); }
    QString exportSubtitle() const { return view->exportRow()->label()->subtitleLabel()->text(); }
};

// Builds its own view instead of calling open(), because open() returns only after the load and
// the state before it could no longer be seen.
TEST(AnalyticsView, ShowsNothingUntilTheEventsArrive) {
    AnalyticsFixture f({{QStringLiteral("palette.timer.x"), 5}});
    AnalyticsView::Environment environment;
    environment.analytics = f.analytics.get();
    environment.config = &f.config;
    environment.installedAppName = [](const QString&) { return std::nullopt; };
    AnalyticsView view(environment);
    view.show();
    // These three checks must directly follow show(), before the wait below. The missing empty
    // state matters as much as the missing export row: a page still loading must not claim that
    // there are no events.
    EXPECT_FALSE(view.isLoaded());
    EXPECT_EQ(view.exportRow(), nullptr);
    EXPECT_EQ(view.emptyState(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return view.isLoaded(); }));
    EXPECT_NE(view.exportRow(), nullptr);
    EXPECT_EQ(view.sheet()->titleLabel()->text(), QStringLiteral("Usage Analytics"));
    EXPECT_EQ(view.sheet()->cancelButton()->text(), QStringLiteral("Done"));
    // The sheet has one button: the cancel button takes the label "Done", and there is no save
    // button.
    EXPECT_EQ(view.sheet()->saveButton(), nullptr);
}

TEST(AnalyticsView, NoEventsShowOnlyTheExportCardAndTheEmptyState) {
    AnalyticsFixture f;
    f.open();
    ASSERT_NE(f.view->emptyState(), nullptr);
    EXPECT_TRUE(f.view->summaryCards().isEmpty());
    EXPECT_EQ(f.view->activityChart(), nullptr);
    EXPECT_EQ(f.view->donut(), nullptr);
    EXPECT_EQ(f.exportSubtitle(), QStringLiteral("Save all recorded events as JSON."));
    // Export still writes an empty array.
    f.view->exportAnalytics();
    auto parsed = Json::parse(readFileBytes(*f.exportTarget));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isArray());
    EXPECT_TRUE(parsed->toArray().isEmpty());
}

// Both ids start with "palette.", so there is nothing for the shortcuts card to list. Timestamp 0
// also shows that events far older than the chart's days still bring up the cards and charts.
TEST(AnalyticsView, OnlyPaletteEventsLeaveOutTheShortcutsCard) {
    AnalyticsFixture f({{QStringLiteral("palette.quorlin.settings.open"), 0}, {QStringLiteral("palette.timer.x"), 0}});
    f.open();
    EXPECT_EQ(f.view->emptyState(), nullptr);
    EXPECT_EQ(f.view->summaryCards().size(), 4);
    EXPECT_NE(f.view->activityChart(), nullptr);
    EXPECT_NE(f.view->actionsList(), nullptr);
    EXPECT_EQ(f.view->shortcutsCard(), nullptr);
    EXPECT_NE(f.view->donut(), nullptr);
    EXPECT_NE(f.view->recentEvents(), nullptr);
}

TEST(AnalyticsView, ASingleEventToday) {
    AnalyticsFixture f;
    // Written after UsageAnalytics was constructed but before the view loads, so the event is read
    // from the file at load time.
    writeFileBytes(f.eventsFile, UsageAnalytics::line(QStringLiteral("shortcut.window.leftHalf"), double(f.today())));
    f.open();
    QStringList values;
    for (AnalyticsSummaryCard* card : f.view->summaryCards()) values << card->title() + u'=' + card->value();
    // One event over one tracked day gives an average of 1 / 1, shown with one decimal.
    EXPECT_EQ(values, (QStringList{QStringLiteral("Total Events=1"), QStringLiteral("Unique Actions=1"),
                                   QStringLiteral("Days Tracked=1"), QStringLiteral("Daily Average=1.0")}));
    ActivityChart* chart = f.view->activityChart();
    ASSERT_EQ(chart->buckets().size(), 14);
    // Bucket 13 is today, the last of 14. Bars scale to the busiest day, so a single event already
    // reaches full height, while the 13 empty days keep the minimum height instead of vanishing.
    EXPECT_EQ(chart->barHeight(13), ActivityChart::maxBarHeight);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(chart->barHeight(i), ActivityChart::minBarHeight);
    EXPECT_EQ(chart->helpText(13), QStringLiteral("1 events on ") + chart->buckets().last().label);
    // The only category takes the whole circle: from -90 to 270 is 360 degrees.
    EXPECT_EQ(f.view->donut()->slices(), (QList<UsageStatistics::DonutSlice>{{-90, 270}}));
    EXPECT_EQ(f.view->legend()->rowCount(), 1);
    EXPECT_EQ(f.view->legend()->shareText(0), QStringLiteral("(100%)"));
    UsageBarList* actions = f.view->actionsList();
    // The width left for bars once the name column, the count column and 16 more are taken off.
    // The largest entry fills it exactly; the check that it is positive keeps the equality from
    // passing on a list without room for bars.
    const qreal full = actions->width() - UsageBarList::nameColumn - UsageBarList::countColumn - 16;
    EXPECT_GT(full, 0);
    EXPECT_DOUBLE_EQ(actions->barWidth(0), full);
    ASSERT_NE(f.view->shortcutsList(), nullptr);
    EXPECT_EQ(f.view->shortcutsList()->entries().first().name, QStringLiteral("Window Left Half"));
}

// Timestamps 1000 and 2000 are minutes after the start of 1970, far outside the 14 days up to the
// fixture's date. With every bucket at zero there is no busiest day to scale by, and each bar must
// still come out at the minimum height.
TEST(AnalyticsView, OldEventsLeaveTheActivityFlatButCountElsewhere) {
    AnalyticsFixture f({{QStringLiteral("palette.timer.x"), 1000}, {QStringLiteral("palette.timer.y"), 2000}});
    f.open();
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(f.view->activityChart()->barHeight(i), ActivityChart::minBarHeight);
        EXPECT_TRUE(f.view->activityChart()->helpText(i).startsWith(QStringLiteral("0 events on ")));
    }
    EXPECT_EQ(f.view->actionsList()->entries().size(), 2);
}

TEST(AnalyticsView, TwentyCategoriesRepeatTheTwelveColoursAndListEight) {
    QList<UsageAnalytics::AnalyticsEvent> events;
    // Module i gets i + 1 events, from 1 for module00 to 20 for module19, 210 in all, so no two
    // categories tie.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k <= i; ++k) events.append({QStringLiteral("palette.module%1.go").arg(i, 2, 10, QLatin1Char('0')), 0});
    AnalyticsFixture f(events);
    f.open();
    EXPECT_EQ(f.view->donut()->slices().size(), 20);
    EXPECT_EQ(f.view->legend()->rowCount(), 8);
    // The slices add up from -90 through 360 degrees, so the last must end at 270 even after
    // twenty shares have been summed; the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(f.view->donut()->slices().last().endAngle, 270);
    // Index 12 gives the colour of index 0 again, 13 that of 1, and so on. The set below then
    // shows that the colours within one round all differ.
    for (int i = 0; i < QNChartPalette::size; ++i)
        EXPECT_EQ(QNChartPalette::color(i + QNChartPalette::size, f.view.get()), QNChartPalette::color(i, f.view.get()));
    QSet<QRgb> distinct;
    for (int i = 0; i < QNChartPalette::size; ++i) distinct.insert(QNChartPalette::color(i, f.view.get()).rgba());
    EXPECT_EQ(distinct.size(), QNChartPalette::size);
}

TEST(AnalyticsView, LongNamesAreShortenedInTheMiddle) {
    // 6 + 80 + 4 = 90 characters, too long for the name column. Both ends must survive, with the
    // ellipsis U+2026 in between.
    const QString action = QStringLiteral("begin-") + QString(80, u'x') + QStringLiteral("-end");
    AnalyticsFixture f({{QStringLiteral("palette.timer.") + action, 0}});
    f.open();
    const QString shown = f.view->actionsList()->shownName(0);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("timer: begin"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-end"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST(AnalyticsView, ExportWritesTheEventsInLoadOrderAndSaysSavedForTwoSeconds) {
    // The file holds timestamp 20 before 10, so an export sorted by time would swap the first two
    // entries.
    AnalyticsFixture f({{QStringLiteral("shortcut.b"), 20}, {QStringLiteral("shortcut.a"), 10}});
    // Recorded through the service rather than written to the file by the test; it has to follow
    // the two events already there.
    f.analytics->recordEvent(QStringLiteral("palette.quorlin.settings.open"));
    f.open();
    f.view->exportAnalytics();
    EXPECT_EQ(f.panelsShown, 1);
    EXPECT_TRUE(f.view->exportDone());
    EXPECT_EQ(f.exportSubtitle(), QStringLiteral("Saved"));
    const QByteArray written = readFileBytes(*f.exportTarget);
    auto parsed = Json::parse(written);
    ASSERT_TRUE(parsed && parsed->isArray());
    const QJsonArray array = parsed->toArray();
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[0].toObject(), (QJsonObject{{QStringLiteral("event"), QStringLiteral("shortcut.b")}, {QStringLiteral("ts"), 20}}));
    EXPECT_EQ(array[1].toObject().value(QStringLiteral("event")).toString(), QStringLiteral("shortcut.a"));
    // Only the name is compared, since the test does not choose this event's timestamp.
    EXPECT_EQ(array[2].toObject().value(QStringLiteral("event")).toString(), QStringLiteral("palette.quorlin.settings.open"));
    EXPECT_LT(written.indexOf("\"event\""), written.indexOf("\"ts\"")); // sorted keys
    EXPECT_TRUE(written.contains('\n'));                                // pretty-printed
    // The wait allows twice the two seconds, so a slow machine does not fail it.
    ASSERT_TRUE(waitUntil([&] { return !f.view->exportDone(); }, 4000));
    EXPECT_EQ(f.exportSubtitle(), QStringLiteral("Save all recorded events as JSON."));
}

TEST(AnalyticsView, ACancelledPanelStaysSilentAndAFailedWriteSaysSo) {
    AnalyticsFixture f({{QStringLiteral("shortcut.b"), 20}});
    f.open();
    // The HUD is shared by the whole process, so a known message is put there first. If it is
    // still showing after the cancelled export, nothing was reported.
    HaldenHUD::shared().showSuccess(QStringLiteral("before"));
    f.exportTarget = std::nullopt;
    f.view->exportAnalytics();
    EXPECT_FALSE(f.view->exportDone());
    EXPECT_EQ(HaldenHUD::shared().hudState().message(), QStringLiteral("before"));

    // A folder that cannot exist: its parent is a file.
    writeFileBytes(f.folder.file(QStringLiteral("plain")), "x");
    f.exportTarget = f.folder.file(QStringLiteral("plain/halden-analytics.json"));
    f.view->exportAnalytics();
    EXPECT_FALSE(f.view->exportDone());
    EXPECT_EQ(f.exportSubtitle(), QStringLiteral("Save all recorded events as JSON."));
    EXPECT_TRUE(HaldenHUD::shared().hudState().message().startsWith(QStringLiteral("Couldn't export analytics: ")))
        << HaldenHUD::shared().hudState().message().toStdString();
    // Longer than the prefix alone, so some reason must follow it.
    EXPECT_GT(HaldenHUD::shared().hudState().message().size(), QStringLiteral("Couldn't export analytics: ").size());
}

TEST(AnalyticsView, DoneDismissesThePage) {
    AnalyticsFixture f;
    f.open();
    int dismissed = 0;
    // The action is attached to the view, and a real click on the sheet's button has to reach it
    // exactly once.
    qnSetSheetDismiss(f.view.get(), QNSheetDismissAction{[&] { ++dismissed; }});
    QTest::mouseClick(f.view->sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
}

} // namespace
