/*
 * Brings several triggers, a repeating timer, a delayed store change and a direct call, to one
 * refresh, which fetches a window of time through the reader. The answer arrives later in publish,
 * which replaces the held access, calendars and events and derives the busy intervals before it
 * signals. A shared generation number ties each answer to the request that is still wanted.
 */
#include "RazidodOruzuvudi/CalendarAvailability.h"

CalendarAvailability::CalendarAvailability(std::shared_ptr<CalendarStore> store, QObject* parent)
    : CalendarAvailability(std::move(store), Timing(), parent) {}

CalendarAvailability::CalendarAvailability(std::shared_ptr<CalendarStore> store, Timing timing, QObject* parent)
    : CalendarSource(parent), m_timing(std::move(timing)), m_reader(std::move(store)) {
    m_timer.setInterval(m_timing.refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CalendarAvailability::refresh);
    m_changeDelay.setSingleShot(true);
    m_changeDelay.setInterval(m_timing.changeDelayMs);
    connect(&m_changeDelay, &QTimer::timeout, this, &CalendarAvailability::refresh);
    m_reader.setChangeHandler([this] {
        // Each further change restarts the single shot: with a delay of 1000 ms, changes at 0, 400
        // and 900 ms give one refresh at 1900 ms.
        if (isStarted()) m_changeDelay.start();
    });
}

void CalendarAvailability::setExcluded(const QSet<QString>& calendarIDs) {
    m_excluded = calendarIDs;
    m_busyIntervals = CalendarBusy::intervals(m_events, m_excluded);
}

void CalendarAvailability::start() {
    if (isStarted()) return;
    m_timer.start();
    refresh();
}

void CalendarAvailability::stop() {
    m_timer.stop();
    m_changeDelay.stop();
    // A fetch under way is not called back; the new number makes publish drop its answer.
    ++m_generation;
}

void CalendarAvailability::refresh() {
    const quint64 generation = ++m_generation;
    // All of today and the next 24 hours.
    const QDateTime now = m_timing.now();
    const QDateTime from = now.date().startOfDay();
    const QDateTime to = now.addSecs(86'400);
    m_reader.fetch(from, to, [this, generation](CalendarReading reading) { publish(generation, std::move(reading)); });
}

void CalendarAvailability::publish(quint64 generation, CalendarReading reading) {
    if (generation != m_generation) return;
    m_access = reading.access;
    // Compared before the move below overwrites the old list.
    const bool calendarsDiffer = m_calendars != reading.calendars;
    m_calendars = std::move(reading.calendars);
    m_events = std::move(reading.events);
    m_busyIntervals = CalendarBusy::intervals(m_events, m_excluded);
    emit accessChanged();
    if (calendarsDiffer) emit calendarsChanged();
}
