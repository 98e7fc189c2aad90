#pragma once

#include "RazidodOruzuvudi/CalendarBusy.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// Whether the application may read the desktop's calendar events.
enum class CalendarAccess { notDetermined, granted, denied };

// One calendar the user can see.
struct RoutineCalendar {
    QString id;
    QString title;
    QString source; // the account's title
    bool operator==(const RoutineCalendar&) const = default;
};

// The calendar side of the routine: busy intervals for the scheduler, the access state and the calendars for the
// settings pane. Main thread.
class CalendarSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CalendarAccess access() const = 0;
    virtual QList<RoutineCalendar> calendars() const = 0;
    virtual QList<DateInterval> busyIntervals() const = 0;
    // Calendars whose events never count as busy; the intervals follow at once.
    virtual void setExcluded(const QSet<QString>& calendarIDs) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void requestAccess() = 0;

Q_SIGNALS:
    void accessChanged();
    void calendarsChanged();
};

// No calendar on this system: access denied, no calendars, never busy.
class NoCalendar final : public CalendarSource {
    Q_OBJECT
public:
    using CalendarSource::CalendarSource;
    CalendarAccess access() const override { return CalendarAccess::denied; }
    QList<RoutineCalendar> calendars() const override { return {}; }
    QList<DateInterval> busyIntervals() const override { return {}; }
    void setExcluded(const QSet<QString>&) override {}
    void start() override {}
    void stop() override {}
    void requestAccess() override {}
};
