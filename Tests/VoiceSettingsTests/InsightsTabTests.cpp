// The insights tab: texts by retention, the figures of the rows, and the loads on showing and on a new revision.
#include "Halden/Settings/Voice/OndelInsightsTab.h"

#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include "VoiceSettingsSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace IM = OndelInsightsModel;
namespace R = EngineReplies;
using Retention = std::optional<OndelHistoryRetention>;

// Checks the model functions on fixed values first, then a real OndelInsightsTabView over a store
// and a temporary history file. In the fixture tests, writeHistory fills the file and refresh
// brings the store up to date; makeTab then shows the tab and waits for its first load. The loader
// reads the file through OndelHistoryStats::load with the retention the tab hands it, and the
// tests read the resulting card rows as "title=value" texts. A shared hold flag can stall the
// loader, which lets a test look at the tab while new figures are still on their way.
TEST(OndelInsightsModel, RetentionTexts) {
    const struct {
        Retention retention;
        const char* empty;
        const char* footer;
    } cases[] = {
        {OndelHistoryRetention::off, "History is turned off in Engine Settings",
         "The engine isn't keeping a history, so there is nothing to add up."},
        {OndelHistoryRetention::day, "Stats appear after your first dictation",
         "Adds up dictations from the last 24 hours. Change how long it keeps them in Engine Settings."},
        {OndelHistoryRetention::week, "Stats appear after your first dictation",
         "Adds up dictations from the last 7 days. Change how long it keeps them in Engine Settings."},
        {OndelHistoryRetention::month, "Stats appear after your first dictation",
         "Adds up dictations from the last 30 days. Change how long it keeps them in Engine Settings."},
        {OndelHistoryRetention::forEver, "Stats appear after your first dictation",
         "Adds up every dictation the engine has kept. Change how long it keeps them in Engine Settings."},
        {std::nullopt, "Stats appear after your first dictation",
         "Adds up the dictations the engine has kept. Change how long it keeps them in Engine Settings."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IM::emptySubtitle(c.retention), QString(c.empty));
        EXPECT_EQ(IM::footer(c.retention), QString(c.footer));
    }
}

TEST(OndelInsightsModel, RetentionFromTheSetting) {
    const auto s = [](OndelSettingValue v) { return std::optional<OndelSetting>(OndelSetting{"history_retention", "choice", v, {}, true, {}}); };
    EXPECT_EQ(IM::retention(s(OndelSettingValue::string("week"))), OndelHistoryRetention::week);
    EXPECT_EQ(IM::retention(s(OndelSettingValue::string("forever"))), OndelHistoryRetention::forEver);
    // The match is case-sensitive. An unknown word, a value that is not a string and a missing
    // setting all give no retention, the case for which RetentionTexts expects the footer without
    // a time span.
    EXPECT_FALSE(IM::retention(s(OndelSettingValue::string("Week"))));
    EXPECT_FALSE(IM::retention(s(OndelSettingValue::boolean(true))));
    EXPECT_FALSE(IM::retention(std::nullopt));
}

TEST(OndelInsightsModel, Durations) {
    const struct {
        quint64 ms;
        const char* text;
    } cases[] = {{0, "0s"}, {999, "0s"}, {59'000, "59s"}, {60'000, "1m"}, {3'599'000, "59m 59s"}, {3'600'000, "1h"},
                 {3'720'000, "1h 2m"}, {3'601'000, "1h"}, {90'061'000, "25h 1m"}};
    // Parts are cut off, not rounded, and zero parts are dropped: 999 ms is "0s" and 60'000 is
    // "1m". From one hour on the seconds disappear, so 3'601'000 (1 h 0 m 1 s) is "1h". Hours do
    // not roll over into days: 90'061'000 is "25h 1m".
    for (const auto& c : cases) EXPECT_EQ(IM::duration(c.ms), QString(c.text)) << c.ms;
}

TEST(OndelInsightsModel, OverviewRows) {
    OndelHistoryStats stats;
    stats.dictations = 3;
    stats.words = 1200;
    // 3'720'000 ms are 62 minutes, shown as "1h 2m".
    stats.audioMs = 3'720'000;
    stats.wordsPerMinute = 140;
    // One changed dictation out of three gives the 33% of the "Edited by AI" row.
    stats.changedByOutput = 1;
    stats.streakDays = 1;
    stats.activeDays = 1;
    QStringList shown;
    // Each row becomes one string, so a single comparison covers order, icon, title, value and
    // subtitle; "-" stands for a row without a subtitle.
    for (const IM::StatRow& r : IM::overview(stats)) shown << r.icon + "|" + r.title + "|" + r.value + "|" + r.subtitle.value_or("-");
    EXPECT_EQ(shown, (QStringList{
                         "mic|Dictations|3|-",
                         "text.word.spacing|Words|1200|-",
                         "speedometer|Words per Minute|140|-",
                         "clock|Audio Time|1h 2m|-",
                         "sparkles|Edited by AI|33%|Dictations whose text differs from the transcript",
                         "flame|Daily Streak|1 day|1 active day in total",
                     }));
    // With a count of two, both the streak and its subtitle must switch to the plural.
    stats.streakDays = 2;
    stats.activeDays = 2;
    stats.wordsPerMinute.reset();
    const QList<IM::StatRow> two = IM::overview(stats);
    EXPECT_EQ(two[2].value, "\u2013") << "no audio";
    EXPECT_EQ(two[5].value, "2 days");
    EXPECT_EQ(two[5].subtitle, "2 active days in total");
}

namespace {

// The tab on a store, loading from a history file of its own.
struct InsightsFixture : StoreFixture {
    // Must stay declared before file, whose initializer calls folder.filePath; members are
    // initialized in declaration order.
    QTemporaryDir folder;
    QString file = folder.filePath("history.json");
    std::unique_ptr<OndelInsightsTabView> tab;
    // While set, loads wait before reading the file.
    std::shared_ptr<std::atomic<bool>> hold = std::make_shared<std::atomic<bool>>(false);

    // The order matters. Hold is released first, because a load still looping on it would make
    // waitForDone block forever. The pool is drained before the members go, so that no load is
    // reading the history file when the temporary folder is removed.
    ~InsightsFixture() override {
        *hold = false;
        tab.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    // The tuple holds the time in ms, the raw text, the final text, the application and the audio
    // length in ms. Without an application the key is left out of the object instead of being
    // written as null.
    void writeHistory(const QList<std::tuple<qint64, QString, QString, std::optional<QString>, quint64>>& entries) {
        QJsonArray a;
        for (const auto& [ts, raw, final, app, audio] : entries) {
            // The cast is needed because QJsonValue has no constructor for an unsigned 64-bit
            // number.
            QJsonObject o{{"timestamp_ms", ts}, {"raw_text", raw}, {"final_text", final}, {"audio_ms", qint64(audio)}};
            if (app) o.insert("application", *app);
            a.append(o);
        }
        writeFileBytes(file, QJsonDocument(QJsonObject{{"entries", a}}).toJson());
    }
    // Call it after the history file is written and the store refreshed, since the first load
    // starts from that state. The ASSERT inside leaves just this helper, so a test that goes on
    // must check the card it needs itself.
    void makeTab() {
        const QString path = file;
        // The loader captures the path and the shared flag by value and not the fixture, so a load
        // on another thread touches no fixture member.
        tab = std::make_unique<OndelInsightsTabView>(*store, [path, hold = hold](const Retention& retention) {
            while (*hold) QThread::msleep(5);
            return OndelHistoryStats::load(retention, QDateTime::currentMSecsSinceEpoch(), path);
        });
        tab->show();
        // Tests read the rows right after this wait, so loads() may rise only once the figures of
        // that load are on show.
        ASSERT_TRUE(waitUntil([&] { return tab->loads() >= 1; }));
    }
    // The cast is unchecked: pass rows whose trailing widget is a QNLabel, as in the overview and
    // top app rows.
    QStringList values(const QList<QNSettingsRow*>& rows) const {
        QStringList out;
        for (QNSettingsRow* r : rows) out << r->label()->titleLabel()->text() + "=" + static_cast<QNLabel*>(r->trailing())->text();
        return out;
    }
};

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

// No history file is written here, so the load also covers a missing file.
TEST_F(InsightsFixture, NoHistoryShowsTheEmptyCardWithTheFooter) {
    scriptEngine({R::setting("history_retention", "off")});
    refresh();
    makeTab();
    ASSERT_TRUE(tab->emptyCard());
    EXPECT_FALSE(tab->overviewCard());
    EXPECT_FALSE(tab->topAppsCard());
    EXPECT_EQ(tab->footerText()->label()->text(), "The engine isn't keeping a history, so there is nothing to add up.");
    QList<QNSettingsRow*> rows = tab->emptyCard()->findChildren<QNSettingsRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->label()->titleLabel()->text(), "No Dictations Yet");
    EXPECT_EQ(rows[0]->label()->subtitleLabel()->text(), "History is turned off in Engine Settings");
}

TEST_F(InsightsFixture, EntriesAreCountedWithinTheRetentionAndFiveAppsListed) {
    QList<std::tuple<qint64, QString, QString, std::optional<QString>, quint64>> entries;
    const char* apps[] = {"Mail", "Editor", "Chat", "Terminal", "Browser", "Notes", "Calendar"};
    // App i gets i + 1 entries, from Mail with 1 to Calendar with 7, which makes 28 in total. The
    // counts all differ, so the ranking has no ties, and the oldest of these entries is 67 seconds
    // old.
    for (int i = 0; i < 7; ++i)
        for (int n = 0; n <= i; ++n) entries.append({now() - 1000 * (i * 10 + n + 1), "one two", "one two", QString(apps[i]), 0});
    // Two days old, so outside the "day" retention; if it were counted, the total would be 29.
    entries.append({now() - 2LL * 86'400'000, "old entry", "old entry", QString("Old"), 0});
    writeHistory(entries);
    scriptEngine({R::setting("history_retention", "day")});
    refresh();
    makeTab();
    ASSERT_TRUE(tab->overviewCard());
    EXPECT_EQ(values(tab->overviewRows()).first(), "Dictations=28") << "the entry older than a day is left out";
    // The entries carry no audio, so there is no speed to work out and the row shows a dash.
    EXPECT_EQ(values(tab->overviewRows())[2], "Words per Minute=\u2013");
    // Editor with 2 and Mail with 1 fall off the end of the list of five.
    EXPECT_EQ(values(tab->topAppRows()), (QStringList{"Calendar=7", "Notes=6", "Browser=5", "Terminal=4", "Chat=3"}));
    EXPECT_EQ(tab->footerText()->label()->text(),
              "Adds up dictations from the last 24 hours. Change how long it keeps them in Engine Settings.");
}

TEST_F(InsightsFixture, NoApplicationNamesShowNoTopApps) {
    // The final text differs from the raw text in the one entry, hence 1 of 1, or 100%, edited.
    writeHistory({{now() - 5000, "a", "b", std::nullopt, 30'000}});
    refresh();
    makeTab();
    ASSERT_TRUE(tab->overviewCard());
    EXPECT_FALSE(tab->topAppsCard());
    EXPECT_EQ(values(tab->overviewRows())[4], "Edited by AI=100%");
}

TEST_F(InsightsFixture, ANewRevisionLoadsAgainAndTheOldFiguresStayMeanwhile) {
    writeHistory({{now() - 5000, "a", "a", QString("Mail"), 1000}});
    refresh();
    makeTab();
    EXPECT_EQ(values(tab->overviewRows()).first(), "Dictations=1");
    writeHistory({{now() - 5000, "a", "a", QString("Mail"), 1000}, {now() - 4000, "b", "b", QString("Mail"), 1000}});
    // The count is taken, and the loader held, before the refresh; otherwise the new load could
    // finish first and the wait below would never see a rise.
    const int loads = tab->loads();
    *hold = true;
    refresh();
    // Runs the event loop for a moment, so that a tab that cleared or replaced its figures too
    // early would show it.
    QTest::qWait(50);
    EXPECT_EQ(values(tab->overviewRows()).first(), "Dictations=1") << "until the new figures are ready";
    *hold = false;
    ASSERT_TRUE(waitUntil([&] { return tab->loads() > loads; }));
    EXPECT_EQ(values(tab->overviewRows()).first(), "Dictations=2");
}
