/*
 * Checks how a typed line is split into duration, end time, day, project and note, with a fixed
 * Vienna time passed to the parser as now. The tests are tables whose rows are parsed one by one
 * and compared with the expected texts. The fixture moves the process to another time zone and
 * back around each test, so a result that leaned on the local zone would come out hours off.
 */
#include "CommandPalette/Integrations/TimeTrackingParser.h"

#include "IntegrationTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The two names share no word beginning, so "rev" or "proj" picks exactly one of them.
const QList<TimeTrackingProject> projects{{"p1", "Project Alpha", "active", std::nullopt}, {"p2", "Review Board", "active", "ACME"}};

QDateTime vienna(const QDate& day, const QTime& time) { return QDateTime(day, time, QTimeZone(QByteArrayLiteral("Europe/Vienna"))); }

// The computer's zone is New York for these tests: every result must still be Vienna's wall clock.
class TimeTrackingParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldTZ = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        // Changing the variable alone is not enough: tzset makes the C library read TZ again.
        tzset();
    }
    void TearDown() override {
        // qgetenv gives an empty array for an unset variable, so an empty saved value is put back
        // by removing TZ.
        if (m_oldTZ.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", m_oldTZ);
        tzset();
    }
    QByteArray m_oldTZ;
};

struct Expected {
    const char* text;
    std::optional<int> minutes;
    const char* start;
    const char* end;
    std::optional<QString> note;
    // Both projects stay on offer unless the text picks one, so only rows that narrow the list, or
    // that state a problem after it, spell this out.
    QStringList candidateIds = {"p1", "p2"};
    std::optional<TimeTrackingParser::Problem> problem = std::nullopt;
};

TEST_F(TimeTrackingParserTest, EntriesAtTenPastTwoInVienna) {
    // Makes sure the zone change took effect. If both offsets were equal, the cases below would
    // also pass for a parser that uses the local zone.
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), QDateTime::currentDateTime().toTimeZone(TimeTrackingParser::viennaZone()).offsetFromUtc());
    using P = TimeTrackingParser::Problem;
    // Without a stated end, the entry ends at the current minute, so "30m" runs from 13:40 to
    // 14:10. "1.01h" is 60.6 minutes and rounds to 61. A space matters: "1h30" is 90 minutes,
    // while "1h 30" is 60 with the note "30". A bare "3" means 15:00, which is nearer to 14:10
    // than 03:00, but "03" is taken as written. "at" with no time after it stays in the note.
    // Without a usable duration, start and end are both the current minute.
    const Expected cases[] = {
        {"30m", 30, "13:40", "14:10", std::nullopt},
        {"1h30", 90, "12:40", "14:10", std::nullopt},
        {"1.5h", 90, "12:40", "14:10", std::nullopt},
        {"1,5 h", 90, "12:40", "14:10", std::nullopt},
        {"90", 90, "12:40", "14:10", std::nullopt},
        {"1:30", 90, "12:40", "14:10", std::nullopt},
        {"1 h 30 min", 90, "12:40", "14:10", std::nullopt},
        {"90 minuten", 90, "12:40", "14:10", std::nullopt},
        {"for 1h 30m", 90, "12:40", "14:10", std::nullopt},
        {"1std30", 90, "12:40", "14:10", std::nullopt},
        {"2 Stunden", 120, "12:10", "14:10", std::nullopt},
        {"1.01h", 61, "13:09", "14:10", std::nullopt},
        {"1h 30", 60, "13:10", "14:10", QStringLiteral("30")},
        {"30m 1h", 30, "13:40", "14:10", QStringLiteral("1h")},
        {"45 review", 45, "13:25", "14:10", std::nullopt, {"p2"}},
        {"1h rev", 60, "13:10", "14:10", std::nullopt, {"p2"}},
        {"1h proj notes here", 60, "13:10", "14:10", QStringLiteral("notes here"), {"p1"}},
        {"1h at 12 planning", 60, "11:00", "12:00", QStringLiteral("planning")},
        {"1h at 3", 60, "14:00", "15:00", std::nullopt},
        {"1h at 03", 60, "02:00", "03:00", std::nullopt},
        {"1h @9pm", 60, "20:00", "21:00", std::nullopt},
        {"1h at 9 pm", 60, "20:00", "21:00", std::nullopt},
        {"1h AT 9 PM", 60, "20:00", "21:00", std::nullopt},
        {"1h bis 17:30", 60, "16:30", "17:30", std::nullopt},
        {"1h until 12am", 60, "23:00", "00:00", std::nullopt},
        {"1h at home", 60, "13:10", "14:10", QStringLiteral("at home")},
        {"pr 1h", 60, "13:10", "14:10", QStringLiteral("pr")},
        {"24h", 1440, "14:10", "14:10", std::nullopt},
        {"0m", std::nullopt, "14:10", "14:10", std::nullopt, {"p1", "p2"}, P::durationOutOfRange},
        {"25h", std::nullopt, "14:10", "14:10", std::nullopt, {"p1", "p2"}, P::durationOutOfRange},
        {"1441", std::nullopt, "14:10", "14:10", std::nullopt, {"p1", "p2"}, P::durationOutOfRange},
        {"", std::nullopt, "14:10", "14:10", std::nullopt, {"p1", "p2"}, P::missingDuration},
        {"planning", std::nullopt, "14:10", "14:10", QStringLiteral("planning"), {"p1", "p2"}, P::missingDuration},
        {"1h30x", std::nullopt, "14:10", "14:10", QStringLiteral("1h30x"), {"p1", "p2"}, P::missingDuration},
        {"1.5.5h", std::nullopt, "14:10", "14:10", QStringLiteral("1.5.5h"), {"p1", "p2"}, P::missingDuration},
    };
    // The 37 seconds must not show up: the expected times are whole minutes counted from 14:10.
    const TimeTrackingParser parser(vienna(QDate(2026, 6, 15), QTime(14, 10, 37)));
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parser.parse(QString::fromUtf8(c.text), projects);
        EXPECT_EQ(r.durationMinutes, c.minutes);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.startTime, c.start);
        EXPECT_EQ(r.endTime, c.end);
        EXPECT_EQ(r.note, c.note);
        QStringList ids;
        for (const auto& p : r.candidates) ids << p.id;
        EXPECT_EQ(ids, c.candidateIds);
        // Padded HH:MM texts sort like times, so a start greater than the end means that midnight
        // lies between them, as with 23:00 to 00:00. A 24-hour entry has equal times and needs its
        // own condition.
        const bool startsYesterday = QString::fromUtf8(c.start) > QString::fromUtf8(c.end) ||
                                     (c.minutes == 1440);
        // The date is that of the start, not of the end.
        EXPECT_EQ(r.date, startsYesterday ? "2026-06-14" : "2026-06-15");
        EXPECT_EQ(r.dayLabel, startsYesterday ? std::optional<QString>("Yesterday") : std::nullopt);
    }
}

TEST_F(TimeTrackingParserTest, YesterdayTiesAndClockChanges) {
    struct Case {
        const char* label;
        QDateTime now;
        const char* text;
        const char* date;
        const char* start;
        const char* end;
        std::optional<QString> dayLabel;
    };
    // At 06:00, "12" could be midnight or noon, both six hours away; midnight wins, so the hour
    // starts at 23:00 the day before. "yesterday" sets the day of the end: 00:30 on 14 June less
    // one hour starts on 13 June, and the label follows the start. Durations are elapsed time, not
    // clock difference: in spring two hours before 04:00 is 01:00, and in autumn three hours
    // before 04:00 is 02:00. The missing 02:30 in spring becomes 03:00.
    const Case cases[] = {
        {"a tie goes to the morning", vienna(QDate(2026, 6, 15), QTime(6, 0)), "1h at 12", "2026-06-14", "23:00", "00:00", "Yesterday"},
        {"yesterday's evening", vienna(QDate(2026, 6, 15), QTime(14, 10, 37)), "Gestern 2h bis 18", "2026-06-14", "16:00", "18:00",
         "Yesterday"},
        {"two days back", vienna(QDate(2026, 6, 15), QTime(0, 30)), "yesterday 1h at 00:30", "2026-06-13", "23:30", "00:30", "13 Jun"},
        // Spring: 02:00 becomes 03:00 on 29 March 2026.
        {"spring gap", vienna(QDate(2026, 3, 29), QTime(10, 0)), "1h at 02:30", "2026-03-29", "01:00", "03:00", std::nullopt},
        {"across the spring change", vienna(QDate(2026, 3, 29), QTime(4, 0)), "2h", "2026-03-29", "01:00", "04:00", std::nullopt},
        // Autumn: 03:00 goes back to 02:00 on 25 October 2026; the first 02:30 counts.
        {"autumn repeat", vienna(QDate(2026, 10, 25), QTime(10, 0)), "30m at 02:30", "2026-10-25", "02:00", "02:30", std::nullopt},
        {"across the autumn change", vienna(QDate(2026, 10, 25), QTime(4, 0)), "3h", "2026-10-25", "02:00", "04:00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = TimeTrackingParser(c.now).parse(QString::fromUtf8(c.text), projects);
        EXPECT_EQ(r.date, c.date);
        EXPECT_EQ(r.startTime, c.start);
        EXPECT_EQ(r.endTime, c.end);
        EXPECT_EQ(r.dayLabel, c.dayLabel);
    }
}

TEST_F(TimeTrackingParserTest, NotesSubtitlesAndDurationTexts) {
    const TimeTrackingParser parser(vienna(QDate(2026, 6, 15), QTime(14, 10, 37)));
    const QString longNote = QString(600, QLatin1Char('x'));
    // A note is cut to 500 characters; the 600 here exceed that limit.
    EXPECT_EQ(parser.parse("1h " + longNote, {}).note->size(), 500);
    // With no projects to match, "review" stays in the note. The subtitle joins day, times and
    // note, and the next check shows that an absent day or note leaves no separator behind.
    EXPECT_EQ(parser.parse("yesterday 1h30 at 17:30 review", {}).subtitle(), "Yesterday · 16:00–17:30 · review");
    EXPECT_EQ(parser.parse("1h", {}).subtitle(), "13:10–14:10");
    // A project whose several words match is offered once; «proj» does not select «Subproject».
    const QList<TimeTrackingProject> wordy{{"p9", "Review reviews", "active", std::nullopt}, {"p8", "Subproject", "active", std::nullopt},
                                           {"p7", "Side-project", "active", std::nullopt}};
    EXPECT_EQ(parser.parse("1h rev", wordy).candidates, QList<TimeTrackingProject>{wordy[0]});
    // The hyphen in "Side-project" starts a new word, so "proj" matches there but not inside
    // "Subproject".
    EXPECT_EQ(parser.parse("1h proj", wordy).candidates, QList<TimeTrackingProject>{wordy[2]});
    // A zero part is left out, so 60 is "1 h" and 75 is "1 h 15 min". Hours are not turned into
    // days, and a negative value keeps its sign.
    const std::pair<int, const char*> texts[] = {{1, "1 min"}, {45, "45 min"}, {60, "1 h"}, {75, "1 h 15 min"}, {1440, "24 h"}, {-30, "-30 min"}};
    for (const auto& [minutes, text] : texts) EXPECT_EQ(TimeTrackingParser::Result::durationText(minutes), text);
}

} // namespace
