/*
 * Converts between points in time and a fixed 20-character UTC text, and does the clock arithmetic
 * around them in milliseconds since the epoch. format() and parse() undo each other for whole
 * seconds in the years 1 to 9999, and adding() clamps to that same range so its results fit the
 * four-digit year. The day functions take their calendar step in the given zone and hand the
 * result back in UTC.
 */
#include "RazidodOruzuvudi/RoutineTime.h"

#include <cmath>
#include <limits>

namespace RoutineTime {

namespace {

// Digits at [at, at + count) as a number; -1 when one of them is not a digit.
int digits(QStringView text, qsizetype at, qsizetype count) {
    // Does not check the index: parse() must have confirmed the length first.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

qint64 earliestMSecs() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); }
qint64 latestMSecs() { return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch(); }

} // namespace

QString format(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parse(QStringView text) {
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // Catches non-digits and year 0; a text such as "2024-02-30T…" passes here and fails at
    // isValid() below.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second);
    if (!date.isValid() || !clock.isValid()) return std::nullopt;
    return QDateTime(date, clock, Qt::UTC);
}

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return double(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime adding(const QDateTime& time, double seconds) {
    // NaN fails both range comparisons below and would reach llround(), whose result for it is
    // unspecified.
    if (std::isnan(seconds)) return time;
    const double target = double(time.toMSecsSinceEpoch()) + seconds * 1000.0;
    // Clamped while still a double, because converting one beyond the range of qint64 is
    // undefined; an infinite shift ends at a bound.
    const qint64 ms = target <= double(earliestMSecs())  ? earliestMSecs()
                      : target >= double(latestMSecs()) ? latestMSecs()
                                                        : qint64(std::llround(target));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 saturatingSeconds(qint64 minutes) {
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 60;
    // At the limit the product is 9223372036854775800, 7 below the maximum; one minute more gives
    // the maximum itself.
    if (minutes > limit) return std::numeric_limits<qint64>::max();
    if (minutes < -limit) return std::numeric_limits<qint64>::min();
    return minutes * 60;
}

QDateTime startOfDay(const QDateTime& time, const QTimeZone& zone) {
    // The zone is asked for the day's start because a clock change can skip midnight.
    return time.toTimeZone(zone).date().startOfDay(zone).toUTC();
}

QDateTime startOfNextDay(const QDateTime& time, const QTimeZone& zone) {
    // Steps the date, not 24 hours: a day with a clock change can be shorter or longer.
    return time.toTimeZone(zone).date().addDays(1).startOfDay(zone).toUTC();
}

} // namespace RoutineTime
