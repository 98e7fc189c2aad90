/*
 * Turns moments into calendar days of one time zone and back. Day, month and time-of-day changes
 * share one path: convert the moment to the zone, change the local date or time there, then let
 * momentAt find the UTC moment with that wall-clock reading. Month names and the time format come
 * from the locale alone.
 */
#include "TaskIntegration/TaskCalendar.h"

#include <QRegularExpression>

#include <algorithm>

TaskCalendar::TaskCalendar(QTimeZone timeZone, QLocale locale)
    : m_timeZone(std::move(timeZone)), m_locale(std::move(locale)) {}

TaskCalendar TaskCalendar::current() { return TaskCalendar(QTimeZone::systemTimeZone(), QLocale::system()); }

QDate TaskCalendar::localDate(const QDateTime& moment) const { return moment.toTimeZone(m_timeZone).date(); }

// The result is a UTC value: at offset +2 h, local midnight reads 22:00 of the day before, so take
// its day with localDate, not date().
QDateTime TaskCalendar::startOfDay(const QDateTime& moment) const { return momentAt(localDate(moment), QTime(0, 0)); }

bool TaskCalendar::isSameDay(const QDateTime& a, const QDateTime& b) const { return localDate(a) == localDate(b); }

// Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
int TaskCalendar::weekday(const QDateTime& moment) const { return localDate(moment).dayOfWeek() % 7 + 1; }

QDateTime TaskCalendar::momentAt(QDate date, QTime time) const {
    const QDateTime wall(date, time, Qt::UTC); // the wall-clock reading taken as if it were UTC
    // The zone's offsets around that reading; a valid one maps the reading back onto itself.
    QList<int> offsets{m_timeZone.offsetFromUtc(wall.addSecs(-86400)), m_timeZone.offsetFromUtc(wall),
                       m_timeZone.offsetFromUtc(wall.addSecs(86400))};
    std::sort(offsets.begin(), offsets.end(), std::greater<int>()); // larger offset = earlier moment
    // A 02:30 that occurs twice, with offsets 7200 and 3600, is tried as 00:30 UTC first; that
    // maps back, so the earlier one wins.
    for (int offset : offsets) {
        const QDateTime candidate = wall.addSecs(-offset);
        if (m_timeZone.offsetFromUtc(candidate) == offset) return candidate;
    }
    // The reading falls into a gap: the first moment after it is the transition itself.
    const QDateTime afterGap = wall.addSecs(-offsets.last());
    const QTimeZone::OffsetData transition = m_timeZone.previousTransition(afterGap);
    return transition.atUtc.isValid() ? transition.atUtc.toUTC() : afterGap;
}

std::optional<QDateTime> TaskCalendar::settingTime(const QDateTime& moment, int hour, int minute, int second) const {
    const QDate day = localDate(moment);
    if (!day.isValid()) return std::nullopt;
    return momentAt(day, QTime(hour, minute, second));
}

std::optional<QDateTime> TaskCalendar::addingDays(const QDateTime& moment, qint64 days) const {
    const QDateTime local = moment.toTimeZone(m_timeZone);
    // Counts calendar days, not 86400 seconds, as a day with a clock change is shorter or longer.
    const QDate day = local.date().addDays(days);
    if (!day.isValid()) return std::nullopt;
    return momentAt(day, local.time());
}

std::optional<QDateTime> TaskCalendar::addingMonths(const QDateTime& moment, qint64 months) const {
    // Checked before the narrowing to int below.
    if (months > 12 * 100000 || months < -12 * 100000) return std::nullopt;
    const QDateTime local = moment.toTimeZone(m_timeZone);
    // A day the target month lacks becomes its last: 31 January plus one month is 28 or 29
    // February.
    const QDate day = local.date().addMonths(int(months));
    if (!day.isValid()) return std::nullopt;
    return momentAt(day, local.time());
}

std::optional<QDateTime> TaskCalendar::date(int year, int month, int day) const {
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return momentAt(d, QTime(0, 0));
}

QStringList TaskCalendar::monthSymbols() const {
    QStringList names;
    for (int m = 1; m <= 12; ++m) names.append(m_locale.monthName(m, QLocale::LongFormat));
    return names;
}

QString TaskCalendar::timeFormat() const {
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    return m_locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
}

QStringList TaskCalendar::shortMonthSymbols() const {
    QStringList names;
    for (int m = 1; m <= 12; ++m) names.append(m_locale.monthName(m, QLocale::ShortFormat));
    return names;
}

TaskClock systemTaskClock() {
    // Reads the system clock at each call, not once here.
    return [] { return QDateTime::currentDateTimeUtc(); };
}
