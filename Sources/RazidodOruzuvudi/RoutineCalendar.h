#pragma once

#include <QString>

// Whether the application may read calendar events.
enum class CalendarAccess { notDetermined, granted, denied };

// One calendar the user can see (and exclude).
struct RoutineCalendar {
    QString id;
    QString title;
    QString source; // the calendar's account; "Other" when it has none
    bool operator==(const RoutineCalendar&) const = default;
};
