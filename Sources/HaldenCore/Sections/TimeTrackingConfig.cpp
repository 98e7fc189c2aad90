/*
 * Loads and saves the time tracking settings and describes the feature to the settings page, the
 * integration store and the palette. The two JSON functions rely on the header's fields(), while
 * paletteEntry() declares the filter mode whose trigger SearchConfig stores and looks up.
 */
#include "HaldenCore/Sections/TimeTrackingConfig.h"

using namespace Qt::StringLiterals;

TimeTrackingConfig TimeTrackingConfig::fromJson(const Json::Value& v) { return Json::readFields<TimeTrackingConfig>(v); }

QJsonValue TimeTrackingConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument TimeTrackingConfig::help() {
    // The bare {} in two topics is an empty list of points, needed so that the next list lands in
    // the place for examples. Nothing here parses durations, so the examples must be kept in line
    // with the parser by hand. They count back from the end time: 15:30 less 45 minutes gives
    // 14:45, and 0:30 less one hour crosses midnight to 23:30 the day before.
    static const HelpDocument document{
        u"timeTracking"_s,
        u"Time Tracking"_s,
        u"Log time to the Brenmark dashboard from the command palette."_s,
        {
            {u"Connection"_s, u"Enter the address of your Brenmark dashboard."_s},
            {u"Logging time"_s,
             u"Type tt, then a duration, optionally a project and a note, in any order. Enter logs the entry; the "
             "preview row shows the project, the time range and the note first. The entry ends now unless you give "
             "an end time, and starts a duration earlier."_s},
            {u"Duration"_s,
             u"Required, between 1 minute and 24 hours. A bare number is minutes. Decimals and a colon are hours. An "
             "optional for or für in front is ignored."_s,
             {},
             {
                 {u"45"_s, u"45 minutes"_s},
                 {u"30m, 30 min, 30 minutes"_s, u"Minutes"_s},
                 {u"1h, 2 hours, 2 std"_s, u"Hours"_s},
                 {u"1h30, 1h30m, 1h 30m, 1:30"_s, u"1 hour 30 minutes"_s},
                 {u"1.5, 1,5, 1.5h"_s, u"1 hour 30 minutes"_s},
             }},
            {u"End time and day"_s,
             u"at, @, bis or until set when the entry ends. Without am or pm, an hour from 1 to 12 written without a "
             "leading zero means whichever of the morning or afternoon is closer to now. yesterday or gestern moves "
             "the end to the same time yesterday, or to the end time you gave, yesterday."_s,
             {},
             {
                 {u"1h at 12"_s, u"11:00 to 12:00"_s},
                 {u"at 3:30pm 45"_s, u"14:45 to 15:30"_s},
                 {u"yesterday 2h"_s, u"Ending now, yesterday"_s},
                 {u"at 0:30 1h"_s, u"Yesterday 23:30 to 00:30"_s},
             }},
            {u"Project and note"_s,
             u"The first remaining word picks the project when it has at least three characters and begins a word of "
             "a project name, so web picks Company Website. With one active project it is used when nothing "
             "matches; with several, the palette shows one row per project. Everything else becomes the note, up to "
             "500 characters. Projects that are done are left out."_s},
        },
    };
    return document;
}

IntegrationDescriptor TimeTrackingConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"timeTracking"_s, u"Time Tracking"_s, IntegrationCategory::productivity, u"clock.badge.checkmark"_s, std::nullopt,
        help(),
        u"Log time to the Brenmark dashboard from the palette: type tt, a duration, a project and a note."_s);
    return d;
}

SectionPaletteEntry TimeTrackingConfig::paletteEntry() {
    // Values are matched to members by position, and the first six are all strings, so swapping
    // two would still compile. The space in "tt " is part of the trigger, because triggers are
    // stored untrimmed. 12 is the place among filter modes, a separate order from the source
    // positions. With nullopt the mode adds no general-search source.
    SectionPaletteEntry e{QStringLiteral("timeTracking"), QStringLiteral("Time Tracking"), QStringLiteral("Log time: 1h30 at 12 project note…"),
                          QStringLiteral("clock.badge.checkmark"), QStringLiteral("timeTrackingTrigger"), QStringLiteral("tt "), 12, std::nullopt};
    // Ties the trigger to this section's own `enabled` flag; left empty, it would work even with
    // time tracking switched off.
    e.triggerGate = e.modeKey;
    return e;
}
