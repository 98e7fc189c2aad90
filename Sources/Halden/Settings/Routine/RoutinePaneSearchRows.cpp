/*
 * Supplies what is needed to list, open and search the Routine pane: entry() bundles its section,
 * labels and icon with a factory and the search function, and searchRows() turns the constant
 * table into results. The table repeats titles and subtitles that the pane and steppers() spell
 * out themselves, so a change of wording has to be made in both places.
 */
#include "Halden/Settings/Routine/RoutinePane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "RazidodOruzuvudi/RoutineModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text routineRows[] = {
    {"routine.breakEvery", "Break Every", "Minutes at the computer between breaks", SettingsSections::routine, "timer", "breaks break every interval minutes rest stand up take break now"},
    {"routine.breakLength", "Break Length", nullptr, SettingsSections::routine, "hourglass", "breaks break length duration minutes rest"},
    {"routine.headsUp", "Heads-Up", "A short notice before the break starts", SettingsSections::routine, "bell", "heads-up heads up warning notice before break countdown"},
    {"routine.postponeBy", "Postpone By", nullptr, SettingsSections::routine, "clock.arrow.circlepath", "break postpone snooze delay later minutes"},
    {"routine.postponesPerDay", "Postpones per Day", nullptr, SettingsSections::routine, "arrow.uturn.forward", "break postpones per day postpone snooze limit"},
    {"routine.schedule", "Schedule", "Breaks only happen between these times.", SettingsSections::routine, "clock", "schedule hours working day wake time bedtime sleep night"},
    {"routine.wakeTime", "Wake Time", nullptr, SettingsSections::routine, "sunrise", "wake time morning start of day schedule"},
    {"routine.bedtime", "Bedtime", nullptr, SettingsSections::routine, "moon", "bedtime bed time night sleep end of day schedule"},
    {"routine.calendarAccess", "Calendar Access", nullptr, SettingsSections::routine, "calendar", "calendar access permission meetings busy events request access"},
    {"routine.calendars", "Calendars", "Which calendars hold breaks back.", SettingsSections::routine, "calendar", "calendar calendars meetings busy events evolution no calendars"},
    {"routine.locationPause", "Location Pause", nullptr, SettingsSections::routine, "mappin.and.ellipse", "location pause home assistant wi-fi wifi ssid away"},
    {"routine.entity", "Entity", nullptr, SettingsSections::routine, "house", "home assistant entity sensor location pause"},
    {"routine.pauseStates", "Pause States", nullptr, SettingsSections::routine, "mappin.and.ellipse", "pause states location wi-fi wifi home assistant"},
};
// clang-format on

} // namespace

// Both arguments are ignored, so the results do not depend on the configuration or the shortcut
// overrides. They are in the signature because entry() hands this function over as the search
// callback.
QList<SettingsSearchResult> RoutinePane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(routineRows);
}

// Creates no widget itself; the pane is built only when the lambda is called.
SettingsPaneEntry RoutinePane::entry() {
    return {SettingsSections::routine, "Routine", "figure.mind.and.body", "routine", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) -> QWidget* {
                // The module is looked up at the time of the call. If it is not found the result
                // is null, which the caller has to expect. The pane is created without a parent,
                // so whoever receives it must give it one or delete it.
                if (auto routine = SettingsModules::shared().get<RoutineModule>(QStringLiteral("routine"))) return new RoutinePane(c.configManager, routine);
                return nullptr;
            },
            RoutinePane::searchRows};
}
