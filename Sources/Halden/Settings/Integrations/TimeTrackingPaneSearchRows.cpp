#include "Halden/Settings/Integrations/TimeTrackingPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text timeTrackingRows[] = {
    {"timeTracking.url", "Dashboard URL", nullptr, S::timeTracking, "link", "time tracking dashboard url address brenmark"},
    {"timeTracking.connection", "Connection", nullptr, S::timeTracking, "checkmark.circle", "time tracking connection check connected user"},
    {"timeTracking.trigger", "Palette Trigger", nullptr, S::timeTracking, "command", "time tracking palette trigger tt log hours"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TimeTrackingPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(timeTrackingRows);
}
