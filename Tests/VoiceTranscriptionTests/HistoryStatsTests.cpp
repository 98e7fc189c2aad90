/*
 * Checks the statistics computed over dictation history, first from entries built in memory and
 * then from a JSON file. Entries built in memory go through the summarize helper, which passes a
 * fixed "today" and its own day function, so neither the clock nor the time zone can change a
 * result. The tests that read a file share a fixture with a temporary folder and a fixed "now",
 * which load takes in place of the clock. The rest cover the calendar arithmetic, the local day
 * under a changed TZ, and the text forms of the retention setting.
 */
#include "VoiceTranscription/Ondel/OndelHistoryStats.h"

#include "OndelTestSupport.h"

#include "Support/TestFolders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using R = OndelHistoryRetention;
constexpr qint64 day = 86'400'000;

// A null raw stands for "the same as the final text", so such an entry counts as unchanged. An
// empty raw that isn't null is kept as it is.
OndelHistoryEntry entry(QString finalText, quint64 audioMs = 0, std::optional<QString> app = std::nullopt,
                        QString raw = QString(), quint64 at = 0) {
    return OndelHistoryEntry{at, raw.isNull() ? finalText : raw, finalText, std::move(app), audioMs};
}

// The day of an entry is its millisecond time divided by a day: a calendar the test controls.
qint64 utcDay(quint64 ms) { return qint64(ms / quint64(day)); }

// Entries made without a time fall on day 0, a hundred days before the default today, so they
// never add to a streak by accident.
OndelHistoryStats summarize(const QList<OndelHistoryEntry>& entries, qint64 today = 100) {
    return OndelHistoryStats::summarize(entries, today, utcDay);
}

TEST(OndelHistoryStats, WordsAndChangesCountByCodePointsAndTrimmedBytes) {
    // The no-break space U+00A0 and the em space U+2003 separate words just as tabs and line
    // breaks do. A run of white space separates once, so "a  b\nc" is three words and not four.
    const struct {
        const char* label;
        QString text;
        qint64 words;
    } words[] = {
        {"only white space", QStringLiteral("\t\n\u00A0 \u2003"), 0},
        {"doubled spaces and a line break", QStringLiteral("a  b\nc"), 3},
        {"one word", QStringLiteral("word"), 1},
        {"empty", QString(), 0},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.label);
        EXPECT_EQ(OndelHistoryStats::wordCount(w.text), w.words);
    }
    // Raw and final text are compared exactly once both ends are trimmed. " hello " equals
    // "hello", while a second space inside "a b" is a change. Two blank texts both trim to nothing
    // and so count as unchanged.
    const struct {
        const char* label;
        QString raw;
        QString final;
        qint64 changed;
    } changes[] = {
        {"surrounding white space only", " hello ", "hello", 0},
        {"one letter's case", "hello", "Hello", 1},
        {"inner spacing", "a b", "a  b", 1},
        {"blank both", "  ", "\n", 0},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        // One entry is summarized for each case, so the count can only be 0 or 1.
        EXPECT_EQ(summarize({entry(c.final, 0, std::nullopt, c.raw)}).changedByOutput, c.changed);
    }
}

TEST(OndelHistoryStats, SpeedLeavesOutEntriesWithoutAudio) {
    // Sixty words with a space after the last one, which must not count as a further word.
    const QString sixty = QStringLiteral("w ").repeated(60);
    // Two entries of 60 words in 30 s each make 120 words in 60000 ms, so 120 a minute. The third
    // has 100 words but no audio: it raises the word total to 220, yet would make the speed 220 if
    // it were counted there.
    const OndelHistoryStats stats = summarize({entry(sixty, 30000), entry(sixty, 30000), entry(QStringLiteral("x ").repeated(100))});
    EXPECT_EQ(stats.wordsPerMinute, 120);
    EXPECT_EQ(stats.words, 220);
    EXPECT_EQ(stats.audioMs, 60000u);
    EXPECT_EQ(summarize({entry(QStringLiteral("w ").repeated(125), 60000)}).wordsPerMinute, 125);
    EXPECT_EQ(summarize({entry(QStringLiteral("a b c d e"), 120000)}).wordsPerMinute, 3) << "2.5 rounds up";
    // Five seconds of audio without a word is a speed of 0. The next line has words but no audio,
    // where there is no time to divide by.
    EXPECT_EQ(summarize({entry("", 5000)}).wordsPerMinute, 0);
    EXPECT_FALSE(summarize({entry("no audio")}).wordsPerMinute);
    // ~0ULL is the largest 64-bit value, so a plain sum with 5 would wrap round to 4.
    EXPECT_EQ(summarize({entry("a", ~0ULL), entry("b", 5)}).audioMs, ~0ULL) << "saturates";
}

TEST(OndelHistoryStats, StreaksAndActiveDays) {
    const auto on = [](std::initializer_list<qint64> days) {
        QList<OndelHistoryEntry> entries;
        // One hour into day d, so that utcDay gives d back: for 100 the time is 8,643,600,000 ms,
        // which divides to 100.
        for (qint64 d : days) entries.append(entry("x", 0, std::nullopt, QString(), quint64(d * day + 3600000)));
        return summarize(entries, 100);
    };
    // A streak may end today or yesterday, so days 99 and 98 still make 2 when today is 100, but
    // day 98 alone makes 0. In the first row day 98 is missing, which cuts day 97 off from the
    // streak though it remains an active day.
    const struct {
        const char* label;
        OndelHistoryStats stats;
        qint64 streak;
        qint64 active;
    } cases[] = {
        {"today, yesterday and three days ago", on({100, 99, 97}), 2, 3},
        {"yesterday and the day before", on({99, 98}), 2, 2},
        {"two days ago only", on({98}), 0, 1},
        {"twice today", on({100, 100}), 1, 1},
        {"nothing", on({}), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.stats.streakDays, c.streak);
        EXPECT_EQ(c.stats.activeDays, c.active);
    }
}

TEST(OndelHistoryStats, TopApplicationsByCountThenByBytes) {
    const auto apps = [](QList<std::pair<const char*, int>> counts) {
        QList<OndelHistoryEntry> entries;
        for (const auto& [name, n] : counts)
            for (int i = 0; i < n; ++i) entries.append(entry("x", 0, QString::fromUtf8(name)));
        return summarize(entries).topApps;
    };
    // Names are trimmed before they are counted, so "  Mail " joins the three of "Mail" to make 4
    // and moves it ahead of "Notes".
    EXPECT_EQ(apps({{"Mail", 3}, {"Notes", 3}, {"Safari", 5}, {"  Mail ", 1}}),
              (QList<OndelAppCount>{{"Safari", 5}, {"Mail", 4}, {"Notes", 3}}));
    // "Notes" is entered first here, so the result shows that a tie is settled by name and not by
    // order of appearance.
    EXPECT_EQ(apps({{"Notes", 2}, {"Mail", 2}}), (QList<OndelAppCount>{{"Mail", 2}, {"Notes", 2}}));
    EXPECT_EQ(apps({{"Mailbox", 2}, {"Mail", 2}}), (QList<OndelAppCount>{{"Mail", 2}, {"Mailbox", 2}})) << "a prefix first";
    EXPECT_EQ(apps({{"mail", 1}, {"Mail", 1}}).size(), 2) << "letter case counts";
    // Seven names go in and the list stops at five.
    EXPECT_EQ(apps({{"a", 7}, {"b", 6}, {"c", 5}, {"d", 4}, {"e", 3}, {"f", 2}, {"g", 1}}).size(), 5);
    EXPECT_TRUE(apps({{"   ", 3}}).isEmpty()) << "a blank name is no application";
}

TEST(OndelHistoryStats, ChangedPercentRoundsHalfUp) {
    const auto changed = [](int changedCount, int total) {
        OndelHistoryStats s;
        s.dictations = total;
        s.changedByOutput = changedCount;
        return s.changedPercent();
    };
    // 3 of 8 is 37.5 percent and goes up to 38, while 1 of 3 is 33.3 and goes down to 33.
    EXPECT_EQ(changed(3, 8), 38);
    EXPECT_EQ(changed(1, 3), 33);
    // Without dictations there is no total to divide by, so no percentage comes back.
    EXPECT_FALSE(changed(0, 0));
}

TEST(OndelHistoryStats, DaysFromCivil) {
    EXPECT_EQ(OndelHistoryStats::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(OndelHistoryStats::daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(OndelHistoryStats::daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(OndelHistoryStats::daysFromCivil(2024, 2, 29), 19782);
    // The calendar has a year 0 that starts on day -719528, so the last day of year -1 is one
    // less.
    EXPECT_EQ(OndelHistoryStats::daysFromCivil(-1, 12, 31), -719529);
}

struct HistoryFile : ::testing::Test {
    QTemporaryDir folder;
    // Built from folder, which therefore has to be declared first, as members are initialised in
    // the order of their declaration.
    QString file = folder.filePath("history.json");
    static constexpr qint64 now = 1'750'000'000'000; // June 2025

    void write(const QJsonArray& entries) { writeFileBytes(file, QJsonDocument(QJsonObject{{"entries", entries}}).toJson()); }
    // Raw and final text are the same, and the default text has two words, which lets a test work
    // out the word total from the number of entries kept.
    static QJsonObject at(qint64 ms, const QString& text = QStringLiteral("one two")) {
        return {{"timestamp_ms", ms}, {"raw_text", text}, {"final_text", text}, {"application", QJsonValue::Null}};
    }
};

TEST_F(HistoryFile, TheRetentionWindowKeepsEntriesFromItsCutOffOn) {
    // 2592000000 ms is 30 days of 86,400,000 ms, so the first entry lies exactly on the month's
    // cut-off and the second one millisecond before it. The other two are five days and half a day
    // old: a week keeps both, a day only the last.
    write({at(now - 2592000000LL), at(now - 2592000001LL), at(now - 5 * day), at(now - day / 2)});
    const struct {
        const char* label;
        std::optional<R> retention;
        qint64 dictations;
    } cases[] = {
        {"month: the cut-off millisecond counts, one earlier does not", R::month, 3},
        {"week", R::week, 2},
        {"day", R::day, 1},
        {"off counts everything", R::off, 4},
        {"forever", R::forEver, 4},
        {"no retention", std::nullopt, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(OndelHistoryStats::load(c.retention, now, file).dictations, c.dictations);
    }
    // With a now of 1000 ms the cut-off falls before 1970. It must not wrap round to a huge time,
    // which would drop everything.
    EXPECT_EQ(OndelHistoryStats::load(R::month, 1000, file).dictations, 4) << "a window longer than the time since 1970";
    EXPECT_EQ(OndelHistoryStats::load(R::month, now, file).words, 6);
}

TEST_F(HistoryFile, AnyMalformedEntryEmptiesTheWholeFile) {
    const QJsonObject good = at(now);
    // Each row breaks one rule. The first puts a good entry before the bad one, to show that the
    // good one isn't kept either.
    const struct {
        const char* label;
        QByteArray json;
    } cases[] = {
        {"a negative time", R"({"entries":[{"timestamp_ms":1,"raw_text":"a","final_text":"a"},{"timestamp_ms":-5,"raw_text":"a","final_text":"a"}]})"},
        {"a fractional time", R"({"entries":[{"timestamp_ms":1.5,"raw_text":"a","final_text":"a"}]})"},
        {"a time as text", R"({"entries":[{"timestamp_ms":"1","raw_text":"a","final_text":"a"}]})"},
        {"no final text", R"({"entries":[{"timestamp_ms":1,"raw_text":"a"}]})"},
        {"a number as text", R"({"entries":[{"timestamp_ms":1,"raw_text":2,"final_text":"a"}]})"},
        {"an application number", R"({"entries":[{"timestamp_ms":1,"raw_text":"a","final_text":"a","application":7}]})"},
        {"fractional audio", R"({"entries":[{"timestamp_ms":1,"raw_text":"a","final_text":"a","audio_ms":0.5}]})"},
        {"no entries", R"({"items":[]})"},
        {"not JSON", "entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFileBytes(file, c.json);
        EXPECT_EQ(OndelHistoryStats::load(R::off, now, file), OndelHistoryStats{});
    }
    writeFileBytes(file, R"({"entries":[{"timestamp_ms":1,"raw_text":"a","final_text":"a","application":null,"audio_ms":null,"extra":1}]})");
    EXPECT_EQ(OndelHistoryStats::load(R::off, now, file).dictations, 1) << "null optionals and other keys are fine";
    // A missing file gives the same blank result as a malformed one, and so does a valid file with
    // an empty list below.
    QFile::remove(file);
    EXPECT_EQ(OndelHistoryStats::load(R::off, now, file), OndelHistoryStats{});
    write({});
    const OndelHistoryStats empty = OndelHistoryStats::load(R::off, now, file);
    EXPECT_EQ(empty, OndelHistoryStats{});
    EXPECT_FALSE(empty.changedPercent());
}

TEST_F(HistoryFile, ATimeZoneChangeMovesEntriesNearMidnightToAnotherDay) {
    // qgetenv gives a null array when the variable isn't set, which tells "not set" from "set to
    // nothing" when it is put back below.
    const QByteArray saved = qgetenv("TZ");
    // 23:30 UTC on 15 June is the 15th in UTC and already the 16th in Tokyo.
    const qint64 ms = QDateTime(QDate(2025, 6, 15), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    qputenv("TZ", "UTC");
    // The C library takes up a changed TZ through tzset, so the call follows each change of the
    // variable.
    tzset();
    const qint64 utc = OndelHistoryStats::localDay(quint64(ms));
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    const qint64 tokyo = OndelHistoryStats::localDay(quint64(ms));
    // Put back before the expectations, so that later tests in this process get the zone they
    // started with.
    if (saved.isNull()) qunsetenv("TZ");
    else qputenv("TZ", saved);
    tzset();
    EXPECT_EQ(utc, OndelHistoryStats::daysFromCivil(2025, 6, 15));
    EXPECT_EQ(tokyo, utc + 1);
}

TEST(OndelHistoryRetention, RawValuesLabelsAndCases) {
    const struct {
        R retention;
        const char* raw;
        const char* label;
    } cases[] = {
        {R::off, "off", "Off"}, {R::day, "day", "24 hours"}, {R::week, "week", "7 days"},
        {R::month, "month", "30 days"}, {R::forEver, "forever", "Forever"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(OndelHistoryRetentions::rawValue(c.retention), c.raw);
        EXPECT_EQ(OndelHistoryRetentions::label(c.retention), c.label);
        EXPECT_EQ(OndelHistoryRetentions::fromRawValue(c.raw), c.retention);
    }
    // Raw values are matched with their letter case, so only "month" is known.
    EXPECT_FALSE(OndelHistoryRetentions::fromRawValue("Month"));
    // The table above has a row for each of the five, so a retention added to allCases fails here
    // until someone looks at this test.
    EXPECT_EQ(OndelHistoryRetentions::allCases().size(), 5);
}

} // namespace
