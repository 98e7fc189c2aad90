#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// The pause lengths the menu offers.
enum class RoutinePause { oneHour, threeHours, restOfToday };

namespace RoutinePauses {
// In menu order.
const QList<RoutinePause>& allCases();
// "1 Hour", "3 Hours", "Rest of Today".
QString title(RoutinePause pause);
// When a pause asked for at `from` ends; "Rest of Today" ends at the next midnight in `zone`.
QDateTime end(RoutinePause pause, const QDateTime& from, const QTimeZone& zone);
} // namespace RoutinePauses
