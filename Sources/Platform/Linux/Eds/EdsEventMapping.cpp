// libecal (GLib) first: its headers use names that Qt defines as macros.
#include <libecal/libecal.h>

#include "Platform/Linux/Eds/EdsEventMapping.h"

#include <QTimeZone>

#include <memory>
#include <vector>

namespace {

// unique_ptr skips the deleter for a null pointer, so a getter that returns null can go straight
// into a Ref.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

// " MAILTO:Ann " becomes "ann". The lower-casing matters because declinedByUser() compares
// case-sensitively with a list that is already lower-cased.
QString bareAddress(const char* value) {
    QString text = QString::fromUtf8(value).trimmed();
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) text = text.mid(7);
    return text.trimmed().toLower();
}

// The first attendee that is the user decides.
bool declinedByUser(ICalComponent* event, const QStringList& addresses) {
    // The next-property call continues the iteration that the first-property call began inside the
    // component, so both must name the same property kind.
    for (Ref<ICalProperty> attendee(i_cal_component_get_first_property(event, I_CAL_ATTENDEE_PROPERTY)); attendee;
         attendee.reset(i_cal_component_get_next_property(event, I_CAL_ATTENDEE_PROPERTY))) {
        const char* value = i_cal_property_get_attendee(attendee.get());
        if (!value || !addresses.contains(bareAddress(value))) continue;
        const Ref<ICalParameter> status(i_cal_property_get_first_parameter(attendee.get(), I_CAL_PARTSTAT_PARAMETER));
        // An attendee without a PARTSTAT parameter counts as not declined.
        return status && i_cal_parameter_get_partstat(status.get()) == I_CAL_PARTSTAT_DECLINED;
    }
    return false;
}

// An event without TRANSP counts as opaque, which is iCalendar's default.
bool transparent(ICalComponent* event) {
    const Ref<ICalProperty> transp(i_cal_component_get_first_property(event, I_CAL_TRANSP_PROPERTY));
    return transp && i_cal_property_get_transp(transp.get()) == I_CAL_TRANSP_TRANSPARENT;
}

// Looks at the component's DTSTART, not at the start time that fromInstance() receives.
bool startsOnADate(ICalComponent* event) {
    const Ref<ICalTime> start(i_cal_component_get_dtstart(event));
    return start && i_cal_time_is_date(start.get());
}

// A missing or null time gives an invalid QDateTime. A date of 10 May read in a zone two hours
// ahead of UTC becomes 22:00 UTC on 9 May.
QDateTime instant(ICalTime* time, ICalTimezone* floatingZone) {
    if (!time || i_cal_time_is_null_time(time)) return {};
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    // A date takes the floating zone even if it carries a zone, so it begins at midnight there.
    if (!zone || i_cal_time_is_date(time)) zone = floatingZone;
    return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet_with_zone(time, zone)), Qt::UTC);
}

// Travels through the callback's data pointer. The two pointers are borrowed and must stay valid
// until the expansion ends.
struct Expansion {
    const QStringList* addresses;
    const QString* calendarID;
    QList<StoreEvent> events;
};

// Returning TRUE asks for the next occurrence; FALSE would end the expansion early.
gboolean addInstance(ICalComponent* event, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**) {
    auto* expansion = static_cast<Expansion*>(data);
    expansion->events.append(EdsEventMapping::fromInstance(event, start, end, *expansion->addresses,
                                                           *expansion->calendarID, EdsEventMapping::systemZone()));
    return TRUE;
}

// A TZID from the file's own VTIMEZONE, else from the built-in zones.
struct Zones {
    ICalComponent* calendar;
    // resolveZone() hands out bare pointers, so the references behind them are held here until the
    // expansion is over.
    std::vector<Ref<ICalTimezone>> owned;
};

// The first built-in lookup takes the TZID form libical gives its own zones, the second a plain
// location such as Europe/Berlin. Null means that no lookup knew the zone.
ICalTimezone* resolveZone(const gchar* tzid, gpointer data, GCancellable*, GError**) {
    auto* zones = static_cast<Zones*>(data);
    if (ICalTimezone* own = i_cal_component_get_timezone(zones->calendar, tzid)) {
        zones->owned.emplace_back(own);
        return own;
    }
    if (ICalTimezone* builtin = i_cal_timezone_get_builtin_timezone_from_tzid(tzid)) return builtin;
    return i_cal_timezone_get_builtin_timezone(tzid);
}

} // namespace

namespace EdsEventMapping {

ICalTimezone* systemZone() {
    // Worked out once per process, so a later change of the system's zone goes unnoticed. UTC
    // stands in if libical does not know the system's zone id.
    static ICalTimezone* zone = [] {
        ICalTimezone* local = i_cal_timezone_get_builtin_timezone(QTimeZone::systemTimeZoneId().constData());
        return local ? local : i_cal_timezone_get_utc_timezone();
    }();
    return zone;
}

StoreEvent fromInstance(ICalComponent* event, ICalTime* start, ICalTime* end, const QStringList& addresses,
                        const QString& calendarID, ICalTimezone* floatingZone) {
    // The values are positional: three booleans stand side by side, and swapping them would still
    // compile.
    return {instant(start, floatingZone), instant(end, floatingZone), startsOnADate(event), transparent(event),
            declinedByUser(event, addresses), calendarID};
}

QList<StoreEvent> expand(const QByteArray& icalendar, const QDateTime& from, const QDateTime& to,
                         const QStringList& addresses, const QString& calendarID) {
    const Ref<ICalComponent> calendar(i_cal_component_new_from_string(icalendar.constData()));
    if (!calendar) return {};
    ICalTimezone* utc = i_cal_timezone_get_utc_timezone();
    const Ref<ICalTime> windowStart(i_cal_time_new_from_timet_with_zone(time_t(from.toSecsSinceEpoch()), 0, utc));
    const Ref<ICalTime> windowEnd(i_cal_time_new_from_timet_with_zone(time_t(to.toSecsSinceEpoch()), 0, utc));
    Expansion expansion{&addresses, &calendarID, {}};
    // Declared after the calendar, so the zones are released before the component they came from.
    Zones zones{calendar.get(), {}};
    // Occurrences are appended event by event, so the list is not ordered by time across events.
    for (Ref<ICalComponent> event(i_cal_component_get_first_component(calendar.get(), I_CAL_VEVENT_COMPONENT)); event;
         event.reset(i_cal_component_get_next_component(calendar.get(), I_CAL_VEVENT_COMPONENT)))
        e_cal_recur_generate_instances_sync(event.get(), windowStart.get(), windowEnd.get(), addInstance, &expansion,
                                            resolveZone, &zones, systemZone(), nullptr, nullptr);
    return expansion.events;
}

} // namespace EdsEventMapping
