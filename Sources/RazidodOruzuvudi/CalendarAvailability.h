#pragma once

#include "RazidodOruzuvudi/CalendarBusy.h"
#include "RazidodOruzuvudi/CalendarReader.h"
#include "RazidodOruzuvudi/CalendarSource.h"

#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

// The user's busy intervals from the calendar store, kept fresh while started: at start, every five minutes and
// a second after the store changes. Lives on the main thread; the store is read away from it.
class CalendarAvailability final : public CalendarSource {
    Q_OBJECT
public:
    struct Timing {
        int refreshIntervalMs = 300'000;
        int changeDelayMs = 1000; // store changes that come close together bring one refresh
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit CalendarAvailability(std::shared_ptr<CalendarStore> store, QObject* parent = nullptr);
    CalendarAvailability(std::shared_ptr<CalendarStore> store, Timing timing, QObject* parent = nullptr);

    // `accessChanged` follows every refresh, changed or not.
    CalendarAccess access() const override { return m_access; }
    QList<RoutineCalendar> calendars() const override { return m_calendars; }
    QList<DateInterval> busyIntervals() const override { return m_busyIntervals; }
    const QList<CalendarEventValue>& events() const { return m_events; }
    const QSet<QString>& excluded() const { return m_excluded; }
    bool isStarted() const { return m_timer.isActive(); }

    // Applies at once to the events already read; nothing is fetched.
    void setExcluded(const QSet<QString>& calendarIDs) override;

    void start() override;
    void stop() override; // keeps what was read
    void refresh();
    // There is no permission to ask for on this system: reads the store again.
    void requestAccess() override { refresh(); }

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
