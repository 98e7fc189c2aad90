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

DisplayProfile DisplayProfile::fromJson(const Json::Value& v) { return Json::readFields<DisplayProfile>(v); }

QJsonValue DisplayProfile::toJson() const { return Json::writeFields(*this); }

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

DisplayScheduleEntry DisplayScheduleEntry::fromJson(const Json::Value& v) { return Json::readFields<DisplayScheduleEntry>(v); }

QJsonValue DisplayScheduleEntry::toJson() const { return Json::writeFields(*this); }

BetterDisplayConfig BetterDisplayConfig::fromJson(const Json::Value& v) { return Json::readFields<BetterDisplayConfig>(v); }

QJsonValue BetterDisplayConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument BetterDisplayConfig::help() {
    static const HelpDocument document{
        u"betterDisplay"_s,
        u"Display"_s,
        u"Control display settings and apply saved display profiles from Quorlin."_s,
        {
            {u"Requirements"_s,
             u"Quorlin uses a display tool (betterdisplaycli) when one is on the PATH. Otherwise it works through the "
             "desktop: monitors over DDC/CI (it needs the i2c-dev kernel module and access to /dev/i2c-*), a laptop "
             "panel's backlight, color ramps for temperature and gamma, the desktop's Night Light and its color "
             "scheme."_s},
            {u"Profiles and schedules"_s,
             u"A profile sets brightness, color temperature, contrast, gain, gamma, Night Light, dark mode and True "
             "Tone, each only when it holds a value. Schedules apply a profile at a time of day, to one display or "
             "to all of them."_s},
        },
    };
    return document;
}

IntegrationDescriptor BetterDisplayConfig::descriptor() {
    // No outside tool is required: without one, displays are controlled through the desktop's own facilities.
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"betterDisplay"_s, u"Display"_s, IntegrationCategory::display, u"display"_s, std::nullopt,
        help(),
        u"Control display brightness, temperature, night light, and dark mode with profiles and schedules."_s);
    return d;
}

SectionPaletteEntry BetterDisplayConfig::paletteEntry() {
    SectionPaletteEntry e{QStringLiteral("betterDisplay"), QStringLiteral("Display"), QStringLiteral("Search display profiles…"),
                          QStringLiteral("display"), QStringLiteral("betterDisplayTrigger"), QStringLiteral("bd "), 10, std::nullopt};
    e.source = GeneralSearchSourceEntry{GeneralSearchSource(e.modeKey), QStringLiteral("Display"), QStringLiteral("display"),
                                        QStringLiteral("Still available in its own filter mode."), e.modeKey,
                                        QStringLiteral("betterDisplay"), 13};
    return e;
}
