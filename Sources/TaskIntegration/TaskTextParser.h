#pragma once

#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskModel.h"

#include <QString>
#include <QStringList>

#include <optional>

// Turns one line of English text (with a few Dutch time words) into a task to create: a command prefix,
// a priority, a reminder lead, an effort, a due day and a time of day are recognised and removed, and the
// rest is the title. Stateless; the caller passes the moment and the calendar.
namespace TaskTextParser {

struct ParsedTime {
    int hour = 0;   // 0 to 23, after any am/pm conversion
    int minute = 0; // 0 to 59
    bool isAmbiguous = false; // written as 1 to 11 without a suffix: the afternoon hour is a candidate too
};

// None when the text is blank or no title is left.
std::optional<TaskInput> parse(const QString& text, const QDateTime& now, const TaskCalendar& calendar);

// A task only when a dictated sentence starts with a plain request to create one.
std::optional<TaskInput> obviousDictationTask(const QString& text, const QDateTime& now, const TaskCalendar& calendar);
std::optional<TaskInput> obviousDictationTask(const QString& text); // now, in the user's calendar

// The steps, each changing the working text in place.
void stripCommandPrefix(QString& text);
std::optional<TaskPriority> parsePriority(QString& text);
std::optional<qint64> parseReminderLead(QString& text);
std::optional<QDateTime> parseRelativeClockDeadline(QString& text, const QDateTime& now, const TaskCalendar& calendar);
std::optional<qint64> parseEffort(QString& text);
std::optional<QDateTime> parseRelativeDate(QString& text, const QDateTime& now, const TaskCalendar& calendar);
std::optional<QDateTime> parseNumericDate(QString& text, const TaskCalendar& calendar);
std::optional<ParsedTime> parseTime(QString& text, bool allowBare);

// The groups of the first match (entry 0 the whole match; empty for groups that took no part), after removing
// the match from the text; none without a match.
std::optional<QStringList> removeFirstMatch(const QString& pattern, QString& text);
std::optional<QDateTime> nextOccurrence(const ParsedTime& time, const QDateTime& after, const TaskCalendar& calendar);
QString cleanedTitle(const QString& text);

} // namespace TaskTextParser
