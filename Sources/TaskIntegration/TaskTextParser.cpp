/*
 * Reads a task out of a line of text by a chain of regular expressions that each cut their match
 * out of one shared working string, so what no step claims becomes the title. parse() drops a
 * command prefix and hands over to parseAfterPrefix(), which runs the steps in a fixed order and
 * combines their results into one due moment. The order matters, because a later pattern could
 * claim words meant for an earlier one. Dictated text enters through obviousDictationTask(), which
 * demands a known opening first. The only state kept between calls is the compiled expressions.
 */
#include "TaskIntegration/TaskTextParser.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TaskTextParser {

namespace {

// The first match wins, so the forms ending in "to " must stand before the shorter ones: with
// "create a task " tried first, "create a task to call Sam" would leave "to call Sam".
const QStringList commandPrefixes{
    QStringLiteral("task "),          QStringLiteral("create a task to "), QStringLiteral("add a task to "),
    QStringLiteral("make a task to "), QStringLiteral("create a task "),    QStringLiteral("add a task "),
    QStringLiteral("make a task "),    QStringLiteral("remind me to "),
};

// Lacks the bare "task " of the typed commands, so a dictated sentence that merely begins with
// that word is not turned into a task. Longer forms come first here too.
const QStringList dictationPrefixes{
    QStringLiteral("i want to create a task to "), QStringLiteral("i want to add a task to "),
    QStringLiteral("i want to make a task to "),   QStringLiteral("i need to create a task to "),
    QStringLiteral("i need to add a task to "),    QStringLiteral("i need to make a task to "),
    QStringLiteral("create a task to "),           QStringLiteral("add a task to "),
    QStringLiteral("make a task to "),             QStringLiteral("create a task "),
    QStringLiteral("add a task "),                 QStringLiteral("make a task "),
    QStringLiteral("remind me to "),
};

// Unit and amount each bring exactly one capturing group, so in the patterns built from them the
// amount is group 1 and the unit group 2. minutesOf() tells hours by the first letter, which a new
// unit would have to respect.
const QString unitPattern = QStringLiteral("(minutes?|mins?|hours?|hrs?)");
const QString amountPattern = QStringLiteral("(\\d{1,3}(?:\\.\\d+)?)");

const QString reminderLeadPattern = QStringLiteral("\\bremind(?:\\s+me)?\\s+(\\d{1,3})\\s+days?\\s+(?:early|before)\\b");
const QString deadlinePattern = QStringLiteral("\\b(?:due\\s+)?in\\s+") + amountPattern + QStringLiteral("\\s*") + unitPattern + QStringLiteral("\\b");
const QString effortFirstPattern = QStringLiteral("\\b(?:takes?|for|estimate(?:d)?)\\s+") + amountPattern + QStringLiteral("\\s*") + unitPattern + QStringLiteral("\\b");
// Without a leading word, an amount counts as effort only at the very end of the text, as in
// "Write report 30 min".
const QString effortSecondPattern = QStringLiteral("\\b") + amountPattern + QStringLiteral("\\s*") + unitPattern + QStringLiteral("\\s*$");
const QString todayPattern = QStringLiteral("\\b(?:due\\s+)?today\\b");
const QString tomorrowPattern = QStringLiteral("\\b(?:due\\s+)?tomorrow\\b");
const QString inUnitsPattern = QStringLiteral("\\b(?:due\\s+)?in\\s+(\\d{1,3})\\s+(days?|weeks?|months?)\\b");
const QString isoDatePattern = QStringLiteral("\\b(\\d{4})-(\\d{2})-(\\d{2})\\b");
const QString dayFirstDatePattern = QStringLiteral("\\b(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})\\b");
// Clears the word left at the end once a date is cut out: "Pay rent due 2025-03-01" would
// otherwise keep "due" in its title.
const QString danglingWordPattern = QStringLiteral("\\b(?:due|on)\\s*$");
// The marked and the bare form number their groups alike (hour, minutes, suffix), so parseTime()
// reads both the same way. Minutes are optional here but required in the bare form, where a lone
// number would be too vague.
const QString markedTimePattern = QStringLiteral("(?:\\b(?:at|om)|@)\\s*(\\d{1,2})(?:(?::|\\.|h|u)(\\d{2}))?\\s*(am|pm|uur)?\\b");
const QString bareTimePattern = QStringLiteral("\\b(\\d{1,2})(?::|\\.|h|u)(\\d{2})\\s*(uur)?\\b");

// Tried in this order, so a text naming both high and low priority becomes high, and the other
// words stay in the title.
const std::array<std::pair<TaskPriority, QString>, 3> priorityPatterns{{
    {TaskPriority::high, QStringLiteral("\\b(?:urgent|high[ -]?priority|priority\\s+high|p1)\\b")},
    {TaskPriority::normal, QStringLiteral("\\b(?:normal[ -]?priority|medium[ -]?priority|priority\\s+(?:normal|medium)|p2)\\b")},
    {TaskPriority::low, QStringLiteral("\\b(?:low[ -]?priority|priority\\s+low|p3)\\b")},
}};

// Sunday comes first because parseRelativeDate() takes the position plus one as the weekday
// number.
const std::array<QString, 7> weekdayNames{
    QStringLiteral("sun(?:day)?"), QStringLiteral("mon(?:day)?"), QStringLiteral("tue(?:sday)?"),
    QStringLiteral("wed(?:nesday)?"), QStringLiteral("thu(?:rsday)?"), QStringLiteral("fri(?:day)?"),
    QStringLiteral("sat(?:urday)?"),
};

// Compiled once per pattern text and shared; QRegularExpression is safe to use from several threads.
QRegularExpression compiled(const QString& pattern) {
    static QMutex mutex;
    static QHash<QString, QRegularExpression> cache;
    // Held through both lookup and insertion, since an insertion may rearrange the hash under
    // another thread. The expression is returned by value, so the caller can use it after the lock
    // is released.
    QMutexLocker lock(&mutex);
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                                   QRegularExpression::UseUnicodePropertiesOption));
    return *it;
}

// Whole numbers written in ASCII digits only, as the platform's integer reading does.
std::optional<qint64> readInteger(const QString& text) {
    // Any number of 18 digits fits in a qint64, so the loop below cannot overflow.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The shared patterns are compiled with Unicode properties, so their \d also matches digits of
// other scripts; such amounts are refused here.
std::optional<double> readDecimal(const QString& text) {
    static const QRegularExpression ascii(QStringLiteral("^[0-9]+(?:\\.[0-9]+)?$"));
    if (!ascii.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// An amount with its unit, in whole minutes (halves away from zero).
std::optional<qint64> minutesOf(const QString& amountText, const QString& unit) {
    const auto amount = readDecimal(amountText);
    if (!amount) return std::nullopt;
    // "1.5 hours" gives 1.5 * 60 = 90 minutes, and "0.5 min" rounds up to 1.
    const double factor = unit.toLower().startsWith(QLatin1Char('h')) ? 60.0 : 1.0;
    return qint64(std::round(*amount * factor));
}

std::optional<TaskInput> parseAfterPrefix(const QString& text, const QDateTime& now, const TaskCalendar& calendar);

} // namespace

// An invalid pattern counts as no match and leaves the text untouched. After a match the words are
// gone from the text, whether or not the caller can use the value.
std::optional<QStringList> removeFirstMatch(const QString& pattern, QString& text) {
    const QRegularExpression re = compiled(pattern);
    if (!re.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QStringList groups;
    for (int i = 0; i <= re.captureCount(); ++i) groups.append(m.captured(i));
    text.remove(m.capturedStart(0), m.capturedLength(0));
    return groups;
}

void stripCommandPrefix(QString& text) {
    const QString lower = text.toLower();
    for (const QString& prefix : commandPrefixes) {
        if (lower.startsWith(prefix)) {
            text.remove(0, prefix.size());
            return;
        }
    }
}

std::optional<TaskPriority> parsePriority(QString& text) {
    for (const auto& [priority, pattern] : priorityPatterns)
        if (removeFirstMatch(pattern, text)) return priority;
    return std::nullopt;
}

std::optional<qint64> parseReminderLead(QString& text) {
    const auto groups = removeFirstMatch(reminderLeadPattern, text);
    if (!groups) return std::nullopt;
    return readInteger(groups->at(1));
}

std::optional<QDateTime> parseRelativeClockDeadline(QString& text, const QDateTime& now, const TaskCalendar&) {
    const auto groups = removeFirstMatch(deadlinePattern, text);
    if (!groups) return std::nullopt;
    const auto minutes = minutesOf(groups->at(1), groups->at(2));
    if (!minutes) return std::nullopt;
    return now.addSecs(*minutes * 60);
}

std::optional<qint64> parseEffort(QString& text) {
    for (const QString& pattern : {effortFirstPattern, effortSecondPattern}) {
        const auto groups = removeFirstMatch(pattern, text);
        if (!groups) continue;
        // An effort is at least one minute, so "for 0 min" gives 1.
        if (const auto minutes = minutesOf(groups->at(1), groups->at(2))) return std::max<qint64>(*minutes, 1);
    }
    return std::nullopt;
}

std::optional<QDateTime> parseRelativeDate(QString& text, const QDateTime& now, const TaskCalendar& calendar) {
    // Returns the current moment, not the start of the day; parseAfterPrefix() sets the time of
    // day afterwards. The same goes for the other dates found here.
    if (removeFirstMatch(todayPattern, text)) return now;
    if (removeFirstMatch(tomorrowPattern, text)) return calendar.addingDays(now, 1);
    if (const auto groups = removeFirstMatch(inUnitsPattern, text)) {
        const auto amount = readInteger(groups->at(1));
        if (!amount) return std::nullopt;
        const QString unit = groups->at(2).toLower();
        if (unit.startsWith(QLatin1String("day"))) return calendar.addingDays(now, *amount);
        if (unit.startsWith(QLatin1String("week"))) return calendar.addingDays(now, *amount * 7);
        return calendar.addingMonths(now, *amount);
    }
    // Weekdays are tried from Sunday to Saturday, not in the order of the text: with both "fri"
    // and "mon" present, Monday is taken.
    for (int i = 0; i < int(weekdayNames.size()); ++i) {
        const QString pattern = QStringLiteral("\\b(?:due\\s+)?(?:next\\s+)?(?:") + weekdayNames[i] + QStringLiteral(")\\b");
        if (!removeFirstMatch(pattern, text)) continue;
        const int target = i + 1;
        // The remainder can be negative in C++, hence the added 7. On a Wednesday (4), "mon" has
        // target 2: -2 becomes 5 days ahead. Today's own weekday gives 0 and is moved a full week
        // on, and "next" changes nothing.
        int distance = ((target - calendar.weekday(now)) % 7 + 7) % 7;
        if (distance == 0) distance = 7;
        return calendar.addingDays(now, distance);
    }
    return std::nullopt;
}

std::optional<QDateTime> parseNumericDate(QString& text, const TaskCalendar& calendar) {
    struct Form { QString pattern; int year, month, day; };
    // The numbers are the capture groups of year, month and day. The second form reads the day
    // first, so 03/04/2025 is 3 April.
    const std::array<Form, 2> forms{{{isoDatePattern, 1, 2, 3}, {dayFirstDatePattern, 3, 2, 1}}};
    for (const Form& form : forms) {
        const QRegularExpressionMatch m = compiled(form.pattern).match(text);
        if (!m.hasMatch()) continue;
        const auto year = readInteger(m.captured(form.year));
        const auto month = readInteger(m.captured(form.month));
        const auto day = readInteger(m.captured(form.day));
        if (!year || !month || !day) continue;
        const auto date = calendar.date(int(*year), int(*month), int(*day)); // refuses 30 February and month 13
        // A date the calendar refuses is not cut out, so its digits stay in the title and the next
        // form still gets its try.
        if (!date) continue;
        text.remove(m.capturedStart(0), m.capturedLength(0));
        removeFirstMatch(danglingWordPattern, text);
        return date;
    }
    return std::nullopt;
}

std::optional<ParsedTime> parseTime(QString& text, bool allowBare) {
    QStringList patterns{markedTimePattern};
    if (allowBare) patterns.append(bareTimePattern);
    for (const QString& pattern : patterns) {
        const auto groups = removeFirstMatch(pattern, text);
        if (!groups) continue;
        const auto hour = readInteger(groups->at(1));
        if (!hour || *hour > 23) continue;
        std::optional<qint64> minute = 0;
        if (!groups->at(2).isEmpty()) minute = readInteger(groups->at(2));
        if (!minute || *minute > 59) continue;
        const QString suffix = groups->at(3).toLower();
        const bool meridiem = suffix == QLatin1String("am") || suffix == QLatin1String("pm");
        // With am or pm the hour must be 1 to 12, so "13 pm" is refused.
        if (meridiem && (*hour < 1 || *hour > 12)) continue;
        int h = int(*hour);
        // 12 am is midnight, hour 0, while 12 pm stays 12 and 3 pm becomes 15.
        if (suffix == QLatin1String("am") && h == 12) h = 0;
        if (suffix == QLatin1String("pm") && h < 12) h += 12;
        // Any suffix settles the hour, "uur" included: "om 9 uur" means 9, while "at 9" may also
        // mean 21.
        return ParsedTime{h, int(*minute), suffix.isEmpty() && *hour >= 1 && *hour <= 11};
    }
    return std::nullopt;
}

// Tries the hour as written before its afternoon twin, today before tomorrow, so the first hit is
// the earliest. An ambiguous 9 asked at 14:00 gives 21:00 today; asked at 22:00 it gives 09:00
// tomorrow.
std::optional<QDateTime> nextOccurrence(const ParsedTime& time, const QDateTime& after, const TaskCalendar& calendar) {
    QList<int> hours{time.hour};
    if (time.isAmbiguous) hours.append(time.hour + 12);
    const QDateTime today = calendar.startOfDay(after);
    for (int dayOffset : {0, 1}) {
        const auto day = calendar.addingDays(today, dayOffset);
        if (!day) continue;
        for (int hour : hours) {
            const auto candidate = calendar.settingTime(*day, hour, time.minute, 0);
            if (candidate && *candidate >= after) return candidate;
        }
    }
    return std::nullopt;
}

// Cutting matches from the middle leaves double spaces and stray punctuation. "Call mom,
// tomorrow!" is "Call mom, !" by now and ends up as "Call mom"; punctuation inside the title is
// kept.
QString cleanedTitle(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString title = text;
    title.replace(whitespace, QStringLiteral(" "));
    auto trimmable = [](QChar c) { return c.isSpace() || c.isPunct(); };
    qsizetype start = 0, end = title.size();
    while (start < end && trimmable(title[start])) ++start;
    while (end > start && trimmable(title[end - 1])) --end;
    return title.mid(start, end - start);
}

std::optional<TaskInput> parse(const QString& text, const QDateTime& now, const TaskCalendar& calendar) {
    QString working = text.trimmed();
    if (working.isEmpty()) return std::nullopt;
    stripCommandPrefix(working);
    return parseAfterPrefix(working, now, calendar);
}

std::optional<TaskInput> obviousDictationTask(const QString& text, const QDateTime& now, const TaskCalendar& calendar) {
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    // The remainder goes through parse(), which strips a command prefix of its own: "i want to add
    // a task to remind me to call" ends up titled "call".
    for (const QString& prefix : dictationPrefixes)
        if (lower.startsWith(prefix)) return parse(trimmed.mid(prefix.size()), now, calendar);
    return std::nullopt;
}

std::optional<TaskInput> obviousDictationTask(const QString& text) {
    return obviousDictationTask(text, QDateTime::currentDateTimeUtc(), TaskCalendar::current());
}

namespace {

std::optional<TaskInput> parseAfterPrefix(const QString& text, const QDateTime& now, const TaskCalendar& calendar) {
    QString working = text;
    TaskInput input;
    input.priority = parsePriority(working);
    input.remindDaysBefore = parseReminderLead(working);
    // Has to precede the effort step: in "call Sam in 2 hours" the end-of-text effort pattern
    // would otherwise take "2 hours" and leave "in" behind.
    const auto deadline = parseRelativeClockDeadline(working, now, calendar);
    input.estimatedMinutes = parseEffort(working);

    std::optional<QDateTime> date = parseRelativeDate(working, now, calendar);
    if (!date) date = parseNumericDate(working, calendar);

    // A bare "14:30" or "3.15" is read as a time only next to a recognised day or a month name;
    // elsewhere such a number stays in the title.
    bool allowBare = date.has_value();
    if (!allowBare) {
        const QString lower = working.toLower();
        for (const QString& month : calendar.monthSymbols() + calendar.shortMonthSymbols()) {
            // An empty symbol has to be skipped, because contains() is true for an empty string
            // and would allow bare times everywhere.
            if (!month.isEmpty() && lower.contains(month.toLower())) {
                allowBare = true;
                break;
            }
        }
    }
    const auto time = parseTime(working, allowBare);
    // A date detector would run here when no date was found; this platform offers none.

    std::optional<QDateTime> due;
    // A clock deadline such as "in 2 hours" wins over any day or time also found, although their
    // words have left the title as well.
    if (deadline) {
        due = deadline;
    } else if (date) {
        // A day without a time is set to noon; dueHasTime then stays false, which tells readers of
        // the task not to take the noon literally.
        due = time ? calendar.settingTime(*date, time->hour, time->minute) : calendar.settingTime(*date, 12, 0);
    } else if (time) {
        due = nextOccurrence(*time, now, calendar);
    }
    // Reached when nothing was recognised or the calendar gave no moment: the task is then due
    // today at noon.
    if (!due) due = calendar.settingTime(now, 12, 0);

    input.title = cleanedTitle(working);
    // Text made up only of recognised parts, such as "tomorrow at 9", gives no task at all.
    if (input.title.isEmpty()) return std::nullopt;
    input.dueAt = due;
    input.dueHasTime = deadline.has_value() || time.has_value();
    return input;
}

} // namespace

} // namespace TaskTextParser
