#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// One calendar of the user's calendar store.
struct StoreCalendar {
    QString id;
    QString title;
    QString source; // the account it belongs to; empty when it has none
    bool operator==(const StoreCalendar&) const = default;
};

// One occurrence of an event, reduced to what decides whether it occupies the user.
struct StoreEvent {
    QDateTime start; // UTC
    QDateTime end;   // UTC; invalid when the event has none
    bool isAllDay = false;
    bool isFree = false;
    bool declinedByUser = false;
    QString calendarID;
    bool operator==(const StoreEvent&) const = default;
};

struct CalendarSnapshot {
    bool reachable = false; // the store answered; false means no calendar access on this system
    QList<StoreCalendar> calendars;
    QList<StoreEvent> events; // every enabled calendar's occurrences in the window asked for
};

// The user's calendars and their events. All work happens away from the caller's thread, one fetch at a time
// in the order asked; event details other than these values never leave the store.
class CalendarStore {
public:
    using Done = std::function<void(CalendarSnapshot)>;
    virtual ~CalendarStore() = default; // ends the store's work; no callback runs afterwards

    // `done` runs on the store's own thread.
    virtual void fetch(const QDateTime& from, const QDateTime& to, Done done) = 0;
    // Called on the store's own thread whenever calendars or events change; set it before the first fetch.
    virtual void setChangeHandler(std::function<void()> changed) = 0;
};
