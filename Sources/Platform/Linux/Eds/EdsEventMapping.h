#pragma once

#include "Platform/CalendarStore.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

typedef struct _ICalComponent ICalComponent;
typedef struct _ICalTime ICalTime;
typedef struct _ICalTimezone ICalTimezone;

// How one occurrence of an iCalendar event becomes a store event.
namespace EdsEventMapping {

// `addresses` are the user's own, lower-cased. Times without a zone of their own are read in `floatingZone`.
StoreEvent fromInstance(ICalComponent* event, ICalTime* start, ICalTime* end, const QStringList& addresses,
                        const QString& calendarID, ICalTimezone* floatingZone);

// The zone of this system, for times without a zone of their own.
ICalTimezone* systemZone();

// Every occurrence within [from, to) of the events of an iCalendar text (recurrences expanded, time zones
// applied), as the store maps them.
QList<StoreEvent> expand(const QByteArray& icalendar, const QDateTime& from, const QDateTime& to,
                         const QStringList& addresses, const QString& calendarID);

} // namespace EdsEventMapping
