/*
 * Describes the time-tracking pane to the settings window and its search. A fixed table holds the
 * search rows, and the entry joins the sidebar data, a factory that makes the pane and the
 * function that turns the table into results.
 */
#include "Halden/Settings/Integrations/TimeTrackingPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text timeTrackingRows[] = {
    {"timeTracking.url", "Dashboard URL", nullptr, SettingsSections::timeTracking, "link", "time tracking dashboard url address brenmark"},
    {"timeTracking.connection", "Connection", nullptr, SettingsSections::timeTracking, "checkmark.circle", "time tracking connection check connected user"},
    {"timeTracking.trigger", "Palette Trigger", nullptr, SettingsSections::timeTracking, "command", "time tracking palette trigger tt log hours"},
};
// clang-format on

} // namespace

// Neither argument is read, so the rows are the same whatever the configuration or the shortcuts
// hold.
QList<SettingsSearchResult> TimeTrackingPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(timeTrackingRows);
}

SettingsPaneEntry TimeTrackingPane::entry() {
    return {SettingsSections::timeTracking, "Time Tracking", "clock.badge.checkmark", "timeTracking", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                // The module is looked up when the factory runs, not when the entry is built. The
                // pane is made without a parent, so whoever calls the factory has to take it over.
                return new TimeTrackingPane(c.configManager, SettingsModules::shared().get<TimeTrackingModule>(QStringLiteral("timeTracking")));
            },
            TimeTrackingPane::searchRows};
}
