#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

// Points in time of the routine files: "yyyy-MM-ddTHH:mm:ssZ", UTC, whole seconds.
namespace RoutineTime {

// The text of a point in time, the fraction of a second dropped.
QString format(const QDateTime& time);
// The point in time of exactly that form; none for any other text (offsets, fractions, bad dates).
std::optional<QDateTime> parse(QStringView text);

// Seconds from `from` to `to` (negative when `to` is earlier).
double secondsBetween(const QDateTime& from, const QDateTime& to);
// `time` moved by `seconds`, kept within the years 1 to 9999 however large the shift.
QDateTime adding(const QDateTime& time, double seconds);
// `minutes` × 60 without overflow.
qint64 saturatingSeconds(qint64 minutes);

// The first moment of the day of `time` in `zone`, and of the day after.
QDateTime startOfDay(const QDateTime& time, const QTimeZone& zone);
QDateTime startOfNextDay(const QDateTime& time, const QTimeZone& zone);

} // namespace RoutineTime
