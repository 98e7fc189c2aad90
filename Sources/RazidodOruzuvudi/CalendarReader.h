#pragma once

#include "Platform/CalendarStore.h"
#include "RazidodOruzuvudi/CalendarBusy.h"
#include "RazidodOruzuvudi/CalendarSource.h"

#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

// What one fetch found, in the routine's own terms.
struct CalendarReading {
    CalendarAccess access = CalendarAccess::denied;
    QList<RoutineCalendar> calendars; // sorted by source, then title
    QList<CalendarEventValue> events; // in the store's order
};

// The only path to the calendar store. Its fetches run on the store's thread, one at a time; each answer comes
// back on the thread that made the reader (the main thread), never after the reader is gone.
class CalendarReader : public QObject {
    Q_OBJECT
public:
    explicit CalendarReader(std::shared_ptr<CalendarStore> store, QObject* parent = nullptr);
    ~CalendarReader() override;

    void fetch(const QDateTime& from, const QDateTime& to, std::function<void(CalendarReading)> done);
    // Store changes, on this reader's thread.
    void setChangeHandler(std::function<void()> changed);

    // The mapping: "Other" for a calendar without an account, sorted by source and title (by code point); events
    // without a calendar or without an end after their start are left out.
    static CalendarReading readingFrom(const CalendarSnapshot& snapshot);

private:
    // Lets the store's thread post to this reader until the reader goes.
    struct Mailbox {
        QMutex mutex;
        CalendarReader* reader = nullptr;
        void post(std::function<void()> work);
    };

    std::shared_ptr<CalendarStore> m_store;
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    std::function<void()> m_changed;
};
