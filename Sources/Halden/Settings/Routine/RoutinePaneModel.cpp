/*
 * Holds the pane's rules as plain functions that translate between stored values and what the
 * controls show; none keeps changing state, and storing is left to the `write` callback.
 */
#include "Halden/Settings/Routine/RoutinePaneModel.h"

namespace RoutinePaneModel {

QString tabTitle(RoutineSettingsTab tab) {
    return tab == RoutineSettingsTab::setup ? QStringLiteral("Setup") : QStringLiteral("Breaks");
}

RoutineSettingsTab initialTab(CalendarAccess access) {
    return access == CalendarAccess::granted ? RoutineSettingsTab::breaks : RoutineSettingsTab::setup;
}

QStringList parsePauseStates(const QString& text) {
    QStringList states;
    // The split drops the empty piece in "a,,b". A piece of blanks alone survives it, but trimming
    // leaves begin equal to end and it is dropped below.
    for (QString piece : text.split(u',', Qt::SkipEmptyParts)) {
        qsizetype begin = 0, end = piece.size();
        while (begin < end && (piece[begin] == u' ' || piece[begin] == u'\t')) ++begin;
        while (end > begin && (piece[end - 1] == u' ' || piece[end - 1] == u'\t')) --end;
        if (end > begin) states.append(piece.mid(begin, end - begin));
    }
    return states;
}

QString joinPauseStates(const QStringList& states) { return states.join(QStringLiteral(", ")); }

bool countsAsBusy(const QString& calendarID, const QStringList& excluded) { return !excluded.contains(calendarID); }

QString busyCount(const QList<RoutineCalendar>& calendars, const QStringList& excluded) {
    qsizetype busy = 0;
    for (const RoutineCalendar& c : calendars)
        if (countsAsBusy(c.id, excluded)) ++busy;
    return QStringLiteral("%1 of %2").arg(busy).arg(calendars.size());
}

void setCountsAsBusy(const QString& calendarID, bool busy, const QStringList& excluded,
                     const std::function<void(const QStringList&)>& write) {
    // With [a, b, a] excluded, turning a on writes [b]; turning it off writes [b], then [b, a].
    QStringList list = excluded;
    list.removeAll(calendarID);
    write(list);
    if (busy) return;
    list.append(calendarID);
    write(list);
}

QTime timeOf(qint64 minutes, const QDate& day) {
    // Adds elapsed time to the start of `day`: on a day without a clock change 420 gives 07:00,
    // and 1440 wraps to 00:00.
    return day.startOfDay().addSecs(minutes * 60).time();
}

// Seconds are ignored, so 07:30:45 gives 450; an invalid time gives 0, the same as midnight.
qint64 minutesOf(const QTime& time) { return time.isValid() ? qint64(time.hour()) * 60 + time.minute() : 0; }

const QList<Stepper>& steppers() {
    // Built once, so the returned reference stays valid. RoutinePane relies on the order.
    static const QList<Stepper> list{
        {"timer", "Break Every", "Minutes at the computer between breaks", &RoutineConfig::breakIntervalMinutes, 10, 180, 5, "min"},
        {"hourglass", "Break Length", nullptr, &RoutineConfig::breakDurationMinutes, 1, 30, 1, "min"},
        {"bell", "Heads-Up", "A short notice before the break starts", &RoutineConfig::warningMinutes, 0, 10, 1, "min"},
        {"clock.arrow.circlepath", "Postpone By", nullptr, &RoutineConfig::postponeMinutes, 1, 30, 1, "min"},
        {"arrow.uturn.forward", "Postpones per Day", nullptr, &RoutineConfig::maxPostponesPerDay, 0, 10, 1, ""},
    };
    return list;
}

} // namespace RoutinePaneModel
