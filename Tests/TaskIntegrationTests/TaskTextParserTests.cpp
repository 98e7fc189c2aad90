/*
 * Turns free text into tasks and checks the parts of the result: title, due moment, priority,
 * estimate and reminder lead. A table of phrases goes through parse() with a given current time in
 * the Amsterdam test calendar, so that relative words such as tomorrow have one right answer.
 * Smaller tests cover text that leaves no title, a time that a clock change skips, and dictation,
 * which accepts less than parse(). The last test calls the parsing helpers directly, because they
 * cut what they match out of the string they are given.
 */
#include "TaskIntegration/TaskTextParser.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

namespace {

using TaskTest::local;

// Rows fill these fields by position, so a new field in the middle shifts the rows below. An
// optional left out or given as {} means that the phrase must not set that value.
struct ParseCase {
    const char* text;
    const char* title;
    QDateTime due;
    // False marks a date without a time; due then holds noon of that day.
    bool dueHasTime;
    std::optional<TaskPriority> priority = std::nullopt;
    // Whole minutes: 1.5 hours gives 90, and 0.2 min gives 1, not 0.
    std::optional<qint64> estimate = std::nullopt;
    std::optional<qint64> lead = std::nullopt;
    // A row can move the clock: at 10:00 "at 3" means 15:00 the same day, at 16:00 it means 03:00
    // the next day. Once a day is named, as in "tomorrow at 3", the hour is taken as written.
    QDateTime now = local(2025, 3, 12, 10, 0); // Wednesday
};

// Rejected phrases differ in what stays behind: 30.02.2025 remains in the title, while 13pm and
// 24:10 are cut out and the task falls back to noon today without a time.
TEST(TaskTextParser, RecognisesPhrasesAndKeepsTheRestAsTitle) {
    const QList<ParseCase> cases{
        {"Buy milk", "Buy milk", local(2025, 3, 12, 12, 0), false},
        {"task call mom tomorrow at 5pm", "call mom", local(2025, 3, 13, 17, 0), true},
        {"Call Ann tomorrow at 3", "Call Ann", local(2025, 3, 13, 3, 0), true},
        {"Call at 3", "Call", local(2025, 3, 12, 15, 0), true},
        {"Call at 3", "Call", local(2025, 3, 13, 3, 0), true, {}, {}, {}, local(2025, 3, 12, 16, 0)},
        {"Standup at 9am", "Standup", local(2025, 3, 13, 9, 0), true},
        {"Standup at 9:15", "Standup", local(2025, 3, 12, 21, 15), true}, // 1 to 11 without a suffix is ambiguous
        {"Dentist friday om 9 uur", "Dentist", local(2025, 3, 14, 9, 0), true},
        {"Standup wednesday", "Standup", local(2025, 3, 19, 12, 0), false},
        {"Standup next wednesday", "Standup", local(2025, 3, 19, 12, 0), false},
        {"Report due 31.03.2025", "Report", local(2025, 3, 31, 12, 0), false},
        {"Pay invoice 30.02.2025", "Pay invoice 30.02.2025", local(2025, 3, 12, 12, 0), false},
        {"Rent 03.04.2025", "Rent", local(2025, 4, 3, 12, 0), false},
        {"remind me 3 days before tax return on 2025-04-30", "tax return", local(2025, 4, 30, 12, 0), false, {}, {}, 3},
        {"p2 write tests estimated 1.5 hours remind 2 days early", "write tests", local(2025, 3, 12, 12, 0), false,
         TaskPriority::normal, 90, 2},
        {"Review PR takes 20 min p1", "Review PR", local(2025, 3, 12, 12, 0), false, TaskPriority::high, 20},
        {"Stretch 0.2 min", "Stretch", local(2025, 3, 12, 12, 0), false, {}, 1},
        {"Call Bob in 1.5 hours", "Call Bob", local(2025, 3, 12, 11, 30), true},
        {"Ping in 0 min", "Ping", local(2025, 3, 12, 10, 0), true},
        {"Submit form due in 3 days", "Submit form", local(2025, 3, 15, 12, 0), false},
        {"Review in 2 weeks", "Review", local(2025, 3, 26, 12, 0), false},
        {"Renew in 1 month", "Renew", local(2025, 4, 12, 12, 0), false},
        {"Flight 14:30 tomorrow", "Flight", local(2025, 3, 13, 14, 30), true},
        {"Flight 14:30", "Flight 14:30", local(2025, 3, 12, 12, 0), false},
        {"Decide on budget 9.30", "Decide on budget", local(2025, 3, 12, 21, 30), true},
        {"Lunch at 13pm", "Lunch", local(2025, 3, 12, 12, 0), false},
        {"Late at 24:10", "Late", local(2025, 3, 12, 12, 0), false},
        {"Buy sun cream", "Buy cream", local(2025, 3, 16, 12, 0), false},
        {"create a task to update the docs urgent", "update the docs", local(2025, 3, 12, 12, 0), false, TaskPriority::high},
        {"  Remind me to water plants low priority!  ", "water plants", local(2025, 3, 12, 12, 0), false, TaskPriority::low},
        {"Breakfast at 12am tomorrow", "Breakfast", local(2025, 3, 13, 0, 0), true},
        {"Today: write   the\tplan, today", "write the plan, today", local(2025, 3, 12, 12, 0), false},
    };
    const TaskCalendar calendar = TaskTest::calendar();
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto input = TaskTextParser::parse(QString::fromUtf8(c.text), c.now, calendar);
        ASSERT_TRUE(input);
        EXPECT_EQ(input->title, QString::fromUtf8(c.title));
        // QDateTime compares moments, so the parser's result may be in another time zone than
        // local() uses; the message converts it to the calendar's zone to be readable.
        EXPECT_EQ(input->dueAt, c.due) << input->dueAt->toTimeZone(calendar.timeZone()).toString(Qt::ISODate).toStdString();
        EXPECT_EQ(input->dueHasTime, c.dueHasTime);
        EXPECT_EQ(input->priority, c.priority);
        EXPECT_EQ(input->estimatedMinutes, c.estimate);
        EXPECT_EQ(input->remindDaysBefore, c.lead);
        EXPECT_FALSE(input->notes || input->source || input->externalId || input->blockedByTaskId);
    }
}

// "task at 5pm" loses both its prefix and its time, so a phrase that is understood completely
// still makes no task.
TEST(TaskTextParser, NothingLeftForATitleGivesNone) {
    const TaskCalendar calendar = TaskTest::calendar();
    for (const char* text : {"tomorrow at 5", "   ", "", "urgent!", "task at 5pm"})
        EXPECT_FALSE(TaskTextParser::parse(QString::fromUtf8(text), local(2025, 3, 12, 10, 0), calendar)) << text;
}

TEST(TaskTextParser, ATimeInAClockGapMovesToTheFirstMomentAfterIt) {
    // 30 March 2025: clocks in Amsterdam jump from 02:00 to 03:00.
    const auto input = TaskTextParser::parse("Backup at 2:30", local(2025, 3, 30, 1, 0), TaskTest::calendar());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->dueAt, local(2025, 3, 30, 3, 0));
}

// A date alone is not enough here: the same sentence gives a task with the prefix and none without
// it, though parse() takes text without a prefix.
TEST(TaskTextParser, DictationNeedsAnObviousPrefix) {
    const TaskCalendar calendar = TaskTest::calendar();
    const QDateTime now = local(2025, 3, 12, 10, 0);
    const auto task = TaskTextParser::obviousDictationTask("I want to create a task to call the bank tomorrow", now, calendar);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, "call the bank");
    EXPECT_EQ(task->dueAt, local(2025, 3, 13, 12, 0));
    EXPECT_FALSE(TaskTextParser::obviousDictationTask("Call the bank tomorrow", now, calendar));
    EXPECT_EQ(TaskTextParser::obviousDictationTask("  Remind me to stretch ", now, calendar)->title, "stretch");
}

TEST(TaskTextParser, RemovedMatchesStayRemovedWhenRejected) {
    QString text = QStringLiteral("Dinner at 25:00 with Sam");
    EXPECT_FALSE(TaskTextParser::parseTime(text, false));
    EXPECT_EQ(TaskTextParser::cleanedTitle(text), "Dinner with Sam");
    // The assignment yields text itself, so the function edits this variable and the check below
    // sees the rest.
    const auto groups = TaskTextParser::removeFirstMatch(QStringLiteral("(a)|(b)"), text = "xbx");
    ASSERT_TRUE(groups);
    // The whole match comes first, then the groups; group 1 took no part and is an empty string,
    // which keeps group 2 at index 2.
    EXPECT_EQ(*groups, (QStringList{"b", "", "b"}));
    EXPECT_EQ(text, "xx");
}

} // namespace
