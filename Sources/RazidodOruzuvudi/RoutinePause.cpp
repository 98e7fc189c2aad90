/*
 * Lists the pause choices, gives their titles and works out when each ends.
 */
#include "RazidodOruzuvudi/RoutinePause.h"

#include "RazidodOruzuvudi/RoutineTime.h"

namespace RoutinePauses {

const QList<RoutinePause>& allCases() {
    static const QList<RoutinePause> cases{RoutinePause::oneHour, RoutinePause::threeHours, RoutinePause::restOfToday};
    return cases;
}

QString title(RoutinePause pause) {
    switch (pause) {
    case RoutinePause::oneHour: return QStringLiteral("1 Hour");
    case RoutinePause::threeHours: return QStringLiteral("3 Hours");
    case RoutinePause::restOfToday: return QStringLiteral("Rest of Today");
    }
    return {};
}

// The hour choices add elapsed seconds and ignore `zone`: three hours asked for at 22:30 run past
// midnight, to 01:30 where no clock change intervenes.
QDateTime end(RoutinePause pause, const QDateTime& from, const QTimeZone& zone) {
    switch (pause) {
    case RoutinePause::oneHour: return from.addSecs(3600);
    case RoutinePause::threeHours: return from.addSecs(10800);
    case RoutinePause::restOfToday: {
        const QDateTime midnight = RoutineTime::startOfNextDay(from, zone);
        // Falling back to `from` gives an end already reached, so RoutineModule shows no pause.
        return midnight.isValid() ? midnight : from;
    }
    }
    return from;
}

} // namespace RoutinePauses
