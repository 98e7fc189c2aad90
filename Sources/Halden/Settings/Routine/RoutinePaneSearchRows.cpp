#include "Halden/Settings/Routine/RoutinePane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text routineRows[] = {
    {"routine.breakEvery", "Break Every", "Minutes at the computer between breaks", S::routine, "timer", "breaks break every interval minutes rest stand up take break now"},
    {"routine.breakLength", "Break Length", nullptr, S::routine, "hourglass", "breaks break length duration minutes rest"},
    {"routine.headsUp", "Heads-Up", "A short notice before the break starts", S::routine, "bell", "heads-up heads up warning notice before break countdown"},
    {"routine.postponeBy", "Postpone By", nullptr, S::routine, "clock.arrow.circlepath", "break postpone snooze delay later minutes"},
    {"routine.postponesPerDay", "Postpones per Day", nullptr, S::routine, "arrow.uturn.forward", "break postpones per day postpone snooze limit"},
    {"routine.schedule", "Schedule", "Breaks only happen between these times.", S::routine, "clock", "schedule hours working day wake time bedtime sleep night"},
    {"routine.wakeTime", "Wake Time", nullptr, S::routine, "sunrise", "wake time morning start of day schedule"},
    {"routine.bedtime", "Bedtime", nullptr, S::routine, "moon", "bedtime bed time night sleep end of day schedule"},
    {"routine.calendarAccess", "Calendar Access", nullptr, S::routine, "calendar", "calendar access permission meetings busy events request access"},
    {"routine.calendars", "Calendars", "Which calendars hold breaks back.", S::routine, "calendar", "calendar calendars meetings busy events evolution no calendars"},
    {"routine.locationPause", "Location Pause", nullptr, S::routine, "mappin.and.ellipse", "location pause home assistant wi-fi wifi ssid away"},
    {"routine.entity", "Entity", nullptr, S::routine, "house", "home assistant entity sensor location pause"},
    {"routine.pauseStates", "Pause States", nullptr, S::routine, "mappin.and.ellipse", "pause states location wi-fi wifi home assistant"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> RoutinePane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(routineRows);
}
