// The usage dashboard's logic without a screen: the human name and category of raw event names, the day buckets
// in the local time zone, days tracked and the daily average, the top lists, the donut's angles and legend shares,
// the recent events, and reading the events file in the background after the writes asked for before.
#include "Halden/Settings/Analytics/UsageStatistics.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "Support/TestFolders.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Event = UsageStatistics::Event;

// The names the events can resolve to: two launcher bindings, one folder shortcut and one custom
// AI action. The folder sits under finder, not the launcher, yet shortcut.appLauncher.f1 must
// still find it, so launcher events are looked up in both lists.
UsageStatistics::Naming naming() {
    HaldenConfig config;
    AppLauncherBinding editor;
    editor.id = QStringLiteral("b1");
    editor.bundleId = QStringLiteral("org.example.Editor.desktop");
    editor.displayName = QStringLiteral("My Editor");
    AppLauncherBinding browser;
    browser.id = QStringLiteral("b2");
    browser.bundleId = QStringLiteral("firefox-esr.desktop");
    browser.displayName = QStringLiteral("Firefox");
    config.applicationLauncher.bindings = {editor, browser};
    AppLauncherBinding downloads;
    downloads.id = QStringLiteral("f1");
    downloads.folderPath = QStringLiteral("~/Downloads");
    downloads.displayName = QStringLiteral("Downloads");
    config.finder.folderShortcuts = {downloads};
    CustomAIAction summarise;
    summarise.id = QStringLiteral("custom.summarise");
    summarise.displayName = QStringLiteral("Summarise Politely");
    config.aiProcessing.customActions = {summarise};
    // Stands in for the installed applications and knows a single id. It covers bindings no longer
    // in the configuration: the calculator's id still gives "Open Calculator", while gone.desktop
    // gets nullopt and ends as the plain "Open App".
    return UsageStatistics::Naming::from(config, [](const QString& id) -> std::optional<QString> {
        if (id == QLatin1String("org.gnome.Calculator.desktop")) return QStringLiteral("Calculator");
        return std::nullopt;
    });
}

// Each raw name is a dotted path whose first piece picks the rule and whose second usually picks
// the category. Ids, file paths and search queries can contain dots themselves, so the rest cannot
// be taken as one piece: in palette.webSearch.web.open.google.secret query the site is kept and
// the query dropped. Empty pieces are ignored, so shortcut..window..leftHalf. reads like
// shortcut.window.leftHalf.
TEST(UsageNames, EveryRawNameReadsAsAPersonWould) {
    const struct {
        const char* raw;
        const char* name;
        const char* category;
    } cases[] = {
        // window actions in and out of the table
        {"shortcut.window.leftHalf", "Window Left Half", "Window Management"},
        {"shortcut.window.rightTwoThirds", "Window Right Two-Thirds", "Window Management"},
        {"shortcut.window.moveToNextSpace", "Window Move To Next Space", "Window Management"},
        // clipboard slots and unknown ids
        {"shortcut.clipboard.directPaste.3", "Quick Paste Slot 3", "Clipboard"},
        {"shortcut.clipboard.pasteReverse.2", "Reverse Paste Slot 2", "Clipboard"},
        {"shortcut.clipboard.togglePalette", "Open Clipboard", "Clipboard"},
        {"shortcut.clipboard.paste.7", "Clipboard Paste", "Clipboard"},
        {"shortcut.clipboard.frobnicate", "Clipboard: frobnicate", "Clipboard"},
        // file manager actions in this desktop's words, as the shortcut settings name them
        {"shortcut.finder.copyPath", "Copy Path from File Manager", "File Manager Actions"},
        {"shortcut.finder.closeAllFinderWindows", "Close All File Manager Windows", "File Manager Actions"},
        {"shortcut.finder.mystery", "File Manager: mystery", "File Manager Actions"},
        {"shortcut.palette.toggle", "Toggle Palette", "Command Palette"},
        // launcher bindings present, found by bundle id, deleted but installed, deleted and gone
        {"shortcut.appLauncher.b1", "Open My Editor", "App Launcher"},
        {"shortcut.appLauncher.f1", "Open Downloads", "App Launcher"},
        {"shortcut.appLauncher.firefox-esr.desktop", "Open Firefox", "App Launcher"},
        {"shortcut.appLauncher.org.gnome.Calculator.desktop", "Open Calculator", "App Launcher"},
        {"shortcut.appLauncher.gone.desktop", "Open App", "App Launcher"},
        // custom AI actions
        {"shortcut.custom.summarise", "Summarise Politely", "AI Processing"},
        {"palette.aiTextProcessing.custom.summarise", "Summarise Politely", "AI Processing"},
        {"palette.aiTextProcessing.ai.chat.42", "AI Chat", "AI Processing"},
        {"palette.aiTextProcessing.ai.correct", "AI Action", "AI Processing"},
        {"shortcut.someBinding", "someBinding", "Other"},
        // GitHub
        {"palette.github.github.commit.me/repo", "Git Commit & Push", "GitHub"},
        {"palette.github.github.open-local.repo", "Open Local Repo", "GitHub"},
        {"palette.github.github.blame.x", "GitHub: github.blame.x", "GitHub"},
        {"palette.github", "GitHub", "GitHub"},
        // web search with and without a site; the query never shows
        {"palette.webSearch.web.open.stack overflow.how do i", "Web Search (Stack Overflow)", "Web Search"},
        {"palette.webSearch.web.open.google.secret query", "Web Search (Google)", "Web Search"},
        {"palette.webSearch.web.open", "Web Search: web.open", "Web Search"},
        // paths with dots, modules without a display name
        {"palette.fileSearch.file.open./home/u/notes.v2.tar.gz", "Open File", "fileSearch"},
        {"palette.fileSearch.file.folder./home/u/a.b", "Open Folder", "fileSearch"},
        {"palette.timer.start.5m", "timer: start.5m", "timer"},
        {"palette.quorlin.settings.open", "Open Settings", "System"},
        {"palette.whatsapp.whatsapp.open.4917012", "Open WhatsApp Chat", "WhatsApp"},
        {"palette.clipboardManager.clipboard.pin.9", "Clipboard Pin", "Clipboard"},
        // the launcher's palette items read as their shortcuts
        {"palette.applicationLauncher.appLauncher.b2", "Open Firefox", "App Launcher"},
        {"palette.applicationLauncher.finder.copyPath", "Copy Path from File Manager", "App Launcher"},
        // names without enough pieces, other first pieces, repeated dots
        {"shortcut", "shortcut", "Other"},
        {"palette", "palette", "Other"},
        {"launch", "launch", "Other"},
        {"custom.thing", "custom.thing", "Other"},
        {"shortcut..window..leftHalf.", "Window Left Half", "Window Management"},
        {".palette.timer..start", "timer: start", "timer"},
    };
    const UsageStatistics::Naming n = naming();
    for (const auto& c : cases) {
        // Adds the raw name to a failure in either expectation below, which by themselves would
        // show just the two differing texts.
        SCOPED_TRACE(c.raw);
        const QString raw = QString::fromUtf8(c.raw);
        EXPECT_EQ(UsageStatistics::computeHumanName(raw, n).toStdString(), c.name);
        EXPECT_EQ(UsageStatistics::computeModuleCategory(raw, n).toStdString(), c.category);
    }
}

// The instance is built with a naming and later asked without one, so its answers must come from
// the naming given at construction, both for loaded events and for names it has not met.
TEST(UsageNames, CachedNamesFollowTheConfigurationOfTheirLoad) {
    UsageStatistics::Naming n = naming();
    const UsageStatistics stats({{QStringLiteral("shortcut.appLauncher.b1"), 10}}, n);
    EXPECT_EQ(stats.humanName(QStringLiteral("shortcut.appLauncher.b1")), QStringLiteral("Open My Editor"));
    // A name not loaded is computed on demand with the same naming.
    EXPECT_EQ(stats.humanName(QStringLiteral("shortcut.window.center")), QStringLiteral("Window Center"));
    // This event was not loaded either, and a module without a display name falls back to its raw
    // id as the category.
    EXPECT_EQ(stats.category(QStringLiteral("palette.timer.x")), QStringLiteral("timer"));
}

// Holds a fixed present moment that the tests pass to dailyCounts and summary themselves, so the
// figures do not depend on the day or hour of the run.
class UsageFigures : public ::testing::Test {
protected:
    // Half past three in the afternoon, local time.
    const QDateTime now{QDate(2024, 3, 20), QTime(15, 30)};
    // Steps back by calendar days in local time, not by blocks of 86400 seconds, so a clock change
    // in between cannot push an event into a neighbouring day. Noon as the default keeps events
    // away from midnight, and a negative count gives a day in the future.
    qint64 at(int daysAgo, QTime time = QTime(12, 0)) const {
        return QDateTime(now.date().addDays(-daysAgo), time).toSecsSinceEpoch();
    }
    UsageStatistics stats(const QList<Event>& events) const { return UsageStatistics(events, naming()); }
};

// Checks both edges of the window. Of the seven events four are counted: two today, one yesterday
// and one 13 days back. The events from 14 and 400 days ago and from tomorrow fall outside and
// must not be folded into the first or last bucket.
TEST_F(UsageFigures, FourteenCalendarDaysEndingToday) {
    const qint64 midnightToday = now.date().startOfDay().toSecsSinceEpoch();
    const UsageStatistics s = stats({
        {QStringLiteral("a"), midnightToday},       // exactly midnight: today
        {QStringLiteral("a"), midnightToday - 1},   // a second before: yesterday
        {QStringLiteral("a"), at(0, QTime(15, 0))},
        {QStringLiteral("a"), at(13, QTime(0, 0))}, // the oldest day of the window
        {QStringLiteral("a"), at(14, QTime(23, 59, 59))},
        {QStringLiteral("a"), at(-1)},              // tomorrow
        {QStringLiteral("a"), at(400)},
    });
    const QList<UsageStatistics::DayBucket> buckets = s.dailyCounts(14, now);
    ASSERT_EQ(buckets.size(), 14);
    // The expected label goes through the same default locale as the user would see, so the
    // comparison also holds where the locale writes other digits.
    EXPECT_EQ(buckets.last().label, QLocale().toString(now.date(), QStringLiteral("MM/dd")));
    EXPECT_EQ(buckets.first().label, QLocale().toString(now.date().addDays(-13), QStringLiteral("MM/dd")));
    QList<qint64> counts;
    for (const auto& b : buckets) counts.append(b.count);
    EXPECT_EQ(counts, (QList<qint64>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
}

TEST_F(UsageFigures, DaysTrackedAndDailyAverage) {
    // No full day has passed since the only event, but the count is held to at least 1, so the
    // average is 1 / 1 and not a division by zero.
    const UsageStatistics one = stats({{QStringLiteral("a"), now.toSecsSinceEpoch()}});
    EXPECT_EQ(one.summary(now).daysTracked, 1);
    EXPECT_EQ(one.summary(now).dailyAverageText, QStringLiteral("1.0"));

    QList<Event> spread;
    spread.append({QStringLiteral("a"), at(10)});
    // The 24 events land on days 0 to 9, which leaves the single event of 10 days ago as the
    // oldest. The average is then 25 / 10 = 2.5, over elapsed days and not over days that had
    // events.
    for (int i = 0; i < 24; ++i) spread.append({QStringLiteral("b"), at(i % 10)});
    const UsageStatistics::Summary s = stats(spread).summary(now);
    EXPECT_EQ(s.totalEvents, 25);
    EXPECT_EQ(s.daysTracked, 10);
    EXPECT_EQ(s.dailyAverageText, QStringLiteral("2.5"));

    // Yesterday evening is one calendar day back: still 1.
    EXPECT_EQ(stats({{QStringLiteral("a"), at(1, QTime(23, 0))}}).summary(now).daysTracked, 1);

    // A timestamp of 0 must not be taken for a start in 1970, which would spread the average over
    // decades. The span counts as 0 days and the average reads 0.0, although the other event has a
    // usable time.
    const UsageStatistics::Summary zero = stats({{QStringLiteral("a"), 0}, {QStringLiteral("b"), at(3)}}).summary(now);
    EXPECT_EQ(zero.daysTracked, 0);
    EXPECT_EQ(zero.dailyAverageText, QStringLiteral("0.0"));
}

TEST_F(UsageFigures, UniqueActionsCountHumanNamesNotRawNames) {
    // Two raw names that read alike count once.
    const UsageStatistics s = stats({{QStringLiteral("shortcut.clipboard.paste.1"), at(0)},
                                     {QStringLiteral("shortcut.clipboard.paste.2"), at(0)},
                                     {QStringLiteral("palette.quorlin.settings.open"), at(0)}});
    // Two and not three, because the slot number is dropped from clipboard.paste names: paste.1
    // and paste.2 both become "Clipboard Paste" and share one entry with the count 2.
    EXPECT_EQ(s.summary(now).uniqueActions, 2);
    ASSERT_FALSE(s.mostUsedActions().isEmpty());
    EXPECT_EQ(s.mostUsedActions().first(), (UsageStatistics::CountedEntry{QStringLiteral("Clipboard Paste"), 2}));
}

TEST_F(UsageFigures, TopListsAreCutAndSortedByCount) {
    // The two lists have different limits: 10 for actions and 8 for shortcuts.
    QList<Event> events;
    // Twelve palette actions used 1..12 times and nine window shortcuts used 1..9 times.
    for (int i = 1; i <= 12; ++i)
        for (int k = 0; k < i; ++k) events.append({QStringLiteral("palette.timer.t%1").arg(i), at(0)});
    for (int i = 1; i <= 9; ++i)
        for (int k = 0; k < i; ++k) events.append({QStringLiteral("shortcut.window.custom%1").arg(i), at(0)});
    const UsageStatistics s = stats(events);
    const auto actions = s.mostUsedActions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_EQ(actions.first(), (UsageStatistics::CountedEntry{QStringLiteral("timer: t12"), 12}));
    // Shortcuts count as actions too, so the merged counts run 12, 11, 10, 9, 9, 8, 8, 7, 7, 6.
    // The order within a tie is left open, hence a comparison that permits equal neighbours.
    for (int i = 1; i < actions.size(); ++i) EXPECT_GE(actions[i - 1].count, actions[i].count);
    const auto shortcuts = s.mostUsedShortcuts();
    ASSERT_EQ(shortcuts.size(), 8);
    EXPECT_EQ(shortcuts.first(), (UsageStatistics::CountedEntry{QStringLiteral("Window Custom9"), 9}));
    // Nine shortcuts cut to eight lose the one used once, so the list ends at 2. The category
    // totals below are taken before such cuts: 1 + ... + 12 = 78 and 1 + ... + 9 = 45.
    EXPECT_EQ(shortcuts.last().count, 2);
    // Every category remains.
    EXPECT_EQ(s.usageByModule(), (QList<UsageStatistics::CountedEntry>{{QStringLiteral("timer"), 78},
                                                                        {QStringLiteral("Window Management"), 45}}));
    // The shortcut list takes names that begin with shortcut, so palette events alone leave it
    // empty.
    EXPECT_TRUE(stats({{QStringLiteral("palette.timer.x"), at(0)}}).mostUsedShortcuts().isEmpty());
}

TEST(UsageDonut, SlicesAndLegendShares) {
    using S = UsageStatistics::DonutSlice;
    // Angles are in degrees and begin at -90, with each slice starting where the one before ended.
    // For {2, 1, 1} the total is 4, so the first slice spans 2 / 4 of 360 = 180 degrees, from -90
    // to 90, and the other two take 90 each.
    EXPECT_EQ(UsageStatistics::donutSlices({2, 1, 1}), (QList<S>{{-90, 90}, {90, 180}, {180, 270}}));
    EXPECT_EQ(UsageStatistics::donutSlices({5}), (QList<S>{{-90, 270}}));
    EXPECT_TRUE(UsageStatistics::donutSlices({}).isEmpty());
    // With a total of 0 every slice has no width, and all of them stay at the starting angle.
    EXPECT_EQ(UsageStatistics::donutSlices({0, 0}), (QList<S>{{-90, -90}, {-90, -90}}));
    EXPECT_EQ(UsageStatistics::legendPercent(2, 4), 50);
    EXPECT_EQ(UsageStatistics::legendPercent(1, 4), 25);
    EXPECT_EQ(UsageStatistics::legendPercent(1, 3), 33);
    // As doubles, 29 / 100 * 100 comes out just below 29, and cutting off the fraction would show
    // 28.
    EXPECT_EQ(UsageStatistics::legendPercent(29, 100), 29); // no floating-point shortfall
    // A total of 0 must still give a number and not divide by zero.
    EXPECT_EQ(UsageStatistics::legendPercent(1, 0), 100);
}

// Of n0 to n59 the last fifty are n10 to n59, shown in reverse. Times rise along with the list
// position, so this does not settle whether position or time decides when the two disagree.
TEST_F(UsageFigures, RecentEventsAreTheLastFiftyNewestFirst) {
    QList<Event> events;
    for (int i = 0; i < 60; ++i) events.append({QStringLiteral("palette.timer.n%1").arg(i), at(0) + i});
    const auto recent = stats(events).recentEvents();
    ASSERT_EQ(recent.size(), 50);
    EXPECT_EQ(recent.first().name, QStringLiteral("timer: n59"));
    EXPECT_EQ(recent.first().ts, at(0) + 59);
    EXPECT_EQ(recent.last().name, QStringLiteral("timer: n10"));
    EXPECT_EQ(stats(events.mid(0, 3)).recentEvents().size(), 3);
}

// The wording follows the user's locale, so the check avoids the hour, which may appear as 14 or
// as 2. Minutes and seconds are enough to show that seconds are included.
TEST(UsageTimes, ShortDateAndTimeWithSeconds) {
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString text = UsageStatistics::formatTimestamp(moment.toSecsSinceEpoch());
    EXPECT_TRUE(text.startsWith(QLocale().toString(moment.date(), QLocale::ShortFormat))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("07:09"))) << text.toStdString();
}

// Events come from three places: lines already in the file, a flush that may still be running, and
// one recorded after it. The read has to wait for the last two and must not report either of them
// twice.
TEST(UsageLoading, TheBackgroundReadSeesEveryEventOnce) {
    TemporaryAppFolder folder;
    const QString file = folder.file(QStringLiteral("analytics.jsonl"));
    // Of the five lines two count. Text that is not JSON, an event without ts and a blank line are
    // skipped without ending the read, so c after them is still found.
    writeFileBytes(file, QByteArrayLiteral("{\"event\":\"a\",\"ts\":1}\nnot json\n{\"event\":\"b\"}\n\n{\"event\":\"c\",\"ts\":3}\n"));
    UsageAnalytics analytics(file, [] { return true; }, 3600 * 1000);
    analytics.recordEvent(QStringLiteral("d"));
    analytics.flush(); // in flight on the write queue
    analytics.recordEvent(QStringLiteral("e"));
    QObject context;
    std::optional<QStringList> names;
    // The first function turns the events into the result type, and the second receives that
    // result later. It writes to the local names, which stays empty until then and serves as the
    // signal to wait for.
    analytics.loadEventsInBackground<QStringList>(
        &context,
        [](QList<UsageAnalytics::AnalyticsEvent> events) {
            QStringList out;
            for (const auto& e : events) out << e.event;
            return out;
        },
        [&](QStringList result) { names = result; });
    ASSERT_TRUE(waitUntil([&] { return names.has_value(); }));
    EXPECT_EQ(*names, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
}

} // namespace
