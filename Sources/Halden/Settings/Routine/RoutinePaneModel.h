#pragma once

#include "HaldenCore/Sections/RoutineConfig.h"
#include "RazidodOruzuvudi/CalendarSource.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The two tabs of Settings > Routine; the raw value is also the label.
enum class RoutineSettingsTab { setup, breaks };

// The rules of Settings > Routine, apart from its widgets.
namespace RoutinePaneModel {

QString tabTitle(RoutineSettingsTab tab);
// Breaks when the calendar can be read, Setup otherwise.
RoutineSettingsTab initialTab(CalendarAccess access);

// " eduroam ,, University ," gives ["eduroam", "University"]: split at commas, spaces and tabs trimmed (not line
// breaks), empty pieces dropped; duplicates and case stay.
QStringList parsePauseStates(const QString& text);
// ["Home", "Office"] gives "Home, Office".
QString joinPauseStates(const QStringList& states);

// Whether events of a calendar count as busy: it is not excluded.
bool countsAsBusy(const QString& calendarID, const QStringList& excluded);
// "3 of 5": calendars not excluded, of all calendars.
QString busyCount(const QList<RoutineCalendar>& calendars, const QStringList& excluded);
// The writes of a calendar switch: every occurrence removed, then, when turned off, the identifier at the end.
// `write` runs once for the removal and once more for the append.
void setCountsAsBusy(const QString& calendarID, bool busy, const QStringList& excluded,
                     const std::function<void(const QStringList&)>& write);

// Minutes after midnight as a time of day on `day` (in the local calendar), and back: hour × 60 + minute.
QTime timeOf(qint64 minutes, const QDate& day = QDate::currentDate());
qint64 minutesOf(const QTime& time);

// One stepper of the Breaks tab.
struct Stepper {
    const char* icon;
    const char* title;
    const char* subtitle; // none when null
    qint64 RoutineConfig::*field;
    qint64 lower, upper, step;
    const char* unit;
};
// "Break Every", "Break Length", then the advanced three: "Heads-Up", "Postpone By", "Postpones per Day".
const QList<Stepper>& steppers();

} // namespace RoutinePaneModel
