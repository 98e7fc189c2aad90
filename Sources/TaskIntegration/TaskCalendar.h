#pragma once

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

// Calendar arithmetic of the task list in one time zone, with the month names of one locale.
// Callers pass it (and the current moment) explicitly, so date logic is exact in tests.
class TaskCalendar {
public:
    TaskCalendar(QTimeZone timeZone, QLocale locale);
    // The user's time zone and locale.
    static TaskCalendar current();

    const QTimeZone& timeZone() const { return m_timeZone; }
    const QLocale& locale() const { return m_locale; }

    QDate localDate(const QDateTime& moment) const;
    QDateTime startOfDay(const QDateTime& moment) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    // 1 is Sunday, 7 is Saturday.
    int weekday(const QDateTime& moment) const;

    // The moment a wall clock in this zone shows `time` on `date`. A time skipped by a clock change
    // gives the first moment after the gap; a repeated time gives its first occurrence.
    QDateTime momentAt(QDate date, QTime time) const;
    // The day of `moment` at the given time (same rules); none when the date is out of range.
    std::optional<QDateTime> settingTime(const QDateTime& moment, int hour, int minute, int second = 0) const;
    // Day and month arithmetic keeps the wall-clock time; none when the result is out of range.
    std::optional<QDateTime> addingDays(const QDateTime& moment, qint64 days) const;
    std::optional<QDateTime> addingMonths(const QDateTime& moment, qint64 months) const;
    // Midnight of a calendar date; none for an invalid date.
    std::optional<QDateTime> date(int year, int month, int day) const;

    QStringList monthSymbols() const;
    QStringList shortMonthSymbols() const;
    // The locale's short time format without its seconds ("HH:mm", "h:mm AP"): a due time is set to the minute,
    // and some locales' short form (C's among them) carries seconds.
    QString timeFormat() const;
    // A due time as the locale writes it, without seconds ("15:00", "3:00 PM").
    QString timeText(QTime time) const { return m_locale.toString(time, timeFormat()); }

private:
    QTimeZone m_timeZone;
    QLocale m_locale;
};

// The current moment; injected so that tests control time.
using TaskClock = std::function<QDateTime()>;
TaskClock systemTaskClock();
