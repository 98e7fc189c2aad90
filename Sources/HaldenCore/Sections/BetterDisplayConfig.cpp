#include "HaldenCore/Sections/BetterDisplayConfig.h"

#include <QLocale>
#include <QTime>

using namespace Qt::StringLiterals;

QList<DisplayProfile> DisplayProfile::defaults() {
    static const QList<DisplayProfile> profiles{
        {.id = u"day"_s, .name = u"Day"_s, .iconName = u"sun.max"_s, .brightness = 0.8,
         .nightShift = false, .darkMode = false},
        {.id = u"evening"_s, .name = u"Evening"_s, .iconName = u"sun.haze"_s, .brightness = 0.6,
         .temperature = 4500, .nightShift = true, .nightShiftValue = 0.5, .darkMode = true},
        {.id = u"night"_s, .name = u"Night"_s, .iconName = u"moon.stars"_s, .brightness = 0.3,
         .temperature = 3500, .nightShift = true, .nightShiftValue = 0.8, .darkMode = true},
    };
    return profiles;
}

DisplayProfile DisplayProfile::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    DisplayProfile p;
    p.id = o.required<QString>(u"id"_s);
    p.name = o.required<QString>(u"name"_s);
    p.iconName = o.required<QString>(u"iconName"_s);
    p.brightness = o.optional<double>(u"brightness"_s);
    p.temperature = o.optional<double>(u"temperature"_s);
    p.contrast = o.optional<double>(u"contrast"_s);
    p.gain = o.optional<double>(u"gain"_s);
    p.gamma = o.optional<double>(u"gamma"_s);
    p.nightShift = o.optional<bool>(u"nightShift"_s);
    p.nightShiftValue = o.optional<double>(u"nightShiftValue"_s);
    p.darkMode = o.optional<bool>(u"darkMode"_s);
    p.trueTone = o.optional<bool>(u"trueTone"_s);
    return p;
}

QJsonValue DisplayProfile::toJson() const {
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"iconName"_s, iconName)
        .set(u"brightness"_s, brightness)
        .set(u"temperature"_s, temperature)
        .set(u"contrast"_s, contrast)
        .set(u"gain"_s, gain)
        .set(u"gamma"_s, gamma)
        .set(u"nightShift"_s, nightShift)
        .set(u"nightShiftValue"_s, nightShiftValue)
        .set(u"darkMode"_s, darkMode)
        .set(u"trueTone"_s, trueTone);
}

QString DisplayScheduleEntry::timeString() const {
    if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60) {
        const QLocale locale;
        const qint64 hour12 = hour % 12 == 0 ? 12 : hour % 12;
        return u"%1:%2 %3"_s.arg(hour12)
            .arg(minute, 2, 10, QLatin1Char('0'))
            .arg(hour < 12 ? locale.amText() : locale.pmText());
    }
    return QString::asprintf("%lld:%02lld", static_cast<long long>(hour), static_cast<long long>(minute));
}

DisplayScheduleEntry DisplayScheduleEntry::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    DisplayScheduleEntry e;
    e.id = o.required<QString>(u"id"_s);
    e.profileId = o.required<QString>(u"profileId"_s);
    e.hour = o.required<qint64>(u"hour"_s);
    e.minute = o.required<qint64>(u"minute"_s);
    e.displayName = o.required<QString>(u"displayName"_s);
    e.isEnabled = o.required<bool>(u"isEnabled"_s);
    return e;
}

QJsonValue DisplayScheduleEntry::toJson() const {
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"profileId"_s, profileId)
        .set(u"hour"_s, hour)
        .set(u"minute"_s, minute)
        .set(u"displayName"_s, displayName)
        .set(u"isEnabled"_s, isEnabled);
}

BetterDisplayConfig BetterDisplayConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    BetterDisplayConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"profiles"_s, c.profiles); // a present empty list stays empty
    o.read(u"schedules"_s, c.schedules);
    o.read(u"schedulingEnabled"_s, c.schedulingEnabled);
    return c;
}

QJsonValue BetterDisplayConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"profiles"_s, profiles)
        .set(u"schedules"_s, schedules)
        .set(u"schedulingEnabled"_s, schedulingEnabled);
}
