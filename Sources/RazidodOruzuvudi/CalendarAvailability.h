#pragma once

#include "RazidodOruzuvudi/CalendarBusy.h"
#include "RazidodOruzuvudi/CalendarReader.h"
#include "RazidodOruzuvudi/RoutineCalendar.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

// The user's busy intervals from the calendar store, kept fresh while started: at start, every five minutes and
// a second after the store changes. Lives on the main thread; the store is read away from it.
class CalendarAvailability final : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int refreshIntervalMs = 300'000;
        int changeDelayMs = 1000; // store changes that come close together bring one refresh
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit CalendarAvailability(std::shared_ptr<CalendarStore> store, QObject* parent = nullptr);
    CalendarAvailability(std::shared_ptr<CalendarStore> store, Timing timing, QObject* parent = nullptr);

    CalendarAccess access() const { return m_access; }
    const QList<RoutineCalendar>& calendars() const { return m_calendars; }
    const QList<CalendarEventValue>& events() const { return m_events; }
    const QList<DateInterval>& busyIntervals() const { return m_busyIntervals; }
    const QSet<QString>& excluded() const { return m_excluded; }
    bool isStarted() const { return m_timer.isActive(); }

    // Applies at once to the events already read; nothing is fetched.
    void setExcluded(const QSet<QString>& calendarIDs);

    void start();
    void stop(); // keeps what was read
    void refresh();
    // There is no permission to ask for on this system: reads the store again.
    void requestAccess() { refresh(); }

Q_SIGNALS:
    void accessChanged(); // after every refresh, changed or not
    void calendarsChanged();

private:
    void publish(quint64 generation, CalendarReading reading);

    Timing m_timing;
    CalendarReader m_reader;
    CalendarAccess m_access = CalendarAccess::denied; // until the store first answers
    QList<RoutineCalendar> m_calendars;
    QList<CalendarEventValue> m_events;
    QList<DateInterval> m_busyIntervals;
    QSet<QString> m_excluded;
    QTimer m_timer;
    QTimer m_changeDelay;
    quint64 m_generation = 0; // a newer refresh or a stop drops the answer of an older one
};
