/*
 * Carries requests to the calendar store and brings answers and change notices back to the
 * reader's own thread. Both pass through a mailbox shared with the store's callbacks, which queues
 * work on the reader while it exists. The snapshot is converted before it is queued, so the
 * reader's thread only receives the finished reading.
 */
#include "RazidodOruzuvudi/CalendarReader.h"

#include <QMetaObject>

#include <algorithm>

namespace {

// Comparing QString directly goes by UTF-16 unit and would put U+1F600 (D83D DE00) before U+FF5E;
// by code point it comes after.
bool codePointLess(const QString& a, const QString& b) {
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

CalendarReader::CalendarReader(std::shared_ptr<CalendarStore> store, QObject* parent)
    : QObject(parent), m_store(std::move(store)) {
    m_mailbox->reader = this;
    // The callback holds the mailbox and not the reader, since the store may outlive the reader.
    m_store->setChangeHandler([mailbox = m_mailbox] {
        mailbox->post([mailbox] {
            if (mailbox->reader && mailbox->reader->m_changed) mailbox->reader->m_changed();
        });
    });
}

CalendarReader::~CalendarReader() {
    // The lock waits for a post in progress; later posts find null and do nothing. Work already
    // queued is discarded with the QObject.
    QMutexLocker lock(&m_mailbox->mutex);
    m_mailbox->reader = nullptr;
}

void CalendarReader::Mailbox::post(std::function<void()> work) {
    QMutexLocker lock(&mutex);
    if (reader) QMetaObject::invokeMethod(reader, std::move(work), Qt::QueuedConnection);
}

void CalendarReader::fetch(const QDateTime& from, const QDateTime& to, std::function<void(CalendarReading)> done) {
    m_store->fetch(from, to, [mailbox = m_mailbox, done = std::move(done)](CalendarSnapshot snapshot) {
        auto reading = std::make_shared<CalendarReading>(readingFrom(snapshot));
        // The lambda is not mutable, so the reading sits behind a shared pointer to be moved out.
        mailbox->post([done, reading] { done(std::move(*reading)); });
    });
}

void CalendarReader::setChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

CalendarReading CalendarReader::readingFrom(const CalendarSnapshot& snapshot) {
    CalendarReading reading;
    if (!snapshot.reachable) return reading;
    reading.access = CalendarAccess::granted;
    for (const StoreCalendar& calendar : snapshot.calendars)
        reading.calendars.append({calendar.id, calendar.title,
                                  calendar.source.isEmpty() ? QStringLiteral("Other") : calendar.source});
    // Stable, so calendars with equal source and title keep the store's order.
    std::stable_sort(reading.calendars.begin(), reading.calendars.end(), [](const RoutineCalendar& a, const RoutineCalendar& b) {
        if (a.source != b.source) return codePointLess(a.source, b.source);
        return codePointLess(a.title, b.title);
    });
    for (const StoreEvent& event : snapshot.events) {
        if (event.calendarID.isEmpty() || !event.start.isValid() || !event.end.isValid() || event.end <= event.start)
            continue;
        reading.events.append({event.start, event.end, event.isAllDay, event.isFree, event.declinedByUser, event.calendarID});
    }
    return reading;
}
